// Flat colliders in the world's x-y plane for screens that run their own contact rules (the
// promotion bubbles): shapes only, no bodies, no simulation, and nothing to do with the 3D
// physics world. Physics2D queries them. A shape follows its object's position, its rotation
// about z and its scale.
#pragma once
#include <vector>

#include "platform/Fields.h"
#include "platform/render/Mesh.h"  // Bounds

namespace sk {

struct RaycastHit2D;

class Collider2D : public Component {
 public:
  Vec2 offset;  // the shape's centre in the object's space
  bool isTrigger = false;

  enum class Kind { Circle, Box };
  virtual Kind kind() const = 0;

  // World-space box around the shape, one unit deep at the object's depth.
  virtual Bounds bounds() const = 0;
  // Whether a world point (x, y) lies inside or on the shape.
  virtual bool overlapPoint(Vec2 p) const = 0;
  // A ray in the plane against this shape alone (direction of unit length). A ray that
  // starts inside the shape hits at once: distance 0, the start point, the normal against the
  // ray.
  virtual bool raycast(Vec2 origin, Vec2 direction, float maxDistance, RaycastHit2D& hit) const = 0;
  Vec2 worldCenter() const;

  void onEnable() override;
  void onDisable() override;
  ~Collider2D() override;

  // The enabled 2D colliders of every engine, in the order they were enabled.
  static const std::vector<Collider2D*>& all();

 protected:
  template <class T>
  static void describeCollider(Fields<T>& f) {
    f.field("offset", static_cast<Vec2 T::*>(&Collider2D::offset))
        .field("isTrigger", static_cast<bool T::*>(&Collider2D::isTrigger));
  }
};

struct RaycastHit2D {
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  Collider2D* collider = nullptr;
};

}  // namespace sk
