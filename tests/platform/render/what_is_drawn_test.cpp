// The renderer draws less than it is given (nothing past the fog's end, coarser round shapes
// far away, rows and cells of static batches culled and lit on their own, light per vertex
// where that looks the same): these pictures check that nothing that shows is lost, and that
// every light that reaches a surface still lights it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "RenderTestUtil.h"
#include "platform/Files.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/StaticBatch.h"
#include "platform/render/gl/GlRenderer.h"

namespace sk::test {
namespace {

double meanDiff(const Image& a, const Image& b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      Rgb p = at(a, x, y), q = at(b, x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  return sum / (3.0 * a.width * a.height);
}

int brightness(const Image& img, Vec3 screen, int half = 3) {
  int sum = 0, n = 0;
  for (int y = int(screen.y) - half; y <= int(screen.y) + half; ++y)
    for (int x = int(screen.x) - half; x <= int(screen.x) + half; ++x)
      if (x >= 0 && y >= 0 && x < img.width && y < img.height) {
        Rgb c = at(img, x, y);
        sum += c.r + c.g + c.b;
        ++n;
      }
  return n ? sum / n : 0;
}

class WhatIsDrawn : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!host) return;
    GameObject* look = engine.createObject("RenderSettings");
    settings = look->addComponent<RenderSettings>();
    settings->ambientColor = {0.35f, 0.35f, 0.4f, 1};
    settings->fog = true;
    settings->fogStart = 20;
    settings->fogEnd = 160;
    settings->fogColor = {0.72f, 0.76f, 0.82f, 1};
    GameObject* cam = engine.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 3, -8});
    cam->transform().setRotation(Quat::euler(10, 0, 0));
    camera = cam->addComponent<Camera>();
    camera->farClip = 1000;
  }

  Light* light(const char* kind, Vec3 pos, Color color, float range, float angle = 30) {
    GameObject* o = engine.createObject(kind);
    o->transform().setPosition(pos);
    o->transform().setRotation(Quat::euler(90, 0, 0));  // down at the ground
    auto* l = o->addComponent<Light>();
    l->kind = kind;
    l->color = color;
    l->range = range;
    l->spotAngle = angle;
    l->intensity = 2;
    return l;
  }

  RenderSettings* settings = nullptr;
  Camera* camera = nullptr;
};

// A segment of road built as a static batch (rows, cells, detail levels, light per vertex)
// looks like the same pieces drawn one by one: nothing dropped, moved or shaded differently.
TEST_F(WhatIsDrawn, ABatchedSegmentLooksLikeItsPiecesDrawnOneByOne) {
  GameObject* sun = engine.createObject("Sun");
  sun->transform().setRotation(Quat::euler(50, -30, 0));
  sun->addComponent<Light>()->kind = "directional";
  GameObject* root = engine.createObject("Segment");
  auto* batch = root->addComponent<StaticBatch>();
  piece(root, "box", {0, -0.5f, 100}, {300, 1, 240}, {0.3f, 0.6f, 0.25f, 1});  // the ground, long triangles
  piece(root, "box", {0, 0.05f, 100}, {8, 0.1f, 240}, {0.35f, 0.35f, 0.38f, 1});  // the road
  for (int i = 0; i < 24; ++i) {
    float z = 4.f + float(i) * 9.f, x = (i % 2 ? -1.f : 1.f) * (6.f + float(i % 5) * 4.f);
    piece(root, "cylinder", {x, 1.5f, z}, {0.5f, 3, 0.5f}, {0.4f, 0.25f, 0.12f, 1});
    piece(root, "sphere", {x, 4, z}, {3.4f, 3.2f, 3.4f}, {0.15f, 0.45f, 0.15f, 1});
  }
  light("point", {2, 1.5f, 12}, {1, 0.8f, 0.5f, 1}, 8);
  Image batched = frames(3);
  EXPECT_GT(host->renderer()->stats().batchedPieces, 40);
  batched.savePng(artifactPath("segment_batched.png"));

  batch->setEnabled(false);
  Image alone = frames(3);
  EXPECT_EQ(host->renderer()->stats().batchedPieces, 0);
  alone.savePng(artifactPath("segment_alone.png"));

  EXPECT_LT(meanDiff(batched, alone), 0.6);
  // Edges of far, coarser shapes may move by a pixel; nothing more.
  EXPECT_LT(differing(batched, alone, 24), batched.width * batched.height / 200);
  // Every tree shows in both, where the camera says it is.
  for (int i = 0; i < 24; ++i) {
    float z = 4.f + float(i) * 9.f, x = (i % 2 ? -1.f : 1.f) * (6.f + float(i % 5) * 4.f);
    Vec3 s = camera->worldToScreenPoint({x, 4, z});
    if (z > 80 || s.z <= 0 || s.x < 2 || s.y < 2 || s.x >= float(width - 2) || s.y >= float(height - 2)) continue;
    EXPECT_LT(std::abs(brightness(batched, s, 1) - brightness(alone, s, 1)), 20) << "tree " << i;
  }
}

