#include "PhysicsKit.h"

namespace sk::test {
namespace {

using Events = PhysicsTest;

TEST_F(Events, LandingReportsEnterOnceThenStayWithContactData) {
  ground();
  Rigidbody* rb = body("Crate", {0, 3, 0});
  auto* log = rb->gameObject().addComponent<ContactLog>();
  auto* groundLog = engine.find("Ground")->addComponent<ContactLog>();
  steps(60);
  ASSERT_EQ(log->count("enter"), 1);
  EXPECT_EQ(log->count("exit"), 0);
  EXPECT_GT(log->count("stay"), 10);
  const ContactEvent& e = *log->first("enter");
  EXPECT_EQ(e.other, "Ground");
  ASSERT_FALSE(e.contacts.empty());
  for (const ContactPoint& cp : e.contacts) {
    // The normal points from the ground towards the crate, the points lie on the face between.
    EXPECT_NEAR(cp.normal.y, 1.f, 1e-3f);
    EXPECT_NEAR(cp.point.y, 0.f, 0.05f);
    EXPECT_LE(std::fabs(cp.point.x), 0.51f);
    EXPECT_EQ(cp.otherCollider->gameObject().name, "Ground");
    EXPECT_EQ(cp.thisCollider, rb->gameObject().getComponent<BoxCollider>());
  }
  // Dropped from 3 m at g = 10: about sqrt(2 * 10 * 2.5) = 7 m/s at impact, the ground's
  // velocity minus the crate's, so upwards.
  EXPECT_NEAR(e.relativeVelocity.y, 7.07f, 0.3f);
  // The ground hears the same contact from its side.
  ASSERT_EQ(groundLog->count("enter"), 1);
  EXPECT_EQ(groundLog->first("enter")->other, "Crate");
  EXPECT_NEAR(groundLog->first("enter")->contacts[0].normal.y, -1.f, 1e-3f);
  EXPECT_NEAR(groundLog->first("enter")->relativeVelocity.y, -7.07f, 0.3f);
  // Lifted off: one exit.
  rb->setPosition({0, 10, 0});
  steps(3);
  EXPECT_EQ(log->count("exit"), 1);
  EXPECT_EQ(log->count("enter"), 1);
}

TEST_F(Events, MessagesFollowTheStepThatFoundThem) {
  ground();
  Rigidbody* rb = body("Crate", {0, 0.5f, 0});
  auto* log = rb->gameObject().addComponent<ContactLog>();
  steps(1);
  // fixedUpdate of the frame ran, then the step, then the message: the same frame count.
  ASSERT_EQ(log->count("enter"), 1);
  EXPECT_EQ(log->first("enter")->fixedFrame, 1);
}

TEST_F(Events, ColliderChildReportsToItsOwnObjectAndToTheBody) {
  ground();
  GameObject* car = object("Car", {0, 1, 0});
  GameObject* shell = object("Shell", {0, 0, 0}, 0, &car->transform());
  shell->addComponent<BoxCollider>();
  car->addComponent<Rigidbody>();
  auto* carLog = car->addComponent<ContactLog>();
  auto* shellLog = shell->addComponent<ContactLog>();
  steps(40);
  EXPECT_EQ(carLog->count("enter", "Ground"), 1);
  EXPECT_EQ(shellLog->count("enter", "Ground"), 1);
}

TEST_F(Events, TriggerEnterAndExitExactlyOnceFromTrueOverlaps) {
  BoxCollider* zone = trigger("Zone", {0, 0, 10}, {4, 4, 2});
  auto* zoneLog = zone->gameObject().addComponent<ContactLog>();
  Rigidbody* rb = body("Bike", {0, 0, 0}, {1, 1, 1}, true);
  auto* bikeLog = rb->gameObject().addComponent<ContactLog>();
  for (int i = 0; i < 200; ++i) {
    rb->movePosition(rb->position() + Vec3{0, 0, 0.1f});
    steps(1);
    // Touching while the centres are closer than the half depths, 1 + 0.5, along z.
    float gap = std::fabs(10 - rb->position().z);
    int inside = zoneLog->count("tenter") - zoneLog->count("texit");
    if (gap < 1.45f) {
      EXPECT_EQ(inside, 1) << "at z " << rb->position().z;
    } else if (gap > 1.55f) {
      EXPECT_EQ(inside, 0) << "at z " << rb->position().z;
    }
  }
  EXPECT_EQ(zoneLog->count("tenter", "Bike"), 1);
  EXPECT_EQ(zoneLog->count("texit", "Bike"), 1);
  EXPECT_EQ(bikeLog->count("tenter", "Zone"), 1);
  EXPECT_EQ(bikeLog->count("texit", "Zone"), 1);
  EXPECT_GT(zoneLog->count("tstay", "Bike"), 0);
  // A trigger never pushes and never makes collision messages.
  EXPECT_EQ(zoneLog->count("enter") + bikeLog->count("enter"), 0);
}

TEST_F(Events, TriggerBoundingBoxesAloneDoNotCount) {
  // A thin diagonal trigger: the bike sits inside its bounding box but away from the shape.
  BoxCollider* zone = trigger("Diagonal", {0, 0, 0}, {20, 1, 0.2f});
  zone->transform().setRotation(Quat::euler(0, 45, 0));
  auto* log = zone->gameObject().addComponent<ContactLog>();
  // A yaw of 45 degrees turns the box's length towards (1, 0, -1).
  body("Bike", {5, 0, 5}, {1, 1, 1}, true);
  steps(5);
  EXPECT_EQ(log->count("tenter"), 0);
  engine.find("Bike")->transform().setPosition({5, 0, -5});  // on the diagonal
  steps(2);
  EXPECT_EQ(log->count("tenter"), 1);
}

TEST_F(Events, TeleportsRaiseNoSpuriousExits) {
  // A long zone, and a gate that jumps ahead of the bike each time it is passed.
  BoxCollider* zone = trigger("Zone", {0, 0, 50}, {10, 4, 100});
  auto* zoneLog = zone->gameObject().addComponent<ContactLog>();
  Rigidbody* bike = body("Bike", {0, 0, 5}, {1, 1, 1}, true);
  steps(2);
  ASSERT_EQ(zoneLog->count("tenter"), 1);
  // Teleported within the zone, far from where it was: still inside.
  bike->setPosition({0, 0, 90});
  steps(2);
  bike->setPosition({2, 0, 20});
  steps(2);
  EXPECT_EQ(zoneLog->count("texit"), 0);
  EXPECT_EQ(zoneLog->count("tenter"), 1);
  // Moving the trigger itself around the bike does not end the overlap either.
  zone->transform().setPosition({0, 0, 40});
  steps(2);
  EXPECT_EQ(zoneLog->count("texit"), 0);
  // Out, then back in: one exit, one enter.
  bike->setPosition({0, 0, 300});
  steps(2);
  bike->setPosition({0, 0, 40});
  steps(2);
  EXPECT_EQ(zoneLog->count("texit"), 1);
  EXPECT_EQ(zoneLog->count("tenter"), 2);
}

TEST_F(Events, DisablingOrDestroyingInsideATriggerEndsSilently) {
  BoxCollider* zone = trigger("Zone", {0, 0, 0}, {10, 4, 10});
  auto* zoneLog = zone->gameObject().addComponent<ContactLog>();
  Rigidbody* a = body("A", {0, 0, 0}, {1, 1, 1}, true);
  body("B", {3, 0, 0}, {1, 1, 1}, true);
  steps(2);
  ASSERT_EQ(zoneLog->count("tenter"), 2);
  a->gameObject().setActive(false);
  engine.destroy(engine.find("B"));
  steps(3);
  EXPECT_EQ(zoneLog->count("texit"), 0);
  // Back on while inside: a fresh enter.
  a->gameObject().setActive(true);
  steps(2);
  EXPECT_EQ(zoneLog->count("tenter", "A"), 2);
}

TEST_F(Events, DestroyingTheOtherDuringItsContactIsSafe) {
  ground();
  Rigidbody* crate = body("Crate", {0, 0.5f, 0});
  auto* log = crate->gameObject().addComponent<ContactLog>();
  log->destroyOtherOnEnter = true;
  engine.find("Ground")->addComponent<ContactLog>();
  steps(1);
  EXPECT_EQ(log->count("enter", "Ground"), 1);
  steps(30);
  EXPECT_EQ(engine.find("Ground"), nullptr);
  EXPECT_LT(crate->position().y, 0.f);  // nothing holds it up any more
  EXPECT_EQ(log->count("exit"), 0);
}

TEST_F(Events, SwitchingOffDuringDeliverySkipsTheRest) {
  // The older collider of a pair hears first: the ground, which switches itself off.
  ground();
  auto* groundLog = engine.find("Ground")->addComponent<ContactLog>();
  groundLog->disableSelfOnEnter = true;
  Rigidbody* crate = body("Crate", {0, 0.5f, 0});
  auto* log = crate->gameObject().addComponent<ContactLog>();
  steps(2);
  EXPECT_EQ(groundLog->count("enter"), 1);
  EXPECT_EQ(log->count("enter"), 0);
}

TEST_F(Events, KinematicAndStaticThingsDoNotCollideButTriggersSeeThem) {
  box("Wall", {0, 0, 0}, {1, 4, 4});
  Rigidbody* k = body("Mover", {0, 0, 0}, {1, 1, 1}, true);
  auto* log = k->gameObject().addComponent<ContactLog>();
  trigger("Zone", {0, 0, 0}, {2, 2, 2});
  steps(3);
  EXPECT_EQ(log->count("enter"), 0);
  EXPECT_EQ(log->count("tenter", "Zone"), 1);
}

}  // namespace
}  // namespace sk::test
