// A capsule: `center` in the object's space, `radius`, `height` (end to end, caps included)
// along `direction` (0 x, 1 y, 2 z).
#pragma once
#include "platform/physics/Collider.h"

namespace sk {

class CapsuleCollider : public Collider {
  SK_COMPONENT(CapsuleCollider)
 public:
  Vec3 center;
  float radius = 0.5f;
  float height = 2.f;
  int direction = 1;
  static void describe(Fields<CapsuleCollider>& f);
  Kind kind() const override { return Kind::Capsule; }
};

}  // namespace sk
