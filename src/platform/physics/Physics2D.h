// Queries over the flat colliders (Collider2D) of the current engine. Layers filter as in
// the 3D queries: bit n of the mask admits layer n.
#pragma once
#include <vector>

#include "platform/physics/Collider2D.h"

namespace sk {

class Engine;

class Physics2D {
 public:
  // Every collider along the ray, nearest first (equal distances in the order they were
  // enabled). Clears `out` and returns the number of hits.
  static int raycastAll(const Engine& e, Vec2 origin, Vec2 direction, float distance, int layerMask,
                        std::vector<RaycastHit2D>& out);
  // The first collider (in enabling order) that holds the point.
  static Collider2D* overlapPoint(const Engine& e, Vec2 point, int layerMask = -1);
};

// Whether two world boxes overlap (touching counts), and whether one holds a point.
bool intersects(const Bounds& a, const Bounds& b);
bool contains(const Bounds& b, Vec3 p);
// The point of the box nearest to `p` (p itself when inside).
Vec3 closestPoint(const Bounds& b, Vec3 p);

}  // namespace sk
