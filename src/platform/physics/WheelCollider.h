// A wheel on a spring and damper, cast as a ray along the body's down axis from `center`
// (in the object's space). It belongs to the nearest Rigidbody above it, pushes that body up
// while the ray finds ground within suspensionDistance + radius, drives it along the wheel's
// heading with motorTorque / radius, slows it with brakeTorque, and grips sideways.
//
// Designer fields: radius, suspensionDistance, center, mass, spring, damper (suspension, in
// newtons per unit and newton seconds per unit), targetPosition (rest point of the spring,
// 0 = fully out, 1 = fully in), forwardStiffness, sidewaysStiffness (tyre grip factors, 1 is
// a good road tyre). Code sets motorTorque, brakeTorque (newton metres) and steerAngle (degrees,
// positive turns +z towards +x).
#pragma once
#include "platform/physics/Collider.h"

namespace sk {

struct WheelHit {
  Vec3 point;
  Vec3 normal;
  Vec3 forwardDir;
  Vec3 sidewaysDir;
  float force = 0;         // suspension force, newtons
  float forwardSlip = 0;   // difference of tyre and ground speed along forwardDir, units/s
  float sidewaysSlip = 0;  // ground speed across the tyre, units/s
  Collider* collider = nullptr;
};

class WheelCollider : public Collider {
  SK_COMPONENT(WheelCollider)
 public:
  float radius = 0.35f;
  float suspensionDistance = 0.2f;
  Vec3 center;
  float mass = 20;
  float spring = 35000;
  float damper = 4500;
  float targetPosition = 0.5f;
  float forwardStiffness = 1;
  float sidewaysStiffness = 1;

  float motorTorque = 0;
  float brakeTorque = 0;
  float steerAngle = 0;

  static void describe(Fields<WheelCollider>& f);
  Kind kind() const override { return Kind::Wheel; }

  // Revolutions per minute of the wheel (positive rolling towards its forward direction).
  float rpm() const { return rpm_; }
  bool isGrounded() const { return grounded_; }
  // The contact of the last step; false while in the air.
  bool getGroundHit(WheelHit& hit) const;
  // Where the wheel's centre is, and how it is turned (steer and spin), for wheel visuals.
  void getWorldPose(Vec3& position, Quat& rotation) const;
  // How far the spring is pushed in, 0 (fully out) to suspensionDistance.
  float compression() const { return compression_; }
  // The body mass this wheel carries at rest (share of the body's mass).
  float sprungMass() const { return sprungMass_; }

 private:
  friend class BulletWorld;
  WheelHit hit_;
  float rpm_ = 0;
  float spin_ = 0;  // radians, for the visual pose
  float compression_ = 0;
  float sprungMass_ = 0;
  bool grounded_ = false;
};

}  // namespace sk
