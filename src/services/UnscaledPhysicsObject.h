// One body of the unscaled physics: moves itself every frame on real time by its velocity,
// acceleration and drag, and tests its collider against the other bodies when the controller
// steps. Its shape is the collider on its object: a sphere (3D) or a circle (2D) for a moving
// body; obstacles may carry a box too.
#pragma once
#include <vector>

#include "platform/Fields.h"
#include "services/UnscaledCollision.h"

namespace sk {

class Collider;
class Collider2D;

class UnscaledPhysicsObject : public Component {
  SK_COMPONENT(UnscaledPhysicsObject)
 public:
  bool is3D = true;
  Vec3 velocity;
  Vec3 acceleration;
  float drag = 0;
  bool isKinematic = false;

  bool Is3D() const { return is3D; }
  void setIs3D(bool v) { is3D = v; }

  static void describe(Fields<UnscaledPhysicsObject>& f);
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // True: leaves the controller's list and finds no contacts; false: joins it again.
  void SetCollisionDisabled(bool value);
  // The new contacts of this body with the others (the controller calls it on each step).
  std::vector<UnscaledCollisionRef> CheckCollision(const std::vector<UnscaledPhysicsObject*>& all);
  std::vector<UnscaledCollisionRef> CheckCollision3D(const std::vector<UnscaledPhysicsObject*>& all);
  std::vector<UnscaledCollisionRef> CheckCollision2D(const std::vector<UnscaledPhysicsObject*>& all);

  void SendUnscaledCollisionEnter(const UnscaledCollision& c);
  void SendUnscaledCollisionStay(const UnscaledCollision& c);
  void SendUnscaledCollisionExit(const UnscaledCollision& c);

  Collider* collider3D() const;
  Collider2D* collider2D() const;

 private:
  UnscaledCollisionRef make(Vec3 point, Vec3 normal, UnscaledPhysicsObject& other);
  template <class F>
  void deliver(F f);
};

}  // namespace sk
