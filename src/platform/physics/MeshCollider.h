// A collider shaped like the object's MeshRenderer (its shape or glTF mesh). `convex` wraps
// the vertices in a hull; otherwise the triangles themselves are used, which only static
// colliders can do (on a body the hull is used, with a warning).
#pragma once
#include "platform/physics/Collider.h"

namespace sk {

class MeshCollider : public Collider {
  SK_COMPONENT(MeshCollider)
 public:
  bool convex = false;
  static void describe(Fields<MeshCollider>& f);
  Kind kind() const override { return Kind::Mesh; }
};

}  // namespace sk
