// Dents in the motorcycle body and the ground shadow.
#include <gtest/gtest.h>

#include <cmath>

#include "motorcycle/CarDamage.h"
#include "motorcycle/CarShadowController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace sk {
namespace {

class CrashDamage : public ::testing::Test {
 protected:
  void SetUp() override { log::setQuiet(true); }
  void TearDown() override { log::setQuiet(false); }
  // A body of one unit box under an object carrying CarDamage.
  CarDamage* body(Vec3 at, MeshRenderer** mesh) {
    GameObject* o = engine.createObject("Body");
    o->transform().setPosition(at);
    GameObject* m = engine.createObject("Shell", &o->transform());
    *mesh = m->addComponent<MeshRenderer>();
    (*mesh)->shape = "box";
    (*mesh)->refreshMesh();
    auto* d = o->addComponent<CarDamage>();
    d->maxMoveDelta = 0.2f;
    d->demolutionRange = 0.5f;
    engine.frame(1.f / 60);  // start(): gathers the meshes
    return d;
  }
  static int countNear(const Mesh& m, Vec3 p) {
    int n = 0;
    for (Vec3 v : m.vertices) n += distance(v, p) < 1e-4f;
    return n;
  }
  Engine engine{SK_CONTENT_DIR};
};

TEST_F(CrashDamage, OnlyVerticesNearTheHitMoveAwayFromItByStrengthAndCloseness) {
  MeshRenderer* mesh = nullptr;
  CarDamage* damage = body({10, 0, 20}, &mesh);
  ASSERT_NE(mesh->localMesh(), nullptr);
  Mesh before = *mesh->localMesh();
  ASSERT_GT(countNear(before, {0.5f, 0.5f, 0.5f}), 0);

  // Hit 0.2 beside the (+x, +y, +z) corner: that corner is pushed in along -x by
  // 0.2 x (1 - 0.04 / 0.25); the far corners stay.
  damage->OnMeshForce(Vec3{10.7f, 0.5f, 20.5f}, 1.f);
  const Mesh& after = *mesh->localMesh();
  EXPECT_EQ(countNear(after, {0.5f, 0.5f, 0.5f}), 0);
  EXPECT_EQ(countNear(after, {0.5f - 0.168f, 0.5f, 0.5f}), countNear(before, {0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(countNear(after, {-0.5f, -0.5f, -0.5f}), countNear(before, {-0.5f, -0.5f, -0.5f}));
  EXPECT_EQ(countNear(after, {0.5f, -0.5f, -0.5f}), countNear(before, {0.5f, -0.5f, -0.5f}));

  // Half the force, half the dent; no force, no change.
  Mesh once = after;
  damage->OnMeshForce(Vec3{10.7f, -0.5f, 19.5f}, 0.5f);
  EXPECT_EQ(countNear(*mesh->localMesh(), {0.5f - 0.084f, -0.5f, -0.5f}), countNear(before, {0.5f, -0.5f, -0.5f}));
  Mesh twice = *mesh->localMesh();
  damage->OnMeshForce(Vec3{9.3f, 0.5f, 20.5f}, 0.f);
  damage->OnMeshForce(Vec3{9.3f, 0.5f, 20.5f}, -3.f);
  EXPECT_EQ(mesh->localMesh()->vertices, twice.vertices);
}

TEST_F(CrashDamage, ADentTowardsTheCentreLineAndNeverIntoAnotherMotorcyclesMesh) {
  MeshRenderer* mesh = nullptr;
  CarDamage* damage = body({0, 0, 0}, &mesh);
  MeshRenderer* otherMesh = nullptr;
  body({5, 0, 0}, &otherMesh);
  Mesh untouched = *otherMesh->localMesh();
  damage->impactDirManipulator = 1;
  damage->OnMeshForce(Vec3{0.7f, 0.5f, 0.5f}, 1.f);
  // Fully towards the centre line: level, along (-1, 0, -1).
  float s = 0.168f / std::sqrt(2.f);
  EXPECT_GT(countNear(*mesh->localMesh(), {0.5f - s, 0.5f, 0.5f - s}), 0);
  EXPECT_EQ(otherMesh->localMesh()->vertices, untouched.vertices);
}

TEST_F(CrashDamage, ImpactStrengthFromTheRelativeVelocityTowardsTheBody) {
  MeshRenderer* mesh = nullptr;
  CarDamage* damage = body({0, 0, 0}, &mesh);
  damage->maxCollisionStrength = 50;
  // Head-on into the front at 25: half strength. Vertical speed counts a tenth.
  EXPECT_FLOAT_EQ(damage->impactForce({0, 0, -25}, {0, 0, 1}, {0, 0, -1}), 0.5f);
  EXPECT_FLOAT_EQ(damage->impactForce({0, 100, 0}, {0, 0, 1}, {0, 0, -1}), 0.2f);
  EXPECT_FLOAT_EQ(damage->impactForce({0, 0, -200}, {0, 0, 1}, {0, 0, -1}), 1.f);
  // A normal pointing away from the body gives nothing.
  EXPECT_FLOAT_EQ(damage->impactForce({0, 0, -25}, {0, 0, 1}, {0, 0, 1}), 0.f);
}

TEST_F(CrashDamage, TheShadowStaysOnTheRoadUnderTheMotorcycleTurnsWithItAndFadesWithHeight) {
  GameObject* bike = engine.createObject("Bike");
  GameObject* shadow = engine.createObject("Shadow", &bike->transform());
  shadow->transform().setLocalRotation(Quat::euler(90, 0, 0));  // the sprite laid flat
  auto* sprite = shadow->addComponent<SpriteRenderer>();
  sprite->color = {0.1f, 0.2f, 0.3f, 1};
  shadow->addComponent<CarShadowController>();
  struct Case {
    Vec3 at;
    Vec3 euler;
    float alpha;
  };
  const Case cases[] = {{{3, 0, 10}, {0, 0, 0}, 1}, {{4, 0.25f, 20}, {0, 30, 20}, 0.75f}, {{4, 2, 30}, {15, 350, 0}, 0}};
  for (const Case& c : cases) {
    bike->transform().setPosition(c.at);
    bike->transform().setRotation(Quat::euler(c.euler));
    engine.frame(1.f / 60);
    Vec3 p = shadow->transform().position();
    EXPECT_NEAR(p.x, c.at.x, 1e-4f);
    EXPECT_NEAR(p.y, 0.01f, 1e-5f);
    EXPECT_NEAR(p.z, c.at.z, 1e-4f);
    Quat want = Quat::euler(0, c.euler.y, 0) * Quat::euler(90, 0, 0);
    EXPECT_LT(angleBetween(shadow->transform().rotation(), want), 0.1f) << c.euler.y;
    EXPECT_FLOAT_EQ(sprite->color.a, c.alpha);
    EXPECT_FLOAT_EQ(sprite->color.r, 0.1f);
  }
}

}  // namespace
}  // namespace sk
