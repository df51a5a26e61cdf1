#include "PhysicsKit.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"

namespace sk::test {
namespace {

using Bodies = PhysicsTest;

TEST_F(Bodies, FallingBoxComesToRestOnTheGround) {
  ground();
  Rigidbody* rb = body("Crate", {0, 5, 0});
  steps(150);
  // Resting on the top face (y = 0) with its half height of 0.5, within Bullet's slop.
  EXPECT_NEAR(rb->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(rb->velocity().length(), 0.f, 0.05f);
  EXPECT_NEAR(rb->position().x, 0.f, 1e-3f);
}

TEST_F(Bodies, FreeFallFollowsGravityOfTheSettings) {
  Rigidbody* rb = body("Stone", {0, 100, 0});
  steps(50);  // one second at -10
  EXPECT_NEAR(rb->velocity().y, -10.f, 0.05f);
  EXPECT_NEAR(rb->position().y, 100.f - 5.f, 0.3f);
  rb->useGravity = false;
  rb->setVelocity({0, 0, 0});
  steps(10);
  EXPECT_NEAR(rb->velocity().y, 0.f, 1e-4f);
}

TEST_F(Bodies, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  ground();
  Rigidbody* pusher = body("Pusher", {-3, 0.5f, 0}, {1, 1, 1}, true);
  Rigidbody* crate = body("Crate", {0, 0.5f, 0});
  steps(10);
  for (int i = 0; i < 60; ++i) {
    pusher->movePosition(pusher->position() + Vec3{0.05f, 0, 0});
    steps(1);
  }
  // The kinematic body went exactly where it was sent, gravity or not.
  EXPECT_NEAR(pusher->position().x, 0.f, 1e-3f);
  EXPECT_NEAR(pusher->position().y, 0.5f, 1e-4f);
  EXPECT_NEAR(pusher->velocity().x, 2.5f, 0.01f);
  // The crate was shoved ahead of it.
  EXPECT_GT(crate->position().x, 0.9f);
  // Teleporting a kinematic body moves it without pushing through the space between.
  pusher->setPosition({0, 0.5f, -20});
  steps(1);
  EXPECT_NEAR(pusher->position().z, -20.f, 1e-4f);
}

TEST_F(Bodies, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    float mass;
    Vec3 push;
    float expectVx;  // after one step
  };
  const Case cases[] = {
      {ForceMode::Force, 2, {100, 0, 0}, 100 / 2.f * kStep},
      {ForceMode::Acceleration, 2, {100, 0, 0}, 100 * kStep},
      {ForceMode::Impulse, 2, {10, 0, 0}, 5},
      {ForceMode::VelocityChange, 2, {10, 0, 0}, 10},
  };
  int i = 0;
  for (const Case& c : cases) {
    Rigidbody* rb = body("B" + std::to_string(i), {float(i) * 10, 50, 0});
    rb->useGravity = false;
    rb->mass = c.mass;
    rb->addForce(c.push, c.mode);
    ++i;
    steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expectVx, 1e-3f) << "mode " << int(c.mode);
    steps(1);  // forces last one step only
    EXPECT_NEAR(rb->velocity().x, c.expectVx, 1e-3f) << "mode " << int(c.mode);
  }
}

TEST_F(Bodies, DragSlowsAndFrozenAxesHold) {
  Rigidbody* rb = body("Puck", {0, 50, 0});
  rb->useGravity = false;
  rb->drag = 1;
  rb->freezePosition = {0, 1, 0};
  rb->freezeRotation = {1, 1, 1};
  rb->setVelocity({10, 10, 0});
  rb->addTorque({0, 50, 0}, ForceMode::VelocityChange);
  steps(50);
  // (1 - drag * dt) per step over one second.
  EXPECT_NEAR(rb->velocity().x, 10 * std::pow(1 - kStep, 50.f), 0.05f);
  EXPECT_NEAR(rb->position().y, 50.f, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().length(), 0.f, 1e-4f);
  EXPECT_NEAR(rb->rotation().y, 0.f, 1e-4f);
}

TEST_F(Bodies, CentreOfMassDecidesWhereAnOffCentreForceTurnsTheBody) {
  Rigidbody* rb = body("Bar", {0, 50, 0}, {4, 0.2f, 0.2f});
  rb->useGravity = false;
  rb->angularDrag = 0;
  rb->centerOfMass = {2, 0, 0};  // at the right end
  // A push through the centre of mass does not turn it.
  rb->addForceAtPosition({0, 10, 0}, rb->worldCenterOfMass(), ForceMode::Impulse);
  steps(1);
  EXPECT_NEAR(rb->angularVelocity().length(), 0.f, 1e-4f);
  EXPECT_NEAR(rb->velocity().y, 10.f, 1e-3f);
  // The body turns about its centre of mass, which stays on its straight path.
  rb->setVelocity({});
  rb->addTorque({0, 0, 1}, ForceMode::VelocityChange);
  Vec3 before = rb->worldCenterOfMass();
  steps(25);
  EXPECT_GT(std::fabs(rb->rotation().eulerAngles().z), 5.f);
  EXPECT_NEAR((rb->worldCenterOfMass() - before).length(), 0.f, 0.01f);
}

TEST_F(Bodies, BodiesAndCollidersComeAndGoAtRunTime) {
  ground();
  auto& phys = *BulletPhysics::of(engine);
  steps(1);
  EXPECT_EQ(phys.bodyCount(), 0);
  Rigidbody* rb = body("Late", {0, 3, 0});
  steps(1);
  EXPECT_EQ(phys.bodyCount(), 1);
  EXPECT_EQ(phys.colliderCount(), 2);
  // Without its body the collider stays where it is, as a static collider.
  engine.destroy(rb);
  steps(1);
  EXPECT_EQ(phys.bodyCount(), 0);
  EXPECT_EQ(phys.colliderCount(), 2);
  float y = engine.find("Late")->transform().position().y;
  steps(20);
  EXPECT_EQ(engine.find("Late")->transform().position().y, y);
  // A disabled object leaves the world and comes back where it now is.
  GameObject* late = engine.find("Late");
  late->setActive(false);
  steps(1);
  EXPECT_EQ(phys.colliderCount(), 1);
  late->setActive(true);
  steps(1);
  EXPECT_EQ(phys.colliderCount(), 2);
  engine.destroy(late);
  steps(1);
  EXPECT_EQ(phys.colliderCount(), 1);
}

TEST_F(Bodies, ADisabledBodyHoldsStillAndFallsAgainWhenEnabled) {
  Rigidbody* rb = body("Crate", {0, 10, 0});
  steps(10);
  rb->setEnabled(false);
  steps(1);
  float y = rb->position().y;
  steps(20);
  EXPECT_EQ(rb->position().y, y);
  EXPECT_EQ(BulletPhysics::of(engine)->bodyCount(), 0);
  rb->setEnabled(true);
  steps(20);
  EXPECT_LT(rb->position().y, y - 0.5f);
  EXPECT_EQ(BulletPhysics::of(engine)->bodyCount(), 1);
}

TEST_F(Bodies, ChildCollidersFormOneBodyWithTheParent) {
  ground();
  GameObject* bike = object("Bike", {0, 2, 0});
  for (float x : {-1.f, 1.f}) {
    GameObject* part = object("Part", {x, 0, 0}, 0, &bike->transform());
    part->addComponent<SphereCollider>()->radius = 0.5f;
  }
  auto* rb = bike->addComponent<Rigidbody>();
  steps(100);
  // Rests on both spheres: level, at the spheres' radius.
  EXPECT_NEAR(rb->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(rb->rotation().eulerAngles().z, 0.f, 1.f);
  EXPECT_EQ(BulletPhysics::of(engine)->bodyCount(), 1);
}

TEST_F(Bodies, MeshCollidersOnBodiesUseTheirHull) {
  LogCapture logged;
  ground();
  for (bool convex : {true, false}) {
    GameObject* o = object(convex ? "Hull" : "Mesh", {convex ? -3.f : 3.f, 2, 0});
    auto* mr = o->addComponent<MeshRenderer>();
    mr->shape = "box";
    mr->size = {1, 1, 1};
    o->addComponent<MeshCollider>()->convex = convex;
    o->addComponent<Rigidbody>();
  }
  steps(100);
  // Both rest on their faces; the triangle mesh one says it was turned into a hull.
  EXPECT_NEAR(engine.find("Hull")->transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(engine.find("Mesh")->transform().position().y, 0.5f, 0.03f);
  EXPECT_EQ(logged.count("MeshCollider on Mesh moves with a body"), 1);
  EXPECT_EQ(logged.count("MeshCollider on Hull"), 0);
}

TEST_F(Bodies, LayersThatIgnoreEachOtherPassThrough) {
  int wall = LayerMask::nameToLayer("Wall"), ghost = LayerMask::nameToLayer("Ghost");
  box("Floor", {0, -0.5f, 0}, {20, 1, 20}, wall);
  Rigidbody* g = body("Ghost", {0, 2, 0}, {1, 1, 1}, false, ghost);
  Rigidbody* solid = body("Solid", {3, 2, 0});
  steps(60);
  EXPECT_LT(g->position().y, -2.f);
  EXPECT_NEAR(solid->position().y, 0.5f, 0.03f);
  EXPECT_TRUE(Physics::getIgnoreLayerCollision(wall, ghost));
  EXPECT_FALSE(Physics::getIgnoreLayerCollision(wall, 0));
}

TEST_F(Bodies, PerPairIgnoreLetsOneBodyThroughOneCollider) {
  BoxCollider* floor = box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  Rigidbody* a = body("A", {0, 2, 0});
  Rigidbody* b = body("B", {3, 2, 0});
  Physics::ignoreCollision(*a->gameObject().getComponent<BoxCollider>(), *floor);
  steps(60);
  EXPECT_LT(a->position().y, -2.f);
  EXPECT_NEAR(b->position().y, 0.5f, 0.03f);
}

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

TEST(Sleeping, RestingBodiesSleepAndWakeWhenTheirSupportGoes) {
  log::setQuiet(true);
  Engine engine{SK_TEST_DIR "/content"};
  engine.time().fixedDeltaTime = kStep;
  installPhysics(engine);  // sleeping allowed, as in the game
  GameObject* floor = engine.createObject("Floor");
  floor->transform().setPosition({0, -0.5f, 0});
  floor->addComponent<BoxCollider>()->size = {20, 1, 20};
  GameObject* crate = engine.createObject("Crate");
  crate->transform().setPosition({0, 0.5f, 0});
  crate->addComponent<BoxCollider>();
  auto* rb = crate->addComponent<Rigidbody>();
  for (int i = 0; i < 200; ++i) engine.frame(kStep);
  EXPECT_TRUE(rb->isSleeping());
  rb->wakeUp();
  engine.frame(kStep);
  EXPECT_FALSE(rb->isSleeping());
  for (int i = 0; i < 200; ++i) engine.frame(kStep);
  ASSERT_TRUE(rb->isSleeping());
  engine.destroy(floor);
  for (int i = 0; i < 30; ++i) engine.frame(kStep);
  EXPECT_LT(rb->position().y, -0.5f);
  log::setQuiet(false);
}

}  // namespace
}  // namespace sk::test
