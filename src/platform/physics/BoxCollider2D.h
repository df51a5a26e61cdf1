// A rectangle in the x-y plane: `size` full extents, scaled by the object's scale and turned
// with its rotation about z.
#pragma once
#include "platform/physics/Collider2D.h"

namespace sk {

class BoxCollider2D : public Collider2D {
  SK_COMPONENT(BoxCollider2D)
 public:
  Vec2 size{1, 1};
  static void describe(Fields<BoxCollider2D>& f);
  Kind kind() const override { return Kind::Box; }
  Bounds bounds() const override;
  bool overlapPoint(Vec2 p) const override;
  bool raycast(Vec2 origin, Vec2 direction, float maxDistance, RaycastHit2D& hit) const override;

 private:
  // The world frame of the rectangle: centre, unit axes and half extents along them.
  void frame(Vec2& c, Vec2& u, Vec2& v, float& hu, float& hv) const;
};

}  // namespace sk
