/*
 * Registers the mesh collider and adds `convex` to the shared collider fields.
 */
#include "platform/physics/MeshCollider.h"

namespace sk {

SK_REGISTER_COMPONENT(MeshCollider)

void MeshCollider::describe(Fields<MeshCollider>& f) {
  f.field("convex", &MeshCollider::convex);
  describeCollider(f);
}

}  // namespace sk
