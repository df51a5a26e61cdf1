/*
 * Binds the wheel's tuning fields and turns its stored contact, compression and spin into answers
 * for callers. Both getters only read that state; no ray is cast here.
 */
#include "platform/physics/WheelCollider.h"

namespace sk {

SK_REGISTER_COMPONENT(WheelCollider)

void WheelCollider::describe(Fields<WheelCollider>& f) {
  f.field("radius", &WheelCollider::radius)
      .field("suspensionDistance", &WheelCollider::suspensionDistance)
      .field("center", &WheelCollider::center)
      .field("mass", &WheelCollider::mass)
      .field("spring", &WheelCollider::spring)
      .field("damper", &WheelCollider::damper)
      .field("targetPosition", &WheelCollider::targetPosition)
      .field("forwardStiffness", &WheelCollider::forwardStiffness)
      .field("sidewaysStiffness", &WheelCollider::sidewaysStiffness)
      .field("motorTorque", &WheelCollider::motorTorque)
      .field("brakeTorque", &WheelCollider::brakeTorque)
      .field("steerAngle", &WheelCollider::steerAngle);
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
  // In the air hit is left untouched, so callers must check the result before reading it.
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  Vec3 up = t.up();
  float s = std::fabs(t.lossyScale().y);
  // The wheel hangs below its mount by the spring's current extension.
  float extension = suspensionDistance - compression_;
  // With suspensionDistance 0.2, compression 0.05 and a vertical scale of 2, the wheel's centre
  // sits 0.3 below its mount.
  position = t.transformPoint(center) - up * (extension * s);
  // The rightmost turn applies first: spin about the axle, then steering, then the object's own
  // rotation.
  rotation = t.rotation() * Quat::angleAxis(steerAngle, Vec3::up()) *
             Quat::angleAxis(spin_ * kRad2Deg, Vec3::right());
}

}  // namespace sk
