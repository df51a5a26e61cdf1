/*
 * Drives one car back and forth along x and stops driving it for good at the first hit. Each frame
 * the update looks along the driving direction, then turns the car at either limit or moves it on.
 * The collision handler and the update share `choco`: once it is set, turning and driving end, and
 * nothing here clears it.
 */
#include "world/IACarTransversal.h"

#include <cmath>

#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Contact.h"
#include "world/WorldReport.h"

namespace sk {

SK_REGISTER_COMPONENT(IACarTransversal)

void IACarTransversal::awake() {
  _forward = false;
  hits_.reserve(8);
  ++worldreport::counters(engine()).crossingCars;
}

bool IACarTransversal::obstacleAhead() {
  float L = 4.f;
  if (auto* b = gameObject().getComponent<BoxCollider>()) L = b->size.z;
  Vec3 p = transform().position();
  Physics::raycastAll(Ray{{p.x, 0.5f, p.z}, {_forward ? 1.f : -1.f, 0, 0}}, hits_, L + 18.f, kAllLayers,
                      QueryTriggerInteraction::Ignore);
  // The car's own object can be among the hits, so it is skipped; otherwise the car could wait for
  // itself.
  for (const RaycastHit& h : hits_) {
    GameObject* o = h.transform() ? &h.transform()->gameObject() : h.gameObject();
    if (!o || o == &gameObject()) continue;
    if (o->tag == tags::kIACar || o->tag == tags::kPlayerCar) return true;
  }
  return false;
}

void IACarTransversal::update() {
  float dt = engine().time().deltaTime;
  Transform& t = transform();
  if (obstacleAhead()) t.translate(Vec3::forward() * (-10.f * dt), false);
  if (choco) return;
  // The 5 units back inside the limit keep the turn from repeating next frame: x = -40.2 becomes
  // -35.2.
  if (t.position().x < -40.f) {
    _forward = true;
    t.rotate({0, 180, 0}, true);
    t.setLocalPosition(t.localPosition() + Vec3{5, 0, -4.5f});
  }
  if (t.position().x > 60.f) {
    _forward = false;
    t.rotate({0, 180, 0}, true);
    t.setLocalPosition(t.localPosition() + Vec3{-5, 0, 4.5f});
  } else {
    t.translate(Vec3::forward() * (15.f * dt), false);
  }
}

void IACarTransversal::onCollisionEnter(const Collision& c) {
  if (choco) return;
  GameObject* o = otherObject(c);
  if (!o) return;
  bool bike = o->tag == tags::kPlayerCar;
  if (!bike && o->tag != tags::kIACar) return;
  choco = true;
  Rigidbody* rb = gameObject().getComponent<Rigidbody>();
  // An existing body keeps its mass; only one added here gets 50.
  if (!rb) {
    rb = gameObject().addComponent<Rigidbody>();
    rb->mass = 50;
  }
  if (bike) {
    // With the bike at z speed 20 the car leaves at (0, 40, 40).
    float vz = c.rigidbody ? c.rigidbody->velocity().z : 0.f;
    rb->setVelocity(Vec3{0, 1, 1} * (vz * 2.f));
  }
}

}  // namespace sk
