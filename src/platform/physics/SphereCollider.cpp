/*
 * Registers the sphere collider and binds its own two fields before the shared collider ones.
 */
#include "platform/physics/SphereCollider.h"

namespace sk {

SK_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::describe(Fields<SphereCollider>& f) {
  f.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
  describeCollider(f);
}

}  // namespace sk
