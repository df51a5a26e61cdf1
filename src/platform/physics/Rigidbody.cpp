/*
 * Keeps a rigid body's settings and velocities, along with the pushes and requests made on it.
 * Forces and torques add up in accumulators, and velocity setters, kinematic moves, wake and sleep
 * calls raise flags; none of these methods moves the body by them. Enabling, disabling and
 * destroying are reported to the engine's BulletWorld when there is one. Positions and rotations
 * are read from and written to the transform directly.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/BulletWorld.h"

namespace sk {

SK_REGISTER_COMPONENT(Rigidbody)

std::string FieldCodec<RigidbodyInterpolation, void>::read(const json& j, RigidbodyInterpolation& v, LoadContext&,
                                                           Component&) {
  // A plain true or false works as on or off. An empty returned string means success; any other
  // text is the error.
  if (j.is_boolean()) {
    v = j.get<bool>() ? RigidbodyInterpolation::Interpolate : RigidbodyInterpolation::None;
    return {};
  }
  // The range is checked before the cast, so no value outside the enum gets in. A number written
  // as 1.0 is not an integer to the JSON library and is refused.
  if (j.is_number_integer() && j.get<int64_t>() >= 0 && j.get<int64_t>() <= 2) {
    v = RigidbodyInterpolation(j.get<int64_t>());
    return {};
  }
  if (j.is_string()) {
    auto s = j.get<std::string>();
    if (s == "none") v = RigidbodyInterpolation::None;
    else if (s == "interpolate") v = RigidbodyInterpolation::Interpolate;
    else if (s == "extrapolate") v = RigidbodyInterpolation::Extrapolate;
    else return "expects 0 (none), 1 (interpolate) or 2 (extrapolate)";
    return {};
  }
  return "expects 0 (none), 1 (interpolate) or 2 (extrapolate)";
}

void Rigidbody::describe(Fields<Rigidbody>& f) {
  f.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("centerOfMass", &Rigidbody::centerOfMass)
      .field("freezePosition", &Rigidbody::freezePosition)
      .field("freezeRotation", &Rigidbody::freezeRotation)
      .field("interpolate", &Rigidbody::interpolate)
      .field("sleepingAllowed", &Rigidbody::sleepingAllowed)
      .field("detectCollisions", &Rigidbody::detectCollisions)
      .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
}

void Rigidbody::onEnable() {
  if (auto* w = worldOf(engine())) w->bodyEnabled(*this);
}
void Rigidbody::onDisable() {
  if (auto* w = worldOf(engine())) w->bodyDisabled(*this);
}
void Rigidbody::onDestroy() {
  if (auto* w = worldOf(engine())) w->bodyDestroyed(*this);
}

void Rigidbody::setVelocity(Vec3 v) {
  velocity_ = v;
  velocityDirty_ = true;
}
void Rigidbody::setAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  angularDirty_ = true;
}

Vec3 Rigidbody::worldCenterOfMass() const { return transform().transformPoint(centerOfMass); }
Vec3 Rigidbody::getPointVelocity(Vec3 p) const {
  // Adds the turning part, angular velocity cross offset from the centre of mass: spinning at
  // (0,0,2), a point 3 along x gains (0,6,0).
  return velocity_ + cross(angularVelocity_, p - worldCenterOfMass());
}

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }
void Rigidbody::setPosition(Vec3 p) { transform().setPosition(p); }
void Rigidbody::setRotation(Quat q) { transform().setRotation(q); }

void Rigidbody::movePosition(Vec3 p) {
  // A body that is not kinematic jumps at once. A kinematic one only stores the target, and a
  // later call replaces a target still waiting.
  if (!isKinematic) {
    transform().setPosition(p);
    return;
  }
  movePos_ = p;
  hasMovePos_ = true;
}
void Rigidbody::moveRotation(Quat q) {
  if (!isKinematic) {
    transform().setRotation(q);
    return;
  }
  moveRot_ = q.normalized();
  hasMoveRot_ = true;
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
  // The floor keeps the Impulse division away from zero and negative masses.
  float m = mass > 1e-6f ? mass : 1e-6f;
  // The first two modes add to a force, the last two to a velocity change. With mass 2 and a push
  // of 10, Force adds 10, Acceleration 20, Impulse 5 and VelocityChange 10.
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: force_ += f * m; break;
    case ForceMode::Impulse: dv_ += f / m; break;
    case ForceMode::VelocityChange: dv_ += f; break;
  }
}
// Only the rotation is applied, so the object's scale does not change the strength.
void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) { addForce(transform().rotation() * f, mode); }

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    // Mass-independent modes act on the angular velocity directly (per step or at once).
    case ForceMode::Acceleration: dwPerSecond_ += t; break;
    // Kept apart from dw_, because turning an angular impulse into a change of spin takes the
    // body's inertia, which is not used here.
    case ForceMode::Impulse: angularImpulse_ += t; break;
    case ForceMode::VelocityChange: dw_ += t; break;
  }
}
void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) { addTorque(transform().rotation() * t, mode); }

void Rigidbody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
  float m = mass > 1e-6f ? mass : 1e-6f;
  // The mass-independent modes scale by the mass so force and torque stay consistent.
  Vec3 r = p - worldCenterOfMass();
  switch (mode) {
    // A force aimed along r, straight through the centre of mass, has a zero cross product and
    // adds no torque.
    case ForceMode::Force: force_ += f; torque_ += cross(r, f); break;
    case ForceMode::Acceleration: force_ += f * m; torque_ += cross(r, f * m); break;
    case ForceMode::Impulse: dv_ += f / m; angularImpulse_ += cross(r, f); break;
    // With mass 2, r (1,0,0) and f (0,3,0), the velocity changes by (0,3,0) and the angular
    // impulse by (0,0,6).
    case ForceMode::VelocityChange: dv_ += f; angularImpulse_ += cross(r, f * m); break;
  }
}

bool Rigidbody::isSleeping() const {
  auto* w = worldOf(engine());
  // Without a world a body counts as awake.
  return w && w->isSleeping(*this);
}
void Rigidbody::wakeUp() {
  // Wake and sleep requests cancel each other, so the last call wins.
  wakeRequest_ = true;
  sleepRequest_ = false;
}
void Rigidbody::sleep() {
  sleepRequest_ = true;
  wakeRequest_ = false;
}

}  // namespace sk
