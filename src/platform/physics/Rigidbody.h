// A simulated body. The colliders on its object and on children without a body of their own
// form one compound shape. Dynamic bodies are moved by the simulation and written back to the
// transform after each step; kinematic bodies follow their transform (teleport) or
// movePosition/moveRotation (moved with a velocity, so they push what they touch).
//
// Designer fields: mass, drag, angularDrag, useGravity, isKinematic, centerOfMass (in the
// object's space; (0,0,0) is the object's origin), freezePosition and freezeRotation (Vec3 of
// 0/1 per world axis), interpolate (0 none, 1 interpolate, 2 extrapolate; also true/false;
// read from content but not yet applied: poses change at the physics steps only).
// The fields may be changed by code at any time; the next physics step applies them.
#pragma once
#include <cstdint>

#include "platform/Fields.h"

namespace sk {

class BulletWorld;
struct BodyRec;

enum class ForceMode {
  Force = 0,           // newtons, over the step: changes velocity by f / mass * dt
  Impulse = 1,         // newton seconds: changes velocity by f / mass
  VelocityChange = 2,  // changes velocity by f, whatever the mass
  Acceleration = 5,    // changes velocity by f * dt, whatever the mass
};

enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

template <>
struct FieldCodec<RigidbodyInterpolation, void> {
  static std::string read(const json& j, RigidbodyInterpolation& v, LoadContext&, Component&);
};

class Rigidbody : public Component {
  SK_COMPONENT(Rigidbody)
 public:
  float mass = 1;
  float drag = 0;            // linear damping per second
  float angularDrag = 0.05f; // angular damping per second
  bool useGravity = true;
  bool isKinematic = false;
  Vec3 centerOfMass;
  Vec3 freezePosition;
  Vec3 freezeRotation;
  RigidbodyInterpolation interpolate = RigidbodyInterpolation::None;
  // Bodies never fall asleep when false (benchmarks, bodies driven only by code).
  bool sleepingAllowed = true;
  // Off: the body collides with nothing (its triggers still report).
  bool detectCollisions = true;
  // Highest angular speed, radians per second.
  float maxAngularVelocity = 7.f;

  static void describe(Fields<Rigidbody>& f);

  // Velocity of the centre of mass, world units per second; angular velocity in radians per
  // second about world axes. Setting them takes effect at once for reads and at the next step
  // for the simulation.
  Vec3 velocity() const { return velocity_; }
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const { return angularVelocity_; }
  void setAngularVelocity(Vec3 w);
  // Velocity of a world point moving with the body.
  Vec3 getPointVelocity(Vec3 worldPoint) const;
  Vec3 worldCenterOfMass() const;

  // The body's pose is its object's transform.
  Vec3 position() const;
  Quat rotation() const;
  // Teleports (no velocity is implied).
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  // Kinematic bodies: reach this pose by the end of the next step, moving through the space
  // between (a dynamic body is teleported instead).
  void movePosition(Vec3 p);
  void moveRotation(Quat q);

  // Forces, applied at the next step and then cleared.
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);

  bool isSleeping() const;
  void wakeUp();
  void sleep();

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class BulletWorld;
  Vec3 velocity_;
  Vec3 angularVelocity_;
  // Accumulated until the next step: velocity changes (already divided by mass), forces and
  // torques (in newtons, over the step).
  Vec3 force_, torque_, dv_, dw_, dwPerSecond_, angularImpulse_;
  Vec3 movePos_;
  Quat moveRot_;
  bool velocityDirty_ = false, angularDirty_ = false;
  bool hasMovePos_ = false, hasMoveRot_ = false;
  bool sleepRequest_ = false, wakeRequest_ = false;
  BodyRec* rec_ = nullptr;  // owned by the world
};

}  // namespace sk
