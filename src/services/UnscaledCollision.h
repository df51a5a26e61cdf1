// One contact found by the unscaled physics: which body found it (and hears about it), which
// body it touched, where, and when it began. A lasting contact keeps the object of its first
// step, so its stay and exit messages carry the moment it began.
#pragma once
#include <functional>
#include <memory>

#include "platform/Handle.h"
#include "platform/Math.h"

namespace sk {

class Engine;
class UnscaledPhysicsObject;

struct UnscaledCollision {
  Vec3 point;   // world space
  Vec3 normal;  // as the test found it, not always of unit length
  Handle<UnscaledPhysicsObject> otherObject;
  Handle<UnscaledPhysicsObject> thisObject;
  Vec3 relativeVelocity;            // other's velocity minus this one's, when made
  double initialCollitionTime = 0;  // real seconds since start, when made
  Engine* engine = nullptr;

  // Real seconds since the contact began.
  double collisionTime() const;
  // The same pair of bodies, in the same roles.
  bool sameAs(const UnscaledCollision& o) const;
  size_t hash() const;
};

using UnscaledCollisionRef = std::shared_ptr<UnscaledCollision>;

// What a component implements to hear "OnUnscaledCollisionEnter", "...Stay" and "...Exit"; every
// component of the body's object that does hears them. A handler may ignore the argument.
class UnscaledCollisionReceiver {
 public:
  virtual ~UnscaledCollisionReceiver() = default;
  virtual void OnUnscaledCollisionEnter(const UnscaledCollision&) {}
  virtual void OnUnscaledCollisionStay(const UnscaledCollision&) {}
  virtual void OnUnscaledCollisionExit(const UnscaledCollision&) {}
};

}  // namespace sk
