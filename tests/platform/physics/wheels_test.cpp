#include "PhysicsKit.h"

namespace sk::test {
namespace {

// A 200 kg cart on four wheels at its corners.
class Wheels : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    ground();
    GameObject* cart = object("Cart", {0, 1, 0});
    auto* shell = cart->addComponent<BoxCollider>();
    shell->size = {1.2f, 0.3f, 2};
    for (Vec3 at : {Vec3{-0.6f, 0, 0.8f}, Vec3{0.6f, 0, 0.8f}, Vec3{-0.6f, 0, -0.8f}, Vec3{0.6f, 0, -0.8f}}) {
      GameObject* w = object("Wheel", at, 0, &cart->transform());
      auto* wc = w->addComponent<WheelCollider>();
      wc->radius = 0.3f;
      wc->suspensionDistance = 0.2f;
      wc->spring = 30000;
      wc->damper = 3000;
      wheels.push_back(wc);
    }
    rb = cart->addComponent<Rigidbody>();
    rb->mass = 200;
    steps(100);
  }
  void torque(float t) {
    for (auto* w : wheels) w->motorTorque = t;
  }
  void brake(float t) {
    for (auto* w : wheels) w->brakeTorque = t;
  }
  float forwardSpeed() const { return dot(rb->velocity(), rb->transform().forward()); }

  Rigidbody* rb = nullptr;
  std::vector<WheelCollider*> wheels;
};

TEST_F(Wheels, SpringsHoldTheBodyAtTheTargetPosition) {
  for (auto* w : wheels) {
    EXPECT_TRUE(w->isGrounded());
    EXPECT_NEAR(w->compression(), 0.5f * 0.2f, 0.01f);
    EXPECT_NEAR(w->sprungMass(), 50.f, 1e-3f);
    WheelHit hit;
    ASSERT_TRUE(w->getGroundHit(hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Ground");
    EXPECT_NEAR(hit.force, 50 * 10.f, 25.f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
    Vec3 p;
    Quat q;
    w->getWorldPose(p, q);
    EXPECT_NEAR(p.y, 0.3f, 0.01f);  // the wheel's centre one radius above the road
  }
  // Mount height: radius + extension (0.1) above the ground.
  EXPECT_NEAR(rb->position().y, 0.4f, 0.01f);
  EXPECT_NEAR(rb->velocity().length(), 0.f, 0.01f);
  EXPECT_NEAR(rb->rotation().eulerAngles().x, 0.f, 0.5f);
}

TEST_F(Wheels, MotorTorqueBecomesForwardSpeedAndTheWheelsTurn) {
  torque(75);  // 4 x 75 / 0.3 = 1000 N on 200 kg: 5 m/s^2, within the tyres' grip
  steps(50);
  EXPECT_NEAR(forwardSpeed(), 5.f, 0.3f);
  EXPECT_NEAR(rb->position().z, 2.5f, 0.3f);
  EXPECT_NEAR(rb->position().x, 0.f, 0.05f);
  for (auto* w : wheels) EXPECT_NEAR(w->rpm(), forwardSpeed() / 0.3f * 60 / 6.2831853f, 5.f);
  // Backwards torque slows, then reverses.
  torque(-75);
  steps(100);
  EXPECT_LT(forwardSpeed(), -2.f);
  EXPECT_LT(wheels[0]->rpm(), 0.f);
}

TEST_F(Wheels, BrakesStopTheBodyAndHoldIt) {
  rb->setVelocity({0, 0, 8});
  steps(1);
  brake(2000);
  steps(100);
  EXPECT_NEAR(forwardSpeed(), 0.f, 0.05f);
  float z = rb->position().z;
  steps(50);
  EXPECT_NEAR(rb->position().z, z, 0.01f);
  EXPECT_NEAR(wheels[0]->rpm(), 0.f, 1.f);
}

TEST_F(Wheels, TyresGripSidewaysAndSteeringTurnsTheBody) {
  // Pushed sideways, the tyres bring it to a stop.
  rb->setVelocity({3, 0, 0});
  steps(50);
  EXPECT_NEAR(rb->velocity().x, 0.f, 0.1f);
  // Front wheels turned right while driving: the heading swings from +z towards +x.
  torque(60);
  wheels[0]->steerAngle = wheels[1]->steerAngle = 20;
  steps(150);
  float yaw = rb->rotation().eulerAngles().y;
  EXPECT_GT(yaw, 20.f);
  EXPECT_LT(yaw, 180.f);
  EXPECT_GT(rb->position().x, 1.f);
}

TEST_F(Wheels, WheelsInTheAirSpinFreelyAndSayTheyAreNotGrounded) {
  rb->transform().setPosition({0, 10, 0});
  torque(5);
  steps(5);
  for (auto* w : wheels) {
    EXPECT_FALSE(w->isGrounded());
    WheelHit hit;
    EXPECT_FALSE(w->getGroundHit(hit));
    EXPECT_EQ(w->compression(), 0.f);
    EXPECT_GT(w->rpm(), 0.f);
  }
  // Hanging fully out.
  Vec3 p;
  Quat q;
  wheels[0]->getWorldPose(p, q);
  EXPECT_NEAR(rb->transform().position().y - p.y, 0.2f, 0.01f);
  // Wheels never hit their own body, and a kinematic body gets no push from them.
  rb->isKinematic = true;
  rb->transform().setPosition({0, 0.4f, 0});
  steps(5);
  EXPECT_TRUE(wheels[0]->isGrounded());
  EXPECT_NEAR(rb->position().y, 0.4f, 1e-4f);
}

}  // namespace
}  // namespace sk::test
