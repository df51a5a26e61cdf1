// The render components' own maths, without a GL context: camera projections and rays,
// private mesh copies for dents, particle emission.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace sk {
namespace {

// Screen points and rays agree with the field of view, for perspective and orthographic
// cameras (the screen is the input's 1280x720).
TEST(CameraMaths, RaysAndProjectionsFollowTheFieldOfView) {
  Engine e;
  GameObject* o = e.createObject("Cam");
  o->transform().setPosition({1, 2, 3});
  auto* cam = o->addComponent<Camera>();
  struct Case {
    bool ortho;
    float fov, size;
  };
  for (Case c : {Case{false, 60, 0}, Case{false, 90, 0}, Case{true, 0, 5}}) {
    SCOPED_TRACE(c.ortho ? "orthographic" : ("fov " + std::to_string(c.fov)));
    cam->orthographic = c.ortho;
    cam->fieldOfView = c.fov;
    cam->orthographicSize = c.size;
    // The screen centre looks straight ahead.
    Ray mid = cam->screenPointToRay(Vec2{640, 360});
    EXPECT_NEAR(mid.direction.z, 1, 1e-4);
    // The top edge at distance 10 is tan(fov/2) x 10 above (or the orthographic size).
    float half = c.ortho ? c.size : 10 * std::tan(c.fov * 0.5f * kDeg2Rad);
    Vec3 top = cam->screenToWorldPoint({640, 720, 10});
    EXPECT_NEAR(top.y - 2, half, 1e-3);
    EXPECT_NEAR(top.z, 13, 1e-3);
    // And back: a world point lands on its pixel, z its distance ahead.
    Vec3 s = cam->worldToScreenPoint({1 + half * 1280.f / 720.f, 2, 13});
    EXPECT_NEAR(s.x, 1280, 0.5);
    EXPECT_NEAR(s.y, 360, 0.5);
    EXPECT_NEAR(s.z, 10, 1e-3);
    Ray r = cam->screenPointToRay(Vec2{s.x, s.y});
    Vec3 hit = r.getPoint((13 - r.origin.z) / r.direction.z);
    EXPECT_NEAR(hit.x, 1 + half * 1280.f / 720.f, 1e-2);
  }
  // Behind the camera the distance is negative.
  cam->orthographic = false;
  EXPECT_LT(cam->worldToScreenPoint({1, 2, -5}).z, 0);
}

// A dent changes only the dented renderer, never the shared shape others draw.
TEST(EditableMesh, ADentStaysWithItsRenderer) {
  Engine e;
  auto* a = e.createObject("A")->addComponent<MeshRenderer>();
  auto* b = e.createObject("B")->addComponent<MeshRenderer>();
  a->shape = b->shape = "box";
  a->size = b->size = {2, 2, 2};
  ASSERT_NE(a->localMesh(), nullptr);
  EXPECT_EQ(a->localMesh(), b->localMesh()) << "shared until edited";
  Mesh& m = a->editableMesh();
  float before = b->localMesh()->bounds().max.z;
  for (Vec3& v : m.vertices)
    if (v.z > 0.9f) v.z -= 0.5f;  // push the front in
  m.markChanged();
  EXPECT_NEAR(a->localMesh()->bounds().max.z, before - 0.5f, 1e-5);
  EXPECT_NEAR(b->localMesh()->bounds().max.z, before, 1e-5);
  EXPECT_NEAR(a->worldBounds().max.z, before - 0.5f, 1e-5);
}

TEST(Particles, RateLifetimeBurstAndStop) {
  Engine e;
  auto* p = e.createObject("Sparks")->addComponent<ParticleSystem>();
  p->rate = 20;
  p->lifetime = 0.5f;
  p->playOnAwake = false;
  p->play();
  for (int i = 0; i < 60; ++i) p->simulate(1.f / 60.f);
  // 20 a second living 0.4..0.6 s: about 10 alive.
  EXPECT_GE(p->particleCount(), 7);
  EXPECT_LE(p->particleCount(), 13);
  p->stop();
  for (int i = 0; i < 40; ++i) p->simulate(1.f / 60.f);
  EXPECT_EQ(p->particleCount(), 0) << "stopped: the living ones finish, no new ones";

  p->loop = false;
  p->burst = 25;
  p->maxParticles = 10;
  p->play();
  EXPECT_EQ(p->particleCount(), 10) << "a burst, capped";
  p->gravity = 1;
  p->speed = 0;
  float y = p->particles()[0].position.y;
  p->simulate(0.1f);
  EXPECT_LT(p->particles()[0].position.y, y) << "falls";
  // Colour and size run to their end values.
  p->color = {1, 1, 0, 1};
  p->colorEnd = {1, 0, 0, 0};
  Particle old = p->particles()[0];
  old.age = old.lifetime;
  EXPECT_FLOAT_EQ(p->colorAt(old).a, 0);
}

// A mip level is what a GPU's linear blit makes of the level above: even sides average each
// two by two, an odd side takes the texels the centres fall between, a side of 1 stays 1.
TEST(MipLevel, EachTexelIsTheBilinearSampleAtItsCentre) {
  auto image = [](int w, int h, std::vector<uint8_t> grey) {
    Image img;
    img.width = w;
    img.height = h;
    for (uint8_t g : grey) img.rgba.insert(img.rgba.end(), {g, g, g, 255});
    return img;
  };
  struct Case {
    const char* what;
    Image in;
    int w, h;
    std::vector<int> grey;
  };
  const Case cases[] = {
      {"2x2 blocks averaged", image(4, 2, {0, 100, 10, 20, 200, 40, 30, 250}), 2, 1, {85, 78}},
      {"3 wide: the middle texel", image(3, 1, {10, 90, 200}), 1, 1, {90}},
      {"5 wide: centres between texels", image(5, 1, {0, 100, 0, 100, 0}), 2, 1, {75, 75}},
      {"a 1 high side stays 1", image(2, 1, {0, 255}), 1, 1, {128}},
      {"1x1 stays 1x1", image(1, 1, {77}), 1, 1, {77}},
  };
  for (const Case& c : cases) {
    Image out = c.in.halved();
    ASSERT_EQ(out.width, c.w) << c.what;
    ASSERT_EQ(out.height, c.h) << c.what;
    for (size_t i = 0; i < c.grey.size(); ++i) {
      EXPECT_EQ(int(out.rgba[i * 4]), c.grey[i]) << c.what << ", texel " << i;
      EXPECT_EQ(int(out.rgba[i * 4 + 3]), 255) << c.what;
    }
  }
}

}  // namespace
}  // namespace sk
