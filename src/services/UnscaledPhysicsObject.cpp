/*
 * Moves a body on unscaled time and finds its contacts with other bodies. start() registers it
 * with the controller, whose Step() calls CheckCollision() and later hands each contact back
 * through the Send methods, which pass it to the receivers on the same object. Only a body with a
 * sphere (3D) or circle (2D) collider looks for contacts; one with another shape can still be
 * found by others. SetCollisionDisabled() and onDestroy() take the body off the controller's list.
 */
#include "services/UnscaledPhysicsObject.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/ShapeQueries.h"
#include "platform/physics/SphereCollider.h"
#include "services/UnscaledPhysicsController.h"

namespace sk {

SK_REGISTER_COMPONENT(UnscaledPhysicsObject)

void UnscaledPhysicsObject::describe(Fields<UnscaledPhysicsObject>& f) {
  f.field("is3D", &UnscaledPhysicsObject::is3D).message("SetCollisionDisabled", &UnscaledPhysicsObject::SetCollisionDisabled);
}

void UnscaledPhysicsObject::awake() {
  isKinematic = false;
  velocity = acceleration = {};
  drag = 0;
}

void UnscaledPhysicsObject::start() {
  // A velocity set between awake() and start() is lost here, while acceleration and drag set in
  // that time survive.
  velocity = {};
  // Without a controller at this moment the body stays unregistered until
  // SetCollisionDisabled(false) is called with one present.
  if (auto* c = UnscaledPhysicsController::instance()) c->AddPhysicsObject(this);
}

void UnscaledPhysicsObject::update() {
  float dt = engine().time().unscaledDeltaTime;
  velocity += acceleration * dt;
  // Drag acts on the velocity already accelerated, and the move uses the result: velocity 10, no
  // acceleration, drag 0.5 and a frame of 0.1 give velocity 9.5 and a move of 0.95. isKinematic is
  // not consulted, so a body with collisions disabled still moves.
  velocity += (-velocity * drag) * dt;
  transform().setPosition(transform().position() + velocity * dt);
}

void UnscaledPhysicsObject::onDestroy() {
  if (auto* c = UnscaledPhysicsController::instance()) c->RemovePhysicsObject(this);
}

void UnscaledPhysicsObject::SetCollisionDisabled(bool value) {
  if (auto* c = UnscaledPhysicsController::instance()) {
    // A body being destroyed is removed whatever the value, so a late call to enable collisions
    // cannot register it again.
    if (value || gameObject().destroying()) c->RemovePhysicsObject(this);
    else c->AddPhysicsObject(this);
  }
  isKinematic = value;
}

Collider* UnscaledPhysicsObject::collider3D() const { return gameObject().getComponent<Collider>(); }
Collider2D* UnscaledPhysicsObject::collider2D() const { return gameObject().getComponent<Collider2D>(); }

std::vector<UnscaledCollisionRef> UnscaledPhysicsObject::CheckCollision(const std::vector<UnscaledPhysicsObject*>& all) {
  return is3D ? CheckCollision3D(all) : CheckCollision2D(all);
}

UnscaledCollisionRef UnscaledPhysicsObject::make(Vec3 point, Vec3 normal, UnscaledPhysicsObject& other) {
  auto c = std::make_shared<UnscaledCollision>();
  c->point = point;
  c->normal = normal;
  c->otherObject = &other;
  c->thisObject = this;
  // With this body at 3 along x and the other at -2, the result is -5: the other approaches from
  // the positive side.
  c->relativeVelocity = other.velocity - velocity;
  c->initialCollitionTime = engine().time().unscaledTime;
  c->engine = &engine();
  return c;
}

std::vector<UnscaledCollisionRef> UnscaledPhysicsObject::CheckCollision3D(const std::vector<UnscaledPhysicsObject*>& all) {
  std::vector<UnscaledCollisionRef> out;
  auto* self = dynamic_cast<SphereCollider*>(collider3D());
  // A kinematic body finds nothing itself, though others can still find it while it is registered.
  if (!self || isKinematic) return out;
  Vec3 s = transform().lossyScale();
  Vec3 c = transform().transformPoint(self->center);
  // The x scale alone sizes the radius.
  float R = self->radius * s.x;
  Bounds mine = self->bounds();
  Vec3 pos = transform().position();
  for (UnscaledPhysicsObject* b : all) {
    Collider* other = b ? b->collider3D() : nullptr;
    if (!other || other == self || !intersects(other->bounds(), mine)) continue;
    auto* p = other->gameObject().getComponent<UnscaledPhysicsObject>();
    if (!p) continue;
    auto rayTest = [&](Vec3 d) {
      RaycastHit hit;
      // The ray runs along the sphere's whole diameter towards the other body. With R 1, centre at
      // 0 and another sphere of radius 1 centred at x 1.5, it goes from -1 to 1 and hits at 0.5.
      Ray ray{c - d * R, d};
      if (shapes::raycast(*other, ray, 2 * R, hit)) out.push_back(make(hit.point, hit.normal, *p));
    };
    if (other->kind() == Collider::Kind::Sphere) {
      Vec3 d = (b->transform().position() - pos).normalized();
      // Two spheres at the same position give no direction to cast along, so no contact is made.
      if (d == Vec3{}) continue;
      rayTest(d);
    } else if (other->kind() == Collider::Kind::Box) {
      Vec3 q = closestPoint(other->bounds(), c);
      Vec3 d = (q - c).normalized();
      // A zero direction means the centre lies inside the box's bounds, where the closest point is
      // the centre itself. The contact is made there without a ray, its normal running from the
      // box's position to that point at whatever length results.
      if (d == Vec3{}) out.push_back(make(q, q - b->transform().position(), *p));
      else rayTest(d);
    }
  }
  return out;
}

std::vector<UnscaledCollisionRef> UnscaledPhysicsObject::CheckCollision2D(const std::vector<UnscaledPhysicsObject*>& all) {
  std::vector<UnscaledCollisionRef> out;
  auto* self = dynamic_cast<CircleCollider2D*>(collider2D());
  if (!self || isKinematic) return out;
  Vec2 c = self->worldCenter();
  float R = self->radius * transform().lossyScale().x, L = 2 * R;
  Bounds mine = self->bounds();
  Vec3 pos = transform().position();
  std::vector<RaycastHit2D> hits;
  auto flat = [](Vec2 v) { return Vec3{v.x, v.y, 0}; };
  for (UnscaledPhysicsObject* b : all) {
    Collider2D* other = b ? b->collider2D() : nullptr;
    if (!other || other == self) continue;
    Bounds theirs = other->bounds();
    // Besides overlapping bounds, a body whose own position lies within the other's bounds also
    // goes on to the exact test.
    if (!intersects(theirs, mine) && !contains(theirs, pos)) continue;
    auto* p = other->gameObject().getComponent<UnscaledPhysicsObject>();
    if (!p) continue;
    // The layer number becomes a one-bit mask: layer 5 gives 32.
    const int layer = 1 << other->gameObject().layer;
    // The first hit on the other body's collider of a cast over its layer, if any.
    auto cast = [&](Vec2 from, Vec2 dir, RaycastHit2D& found) {
      Physics2D::raycastAll(engine(), from, dir, L, layer, hits);
      // Other bodies on the same layer may be hit first, so the list is searched for the collider
      // in question instead of taking its first entry.
      for (auto& h : hits)
        if (h.collider == other) {
          found = h;
          return true;
        }
      return false;
    };
    Vec3 forward = b->transform().forward();
    if (other->kind() == Collider2D::Kind::Circle) {
      Vec3 d3 = (b->transform().position() - pos);
      Vec2 d{d3.x, d3.y};
      float len = d.length();
      // Bodies level in x and y have no flat direction; they count as touching at this body's
      // position, with the other's forward axis as normal. The check also prevents a division by
      // zero below.
      if (len < 1e-6f) {
        out.push_back(make(pos, forward, *p));
        continue;
      }
      d = d * (1 / len);
      RaycastHit2D h;
      if (cast(c - d * R, d, h)) out.push_back(make(flat(h.point), flat(h.normal), *p));
    } else if (other->kind() == Collider2D::Kind::Box) {
      // All four casts start at the circle's left end and are 2R long. With centre (0, 0) and R 1
      // they run from (-1, 0) to (1, 0), (-1, -2), (-3, 0) and (-1, 2) in turn, and the first that
      // hits the box supplies the contact.
      Vec2 o = c - Vec2{R, 0};
      bool hitAny = false;
      for (Vec2 dir : {Vec2{1, 0}, Vec2{0, -1}, Vec2{-1, 0}, Vec2{0, 1}}) {
        RaycastHit2D h;
        if (cast(o, dir, h)) {
          out.push_back(make(flat(h.point), flat(h.normal), *p));
          hitAny = true;
          break;
        }
      }
      // The bounds test has already passed, so a box missed by all four casts still counts as
      // touched, at this body's position.
      if (!hitAny) out.push_back(make(pos, forward, *p));
    } else {
      // Other collider shapes get no exact test: passing the bounds test is enough.
      out.push_back(make(pos, forward, *p));
    }
  }
  return out;
}

template <class F>
void UnscaledPhysicsObject::deliver(F f) {
  std::vector<Component*> comps;
  for (auto& c : gameObject().components()) comps.push_back(c.get());
  // Handles are taken before the first call because a handler may add or destroy components; those
  // destroyed meanwhile are skipped, and those added do not hear this message.
  std::vector<Handle<Component>> alive(comps.begin(), comps.end());
  for (auto& h : alive)
    if (auto* r = dynamic_cast<UnscaledCollisionReceiver*>(h.get())) f(*r);
}

void UnscaledPhysicsObject::SendUnscaledCollisionEnter(const UnscaledCollision& c) {
  deliver([&](UnscaledCollisionReceiver& r) { r.OnUnscaledCollisionEnter(c); });
}
void UnscaledPhysicsObject::SendUnscaledCollisionStay(const UnscaledCollision& c) {
  deliver([&](UnscaledCollisionReceiver& r) { r.OnUnscaledCollisionStay(c); });
}
void UnscaledPhysicsObject::SendUnscaledCollisionExit(const UnscaledCollision& c) {
  deliver([&](UnscaledCollisionReceiver& r) { r.OnUnscaledCollisionExit(c); });
}

}  // namespace sk
