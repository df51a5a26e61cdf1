/*
 * Connects a 3D collider to the physics world, and works out by itself which body the collider
 * moves with and what world-space box encloses it. Lifecycle events, shape changes and
 * single-collider rays go to the world and have no effect without one. Body and box are computed
 * from the current transforms and fields on every call, so neither is cached.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/BulletWorld.h"
#include "platform/render/MeshRenderer.h"

namespace sk {

Collider::Collider() : serial_(nextPhysicsSerial()) {}

void Collider::onEnable() {
  if (auto* w = worldOf(engine())) w->colliderEnabled(*this);
}
void Collider::onDisable() {
  if (auto* w = worldOf(engine())) w->colliderDisabled(*this);
}
void Collider::onDestroy() {
  if (auto* w = worldOf(engine())) w->colliderDestroyed(*this);
}
void Collider::shapeChanged() {
  if (auto* w = worldOf(engine())) w->colliderShapeChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // A disabled body does not end the walk: with a disabled Rigidbody on the object and an enabled
  // one on its parent, the parent's is returned.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().getComponent<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

bool Collider::raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  auto* w = worldOf(engine());
  return w && w->colliderRaycast(*this, ray, maxDistance, hit);
}

namespace {
void addBox(Bounds& b, const Transform& t, Vec3 center, Vec3 half) {
  b.encapsulate(boxBounds(center, half, [&t](Vec3 p) { return t.transformPoint(p); }));
}
float maxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
}  // namespace

Bounds Collider::bounds() const {
  Bounds b;
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  switch (kind()) {
    case Kind::Box: {
      auto& c = static_cast<const BoxCollider&>(*this);
      addBox(b, t, c.center, c.size * 0.5f);
      break;
    }
    case Kind::Sphere: {
      auto& c = static_cast<const SphereCollider&>(*this);
      Vec3 p = t.transformPoint(c.center);
      // A sphere stays round under uneven scale, so the largest axis wins: radius 0.5 at scale (1,
      // -3, 2) gives 1.5.
      float r = c.radius * maxAbs(s);
      b.encapsulate(p - Vec3{r, r, r});
      b.encapsulate(p + Vec3{r, r, r});
      break;
    }
    case Kind::Capsule: {
      auto& c = static_cast<const CapsuleCollider&>(*this);
      int axis = std::clamp(c.direction, 0, 2);
      Vec3 along;
      along[axis] = 1;
      float other = 0;
      for (int i = 0; i < 3; ++i)
        if (i != axis) other = std::max(other, std::fabs(s[i]));
      float r = c.radius * other;
      // Height includes the caps, so the radius comes off each half: height 2 and radius 0.5 at
      // scale 1 leave 0.5. A capsule shorter than its two caps gives 0 and is boxed as a sphere.
      float halfLine = std::max(0.f, c.height * 0.5f * std::fabs(s[axis]) - r);
      Vec3 p = t.transformPoint(c.center);
      // Rotation only, since halfLine is already scaled.
      Vec3 d = t.rotation() * along * halfLine;
      for (Vec3 e : {p + d, p - d}) {
        b.encapsulate(e - Vec3{r, r, r});
        b.encapsulate(e + Vec3{r, r, r});
      }
      break;
    }
    case Kind::Mesh: {
      auto* mr = gameObject().getComponent<MeshRenderer>();
      const Mesh* m = mr ? mr->localMesh() : nullptr;
      if (m && !m->bounds().empty) addBox(b, t, m->bounds().center(), m->bounds().extents());
      else b.encapsulate(t.position());
      break;
    }
    case Kind::Wheel: {
      auto& c = static_cast<const WheelCollider&>(*this);
      Vec3 p = t.transformPoint(c.center);
      float r = c.radius * std::fabs(s.y);
      b.encapsulate(p - Vec3{r, r, r});
      b.encapsulate(p + Vec3{r, r, r});
      break;
    }
  }
  return b;
}

}  // namespace sk
