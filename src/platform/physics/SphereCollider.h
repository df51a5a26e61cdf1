// A sphere: `center` in the object's space, `radius` scaled by the largest axis of the scale.
#pragma once
#include "platform/physics/Collider.h"

namespace sk {

class SphereCollider : public Collider {
  SK_COMPONENT(SphereCollider)
 public:
  Vec3 center;
  float radius = 0.5f;
  static void describe(Fields<SphereCollider>& f);
  Kind kind() const override { return Kind::Sphere; }
};

}  // namespace sk
