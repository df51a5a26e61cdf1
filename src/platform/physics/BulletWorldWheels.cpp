// Wheels: a ray down from each wheel's mount, a spring and damper holding the body up, and a
// tyre that turns motor torque into a push along the wheel's heading, brakes, and grips
// sideways within what the load on the wheel allows.
#include <algorithm>

#include "platform/physics/BulletWorld.h"

namespace sk {

namespace {

constexpr float kTwoPi = 6.2831853f;

Vec3 along(Vec3 d, Vec3 n) {
  Vec3 p = d - n * dot(d, n);
  return p.sqrLength() > 1e-8f ? p.normalized() : d;
}

}  // namespace

void BulletWorld::updateWheels(float dt) {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (!b.active || !b.body || !b.inWorld || b.wheels.empty()) continue;
    for (ColliderRec* w : b.wheels)
      if (w->active && w->wheel) updateWheel(b, *w, dt);
  }
}

void BulletWorld::updateWheel(BodyRec& b, ColliderRec& r, float dt) {
  WheelCollider& w = *r.wheel;
  btRigidBody& body = *b.body;
  WorldPose wp = worldPose(w.transform());
  float sy = std::fabs(wp.scale.y) > 1e-6f ? std::fabs(wp.scale.y) : 1.f;
  float radius = std::max(1e-3f, w.radius * sy);
  float travel = std::max(0.f, w.suspensionDistance * sy);
  Vec3 up = wp.rotation * Vec3::up();
  Vec3 mount = wp.position + wp.rotation * scale(wp.scale, w.center);
  Quat heading = wp.rotation * Quat::angleAxis(w.steerAngle, Vec3::up());
  Vec3 fwd = heading * Vec3::forward();
  Vec3 side = heading * Vec3::right();

  int wheels = 0;
  for (ColliderRec* o : b.wheels) wheels += o->active;
  float m = b.kinematic ? 0.f : std::max(b.rb->mass, 1e-4f) / float(std::max(wheels, 1));
  w.sprungMass_ = m;
  float inertia = std::max(0.5f * w.mass * radius * radius, 1e-3f);

  QueryFilter f;
  int layer = r.layer();
  f.layerMask = layer >= 0 && layer < kLayerCount ? int(settings_.collides[size_t(layer)]) : kAllLayers;
  f.triggers = false;
  f.exclude = &b;
  RaycastHit hit;
  float omega = w.rpm_ * kTwoPi / 60.f;
  if (!rayClosest(mount, -up, travel + radius, f, hit)) {
    // In the air the wheel spins up under the motor and down under the brake.
    omega += w.motorTorque / inertia * dt;
    float stop = w.brakeTorque / inertia * dt;
    omega = omega > 0 ? std::max(0.f, omega - stop) : std::min(0.f, omega + stop);
    w.grounded_ = false;
    w.compression_ = 0;
    w.hit_ = WheelHit{};
    w.rpm_ = omega * 60.f / kTwoPi;
    w.spin_ = std::fmod(w.spin_ + omega * dt, kTwoPi);
    return;
  }

  float extension = std::clamp(hit.distance - radius, 0.f, travel);
  float compression = travel - extension;
  Vec3 n = hit.normal;
  Vec3 p = hit.point;
  btVector3 rel = bt(p) - body.getCenterOfMassPosition();
  Vec3 v = sk3(body.getVelocityInLocalPoint(rel));
  if (hit.rigidbody) v = v - hit.rigidbody->getPointVelocity(p);
  float closing = -dot(v, up);  // positive while the spring is pushed in

  // How heavy the body feels at the contact along a direction: a push below the centre of
  // mass also turns the body, so it gives way more easily than its mass says. Each wheel
  // takes its share; forces meant to cancel a speed within one step use this, or they
  // overshoot and rock the body.
  auto pointMass = [&](Vec3 d) {
    if (m <= 0) return 0.f;
    btVector3 rd = rel.cross(bt(d));
    float inv = float(body.getInvMass() + (body.getInvInertiaTensorWorld() * rd).dot(rd));
    return inv > 0 ? 1.f / inv / float(std::max(wheels, 1)) : m;
  };
  float mUp = pointMass(up);

  // The spring carries this wheel's share of the weight at the target position. A stiff
  // spring or damper on a light body would overshoot within one step: both are taken
  // implicitly (as if the step already moved the body), which keeps the designer's figures
  // on heavy bodies and stays stable on light ones.
  float gLoad = gravity_.length() * std::max(0.f, -dot(up, gravity_.sqrLength() > 0 ? gravity_.normalized() : Vec3{}));
  float k = 0, c = 0;
  if (mUp > 0) {
    float cdt = (w.damper + w.spring * dt) * dt / mUp;
    k = w.spring / (1 + cdt);
    c = w.damper / (1 + cdt);
  }
  float load = m * gLoad + k * (compression - w.targetPosition * travel) + c * closing;
  // Bottomed out: the stop takes whatever is still pushing in.
  if (hit.distance < radius && closing > 0) load += mUp * closing / dt;
  load = std::max(0.f, load);

  Vec3 fwdG = along(fwd, n);
  Vec3 sideG = along(side, n);
  float vF = dot(v, fwdG);
  float vS = dot(v, sideG);
  float drive = w.motorTorque / radius;
  float brake = std::min(w.brakeTorque / radius, 0.8f * pointMass(fwdG) * std::fabs(vF) / dt);
  float fx = drive - (vF > 0 ? brake : vF < 0 ? -brake : 0.f);
  float fy = -0.8f * vS * pointMass(sideG) / dt;
  float gripX = load * std::max(0.f, w.forwardStiffness);
  float gripY = load * std::max(0.f, w.sidewaysStiffness);
  float slipX = 0;
  if (std::fabs(fx) > gripX) {
    slipX = (std::fabs(fx) - gripX) * (fx > 0 ? 1.f : -1.f);
    fx = fx > 0 ? gripX : -gripX;
  }
  fy = std::clamp(fy, -gripY, gripY);
  // One tyre cannot give its full grip both ways at once.
  if (gripX > 0 && gripY > 0) {
    float e = (fx / gripX) * (fx / gripX) + (fy / gripY) * (fy / gripY);
    if (e > 1) {
      float s = 1.f / std::sqrt(e);
      fx *= s;
      fy *= s;
    }
  }
  if (m > 0) {
    // The road pushes back along its normal; what the tilted spring would add sideways is
    // the tyre's business.
    body.applyForce(bt(n * load + fwdG * fx + sideG * fy), rel);
    body.activate(true);
  }

  // A gripping wheel rolls at the ground speed; a spinning one faster by the torque it could
  // not pass on.
  omega = vF / radius + slipX * radius / inertia * dt;
  w.grounded_ = true;
  w.compression_ = compression;
  w.hit_.point = p;
  w.hit_.normal = n;
  w.hit_.forwardDir = fwdG;
  w.hit_.sidewaysDir = sideG;
  w.hit_.force = load;
  w.hit_.forwardSlip = omega * radius - vF;
  w.hit_.sidewaysSlip = vS;
  w.hit_.collider = hit.collider;
  w.rpm_ = omega * 60.f / kTwoPi;
  w.spin_ = std::fmod(w.spin_ + omega * dt, kTwoPi);
}

}  // namespace sk