// Each of many lamps over a batched road lights its own pool, spots only inside their cone:
// no light is lost from the lists the draws get, however many reach one row.
TEST_F(WhatIsDrawn, EveryLampThatReachesTheRoadLightsIt) {
  settings->ambientColor = {0.05f, 0.05f, 0.08f, 1};
  settings->fog = false;
  GameObject* root = engine.createObject("Segment");
  root->addComponent<StaticBatch>();
  piece(root, "box", {0, -0.5f, 60}, {40, 1, 160}, {0.6f, 0.6f, 0.6f, 1});
  std::vector<Light*> lamps;
  for (int i = 0; i < 7; ++i)  // more than any variant's count below eight
    lamps.push_back(light(i % 3 == 2 ? "spot" : "point", {i % 2 ? -3.f : 3.f, 1.5f, 4.f + 3.5f * float(i)},
                          {1, 0.9f, 0.7f, 1}, 4, 100));
  Image lit = frames(2);
  lit.savePng(artifactPath("lamps.png"));
  for (size_t i = 0; i < lamps.size(); ++i) {
    Vec3 foot = lamps[i]->transform().position();
    foot.y = 0;
    Vec3 s = camera->worldToScreenPoint(foot);
    ASSERT_GT(s.z, 0);
    lamps[i]->intensity = 0;
    Image without = frames(1);
    lamps[i]->intensity = 2;
    EXPECT_GT(brightness(lit, s), brightness(without, s) + 40) << "lamp " << i << " (" << lamps[i]->kind << ")";
  }
  // A narrow spot lights the ground under it and not beside it.
  for (Light* l : lamps) l->intensity = 0;
  Light* spot = light("spot", {0, 3, 10}, {1, 1, 1, 1}, 6, 20);
  Image cone = frames(1);
  spot->intensity = 0;
  Image dark = frames(1);
  Vec3 under = camera->worldToScreenPoint({0, 0, 10}), beside = camera->worldToScreenPoint({2.5f, 0, 10});
  EXPECT_GT(brightness(cone, under), brightness(dark, under) + 60);
  EXPECT_LT(std::abs(brightness(cone, beside) - brightness(dark, beside)), 6);
}

// Nothing beyond the fog's end is drawn, and everything short of it still is.
TEST_F(WhatIsDrawn, TheFarPlaneIsTheFogsEnd) {
  piece(nullptr, "box", {0, -0.5f, 60}, {20, 1, 200}, {0.3f, 0.3f, 0.3f, 1});
  GameObject* nearFog = piece(nullptr, "box", {0, 4, 150}, {12, 8, 2}, {0.9f, 0.08f, 0.06f, 1});
  GameObject* pastFog = piece(nullptr, "box", {-10, 4, 175}, {12, 8, 2}, {0.9f, 0.08f, 0.06f, 1});
  Image both = frames(2);
  int culled = host->renderer()->stats().culled;
  EXPECT_GE(culled, 1) << "the box past the fog's end";
  nearFog->setActive(false);
  Image withoutNear = frames(1);
  pastFog->setActive(false);
  Image withoutBoth = frames(1);
  EXPECT_GT(differing(both, withoutNear, 3), 20) << "a box short of the fog's end still shows, faintly";
  EXPECT_EQ(differing(withoutNear, withoutBoth, 1), 0) << "a box past it is fog";
}

