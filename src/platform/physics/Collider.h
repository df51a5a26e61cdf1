// Base of every collider. A collider belongs to the nearest enabled Rigidbody on its object or
// above it; without one it is static. Triggers report overlaps (onTriggerEnter/Stay/Exit on
// both sides) and never push.
#pragma once
#include <cstdint>

#include "platform/Fields.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"  // Bounds

namespace sk {

class BulletWorld;
class Rigidbody;
struct ColliderRec;

class Collider : public Component {
 public:
  bool isTrigger = false;
  // Surface: friction 0..1 and up, bounciness 0..1.
  float friction = 0.6f;
  float bounciness = 0;

  // The body this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider (from its shape, whether or not a world exists).
  Bounds bounds() const;
  // A ray against this collider alone.
  bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
  // A number unique to this collider for its lifetime in this process; gives a stable order.
  uint64_t serial() const { return serial_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // The shape kinds the world builds.
  enum class Kind { Box, Sphere, Capsule, Mesh, Wheel };
  virtual Kind kind() const = 0;
  // Call after changing a shape field (size, radius, center...) so the world rebuilds it.
  void shapeChanged();

 protected:
  Collider();
  template <class T>
  static void describeCollider(Fields<T>& f) {
    f.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
        .field("friction", static_cast<float T::*>(&Collider::friction))
        .field("bounciness", static_cast<float T::*>(&Collider::bounciness));
  }

 private:
  friend class BulletWorld;
  ColliderRec* rec_ = nullptr;  // owned by the world
  uint64_t serial_ = 0;
};

}  // namespace sk
