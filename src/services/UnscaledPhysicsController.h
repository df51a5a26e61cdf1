// The contacts of the unscaled physics: a small simulation on real time for the promotion
// bubbles, so they move, touch and bounce while the game's time scale is 0 (a paused game, the
// end screens). Colliders serve only as shapes; the 3D physics world takes no part. One per
// scene: it keeps the bodies, the play area, and the enter, stay and exit bookkeeping.
//
// Geometry is our own: world boxes of the colliders, the nearest point of a box, a ray against
// one sphere or box collider (platform/physics/ShapeQueries.h), and for 2D a ray cast over the
// flat colliders of the engine returning every hit by distance, filtered by layer
// (platform/physics/Physics2D.h). A ray that starts inside a collider hits it at once: distance
// 0, the start point, the normal against the ray; overlapping bodies so stay in contact.
#pragma once
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/render/Mesh.h"  // Bounds
#include "services/UnscaledCollision.h"

namespace sk {

class UnscaledPhysicsObject;

class UnscaledPhysicsController : public Component {
  SK_COMPONENT(UnscaledPhysicsController)
 public:
  // The controller of the current scene: the one kept, or else the first one found.
  static UnscaledPhysicsController* instance();

  float _timeStep = 0;  // real seconds between contact steps

  static void describe(Fields<UnscaledPhysicsController>& f);
  void awake() override;
  void update() override;
  void onDestroy() override;

  void Init();
  bool initialized() const { return _initialized; }
  void AddPhysicsObject(UnscaledPhysicsObject* body);
  void RemovePhysicsObject(UnscaledPhysicsObject* body);
  // The registered bodies that take part now (switched-off objects wait).
  std::vector<UnscaledPhysicsObject*> physicsObjects() const;
  const Bounds& cameraBounds() const { return _cameraBounds; }
  void setCameraBounds(const Bounds& b) { _cameraBounds = b; }
  const std::vector<UnscaledCollisionRef>& collisions() const { return _collisions; }
  // One contact step now, whatever the time (tests and the frame's own step).
  void Step();

 private:
  float _elapsedTime = 0;
  std::vector<Handle<UnscaledPhysicsObject>> _physicsObjects;
  std::vector<UnscaledCollisionRef> _collisions;
  Bounds _cameraBounds;
  bool _initialized = false;
};

}  // namespace sk