// A mesh of more vertices than 16-bit indices reach draws its last triangles where they are
// (indices are 16-bit only where the vertices allow), next to a small mesh drawn with them.
TEST_F(WhatIsDrawn, AMeshPastSixtyFiveThousandVerticesDrawsItsLastTriangles) {
  auto quad = [&](GameObject* o, size_t padding, Vec3 at, Color color) {
    Mesh& m = o->getComponent<MeshRenderer>()->editableMesh();
    m = Mesh{};
    m.vertices.assign(padding, Vec3{0, 0, 0});  // nothing drawn uses these
    m.normals.assign(padding, Vec3{0, 0, -1});
    auto first = uint32_t(padding);
    for (Vec3 c : {Vec3{-1, -1, 0}, Vec3{1, -1, 0}, Vec3{1, 1, 0}, Vec3{-1, 1, 0}}) {
      m.vertices.push_back(at + c);
      m.normals.push_back({0, 0, -1});
    }
    // Both windings: whichever way the camera sees it, it shows.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(first + i);
    m.markChanged();
    o->getComponent<MeshRenderer>()->color = color;
  };
  GameObject* big = piece(nullptr, "box", {}, {1, 1, 1}, {1, 1, 1, 1});
  GameObject* small = piece(nullptr, "box", {}, {1, 1, 1}, {1, 1, 1, 1});
  quad(big, 70000, {-2, 2, 4}, {1, 0.05f, 0.05f, 1});
  quad(small, 10, {2, 2, 4}, {0.05f, 0.05f, 1, 1});
  Image img = frames(2);
  img.savePng(artifactPath("big_mesh.png"));
  Vec3 b = camera->worldToScreenPoint({-2, 2, 4}), s2 = camera->worldToScreenPoint({2, 2, 4});
  Rgb red = at(img, int(b.x), int(b.y)), blue = at(img, int(s2.x), int(s2.y));
  EXPECT_GT(red.r, 2 * red.b + 20) << red.r << "," << red.g << "," << red.b;
  EXPECT_GT(blue.b, 2 * blue.r + 20) << blue.r << "," << blue.g << "," << blue.b;
}

// The variants a window remembers are built in the first frames; building them draws nothing
// a player could see, and a cache file that is garbage changes nothing.
TEST(VariantCache, RememberedVariantsAreBuiltWithoutShowing) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string path = artifactPath("render-variants.txt");
  std::filesystem::remove(path);
  auto firstFrame = [&](const std::string& cache) {
    Engine engine{SK_TEST_DIR "/content"};
    WindowHost host(engine);
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.hidden = true;
    o.vsync = false;
    o.variantCache = cache;
    std::string err;
    Image img;
    if (!host.open(o, err)) return img;
    engine.loadSceneNow("RenderCheck");
    host.step(1.f / 60.f, &img);
    for (int i = 0; i < 2; ++i) host.step(1.f / 60.f);
    return img;
  };
  Image plain = firstFrame("");
  if (plain.empty()) GTEST_SKIP() << "no GL context here";
  firstFrame(path);  // draws the scene's variants and remembers them
  auto text = files::read(path);
  ASSERT_TRUE(text.has_value());
  EXPECT_GT(std::count(text->begin(), text->end(), '\n'), 2) << *text;
  Image warmed = firstFrame(path);  // builds them first, then draws
  EXPECT_EQ(differing(plain, warmed, 0), 0);
  ASSERT_TRUE(files::writeAtomic(path, "skarnorid render variants nonsense\nzz 9\n\x01\x02\n"));
  EXPECT_EQ(differing(plain, firstFrame(path), 0), 0);
}

}  // namespace
}  // namespace sk::test
