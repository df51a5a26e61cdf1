// A circle in the x-y plane: `radius` scaled by the larger of the object's x and y scale.
#pragma once
#include "platform/physics/Collider2D.h"

namespace sk {

class CircleCollider2D : public Collider2D {
  SK_COMPONENT(CircleCollider2D)
 public:
  float radius = 0.5f;
  static void describe(Fields<CircleCollider2D>& f);
  Kind kind() const override { return Kind::Circle; }
  float worldRadius() const;
  Bounds bounds() const override;
  bool overlapPoint(Vec2 p) const override;
  bool raycast(Vec2 origin, Vec2 direction, float maxDistance, RaycastHit2D& hit) const override;
};

}  // namespace sk
