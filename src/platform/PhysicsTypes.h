// Physics event records handed to components; the physics back end fills them.
#pragma once
#include <vector>

#include "platform/Math.h"

namespace sk {

class GameObject;
class Collider;
class Rigidbody;

// A half-line: cameras build them through screen points, ray casts take them.
struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

struct ContactPoint {
  Vec3 point;
  Vec3 normal;  // points from the other collider towards this one
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0;
};

struct Collision {
  GameObject* gameObject = nullptr;  // the other object
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other body, if any
  Vec3 relativeVelocity;
  std::vector<ContactPoint> contacts;
};

}  // namespace sk
