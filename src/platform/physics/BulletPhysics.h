// The physics back end on Bullet. Hosts install it with installPhysics(engine); it then owns
// the world that Rigidbody, the colliders, WheelCollider and CharacterJoint live in, steps it
// at every fixed step and delivers collision and trigger events after each step.
#pragma once
#include <memory>

#include "platform/Backends.h"
#include "platform/Math.h"

namespace sk {

class Engine;
class BulletWorld;

class BulletPhysics final : public PhysicsBackend {
 public:
  // Reads layers, the collision matrix and world settings from <content>/physics.json.
  explicit BulletPhysics(Engine& engine);
  ~BulletPhysics() override;
  void step(Engine& engine, float dt) override;

  // Brings bodies and colliders up to date with the scene (done by every step and query).
  void sync();
  // False: no body ever sleeps (benchmarks).
  void setSleepingAllowed(bool allowed);
  // Counters for tests and benchmarks.
  int bodyCount() const;
  int colliderCount() const;

  BulletWorld& world() { return *world_; }
  // The Bullet back end of an engine, or null when another one is installed.
  static BulletPhysics* of(Engine& engine);

 private:
  std::unique_ptr<BulletWorld> world_;
};

// Installs BulletPhysics on the engine and registers every physics component already enabled.
BulletPhysics& installPhysics(Engine& engine);

}  // namespace sk
