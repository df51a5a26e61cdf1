// Geometry against one 3D collider without a physics world: a ray against a sphere or box
// collider alone. Screens that keep their own contacts (the promotion bubbles) use it, so
// their colliders need nothing from the simulation. A ray that starts inside the shape hits at
// once: distance 0, the start point, the normal against the ray.
#pragma once
#include "platform/physics/Physics.h"

namespace sk {

class Collider;

namespace shapes {
// False for shapes other than spheres and boxes.
bool raycast(const Collider& c, const Ray& ray, float maxDistance, RaycastHit& hit);

// A ray against a box of `n` axes (2 or 3) given in the box's own frame: the start `o` and
// direction `r` along each axis, the half extents `half`. Starting inside answers `inside`;
// otherwise the entry distance, the axis entered through and the sign of its outward normal.
struct SlabHit {
  bool hit = false, inside = false;
  float distance = 0;
  int axis = -1;
  float sign = 0;
};
SlabHit slabs(int n, const float* o, const float* r, const float* half, float maxDistance);
}  // namespace shapes

}  // namespace sk
