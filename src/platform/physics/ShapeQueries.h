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
}  // namespace shapes

}  // namespace sk
