// A box: `center` in the object's space, `size` full extents (scaled by the object's scale).
#pragma once
#include "platform/physics/Collider.h"

namespace sk {

class BoxCollider : public Collider {
  SK_COMPONENT(BoxCollider)
 public:
  Vec3 center;
  Vec3 size{1, 1, 1};
  static void describe(Fields<BoxCollider>& f);
  Kind kind() const override { return Kind::Box; }
};

}  // namespace sk
