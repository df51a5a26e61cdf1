/*
 * Registers the capsule component and binds its shape fields by name, with describeCollider adding
 * the shared trigger and surface settings.
 */
#include "platform/physics/CapsuleCollider.h"

namespace sk {

SK_REGISTER_COMPONENT(CapsuleCollider)

void CapsuleCollider::describe(Fields<CapsuleCollider>& f) {
  f.field("center", &CapsuleCollider::center)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
  describeCollider(f);
}

}  // namespace sk
