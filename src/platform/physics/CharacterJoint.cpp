/*
 * Passes the joint's enable, disable, destroy and change events to the physics world and holds no
 * joint logic of its own. Each handler looks the world up afresh through the engine and does
 * nothing when there is none.
 */
#include "platform/physics/CharacterJoint.h"

#include "platform/physics/BulletWorld.h"

namespace sk {

SK_REGISTER_COMPONENT(CharacterJoint)

void CharacterJoint::describe(Fields<CharacterJoint>& f) {
  // rec_ and broken_ are left out because both are private run-time state, not settings of the
  // joint.
  f.field("connectedBody", &CharacterJoint::connectedBody)
      .field("anchor", &CharacterJoint::anchor)
      .field("axis", &CharacterJoint::axis)
      .field("swingAxis", &CharacterJoint::swingAxis)
      .field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
      .field("highTwistLimit", &CharacterJoint::highTwistLimit)
      .field("swing1Limit", &CharacterJoint::swing1Limit)
      .field("swing2Limit", &CharacterJoint::swing2Limit)
      .field("enableCollision", &CharacterJoint::enableCollision)
      .field("breakForce", &CharacterJoint::breakForce);
}

void CharacterJoint::onEnable() {
  if (auto* w = worldOf(engine())) w->jointEnabled(*this);
}
void CharacterJoint::onDisable() {
  if (auto* w = worldOf(engine())) w->jointDisabled(*this);
}
void CharacterJoint::onDestroy() {
  if (auto* w = worldOf(engine())) w->jointDestroyed(*this);
}
void CharacterJoint::jointChanged() {
  if (auto* w = worldOf(engine())) w->jointChanged(*this);
}

}  // namespace sk
