// Meshes from content: shapes and glTF files (axes converted, hostile files refused).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Log.h"
#include "platform/render/Mesh.h"

namespace sk {
namespace {

const std::string kRoot = SK_TEST_DIR "/content";

TEST(GltfMesh, ATriangleComesInThisWorldsAxesWithItsColour) {
  auto m = Mesh::load(kRoot, "triangle.gltf");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->vertexCount(), 3u);
  ASSERT_EQ(m->triangleCount(), 1u);
  // The node moves it 2 along z; glTF's +x is the model's left, so x is mirrored.
  EXPECT_EQ(m->vertices[0], (Vec3{0, 0, 2}));
  EXPECT_EQ(m->vertices[1], (Vec3{-1, 0, 2}));
  EXPECT_EQ(m->vertices[2], (Vec3{0, 1, 2}));
  EXPECT_FLOAT_EQ(m->colors[0].b, 0.6f);
  // No normals in the file: computed, facing the viewer of the front side (-z here).
  EXPECT_NEAR(std::fabs(m->normals[0].z), 1, 1e-5);
  EXPECT_FLOAT_EQ(m->bounds().min.x, -1);
  EXPECT_EQ(Mesh::load(kRoot, "triangle.gltf"), m) << "cached";
}

TEST(GltfMesh, HostileOrBrokenFilesGiveNothingOrOnlyTheSoundPart) {
  log::setQuiet(true);
  LogCapture logs;
  auto bad = Mesh::load(kRoot, "bad_index.gltf");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->triangleCount(), 1u) << "the triangle naming a missing vertex is dropped";
  auto truncated = Mesh::load(kRoot, "truncated.gltf");
  EXPECT_TRUE(truncated == nullptr || truncated->vertexCount() == 0) << "an accessor past its buffer";
  EXPECT_EQ(Mesh::load(kRoot, "../models/triangle.gltf"), nullptr);
  EXPECT_EQ(Mesh::load(kRoot, "missing.gltf"), nullptr);
  log::setQuiet(false);
  EXPECT_TRUE(logs.contains("outside the models folder")) << logs.text();
  EXPECT_TRUE(logs.contains("does not exist"));
}

TEST(ShapeMesh, KnownShapesHaveTheirSizeAndUnknownOnesNone) {
  struct Case {
    const char* name;
    Vec3 size;
  };
  const Case cases[] = {{"box", {2, 4, 6}}, {"cylinder", {1, 2, 1}}, {"sphere", {3, 3, 3}},
                        {"capsule", {1, 3, 1}}, {"cone", {2, 1, 2}}, {"torus", {2, 0.5f, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Mesh::shape(c.name, c.size);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->triangleCount(), 0u);
    Vec3 ext = m->bounds().max - m->bounds().min;
    EXPECT_NEAR(ext.x, c.size.x, 0.02f);
    EXPECT_NEAR(ext.y, c.size.y, 0.02f);
    EXPECT_NEAR(ext.z, c.size.z, 0.02f);
    EXPECT_NEAR(m->bounds().center().y, 0, 0.02f) << "centred";
    if (std::string(c.name) == "torus") continue;  // its inner side faces the middle
    // Outward faces: each triangle's normal points away from the centre.
    int inward = 0;
    for (size_t t = 0; t < m->triangleCount(); ++t) {
      Vec3 a = m->vertices[m->indices[t * 3]], b = m->vertices[m->indices[t * 3 + 1]],
           cc = m->vertices[m->indices[t * 3 + 2]];
      Vec3 centre = (a + b + cc) / 3.f;
      Vec3 n = m->normals[m->indices[t * 3]] + m->normals[m->indices[t * 3 + 1]] + m->normals[m->indices[t * 3 + 2]];
      if (dot(n, centre) < -1e-4f) ++inward;
    }
    EXPECT_EQ(inward, 0);
  }
  EXPECT_EQ(Mesh::shape("dodecahedron"), nullptr);
}

}  // namespace
}  // namespace sk
