/*
 * Registers the box collider and describes its own fields before the shared collider ones.
 */
#include "platform/physics/BoxCollider.h"

namespace sk {

SK_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::describe(Fields<BoxCollider>& f) {
  f.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
  describeCollider(f);
}

}  // namespace sk
