#include "PhysicsKit.h"

namespace sk::test {
namespace {

// Two ragdoll parts, pelvis and chest, joined at the waist.
class Joints : public PhysicsTest {
 protected:
  Rigidbody* part(const std::string& name, Vec3 at, Transform* parent = nullptr) {
    GameObject* o = object(name, at, 0, parent);
    auto* c = o->addComponent<CapsuleCollider>();
    c->radius = 0.15f;
    c->height = 0.6f;
    auto* rb = o->addComponent<Rigidbody>();
    rb->mass = 10;
    rb->isKinematic = true;
    return rb;
  }
  void rig(Transform* parent = nullptr) {
    pelvis = part("Pelvis", {0, 1, 0}, parent);
    chest = part("Chest", {0, 1.6f, 0}, parent);
    joint = chest->gameObject().addComponent<CharacterJoint>();
    joint->connectedBody = pelvis;
    joint->anchor = {0, -0.3f, 0};
    joint->axis = {0, 1, 0};
    joint->swingAxis = {1, 0, 0};
  }
  // Where the two ends of the waist are: the bottom of the chest, the top of the pelvis.
  float waistGap() const {
    return (chest->transform().transformPoint({0, -0.3f, 0}) - pelvis->transform().transformPoint({0, 0.3f, 0})).length();
  }
  Rigidbody* pelvis = nullptr;
  Rigidbody* chest = nullptr;
  CharacterJoint* joint = nullptr;
};

TEST_F(Joints, SeatedPartsFollowTheBikeThenFlyJoinedWhenThrown) {
  ground();
  GameObject* bike = object("Bike", {0, 0.5f, 0});
  rig(&bike->transform());
  for (int i = 0; i < 50; ++i) {
    bike->transform().setPosition(bike->transform().position() + Vec3{0, 0, 0.2f});
    steps(1);
  }
  // Kinematic while seated: exactly where the bike carries them.
  EXPECT_NEAR((pelvis->position() - Vec3{0, 1.5f, 10}).length(), 0.f, 1e-3f);
  EXPECT_NEAR((chest->position() - Vec3{0, 2.1f, 10}).length(), 0.f, 1e-3f);
  // Thrown: off the bike, physical, with the bike's speed.
  for (Rigidbody* rb : {pelvis, chest}) {
    rb->transform().setParent(nullptr, true);
    rb->isKinematic = false;
    rb->setVelocity({0, 3, 10});
  }
  float highest = 0;
  for (int i = 0; i < 100; ++i) {
    steps(1);
    highest = std::max(highest, pelvis->position().y);
    EXPECT_LT(waistGap(), 0.08f) << "step " << i;
  }
  EXPECT_GT(highest, 1.8f);
  EXPECT_GT(pelvis->position().z, 14.f);
  // Down on the road, still in one piece.
  EXPECT_LT(pelvis->position().y, 0.5f);
  EXPECT_LT(waistGap(), 0.08f);
}

TEST_F(Joints, TwistAndSwingStayWithinTheirLimits) {
  rig();
  joint->swing1Limit = joint->swing2Limit = 20;
  steps(1);
  pelvis->useGravity = chest->useGravity = false;
  pelvis->isKinematic = false;
  chest->isKinematic = false;
  steps(1);
  // Pelvis held still (frozen), chest spun hard about the swing axis.
  pelvis->isKinematic = true;
  chest->setAngularVelocity({6, 0, 0});
  steps(60);
  float bend = std::acos(std::clamp(dot(chest->transform().up(), Vec3::up()), -1.f, 1.f)) * kRad2Deg;
  EXPECT_LT(bend, 26.f);
  EXPECT_LT(waistGap(), 0.05f);
}

TEST_F(Joints, AJointWithoutABodyHoldsToTheWorldAndBreaksWhenPulledTooHard) {
  Rigidbody* lamp = part("Lamp", {0, 5, 0});
  lamp->isKinematic = false;
  auto* hook = lamp->gameObject().addComponent<CharacterJoint>();
  hook->anchor = {0, 0.3f, 0};
  steps(50);
  EXPECT_NEAR(lamp->position().y, 5.f, 0.05f);  // hangs from its top
  Handle<CharacterJoint> h = hook;
  hook->breakForce = 50;  // the lamp's weight alone is 100 N
  hook->jointChanged();
  steps(5);
  EXPECT_FALSE(h);  // gone, as a broken joint goes
  steps(20);
  EXPECT_LT(lamp->position().y, 4.f);
}

}  // namespace
}  // namespace sk::test
