/*
 * Resolves a collider or a collision to the game object that stands for it, preferring the object
 * that holds the rigid body over the collider's own.
 */
#include "platform/physics/Contact.h"

#include "platform/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

GameObject& bodyObject(Collider& c) {
  if (Rigidbody* rb = c.attachedRigidbody()) return rb->gameObject();
  return c.gameObject();
}

bool touchedBy(Collider& c, std::string_view tag) {
  return c.gameObject().tag == tag || bodyObject(c).tag == tag;
}

GameObject* otherObject(const Collision& c) {
  if (c.rigidbody) return &c.rigidbody->gameObject();
  return c.gameObject;
}

}  // namespace sk
