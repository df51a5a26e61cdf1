/*
 * Passes the engine's physics calls on to a BulletWorld built with the content folder's settings.
 * The counters sync first, so components enabled since the last step are counted. installPhysics
 * returns a back end that is already there; otherwise it installs one, registers the enabled
 * components and syncs, so bodies exist before the first step.
 */
#include "platform/physics/BulletPhysics.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/physics/BulletWorld.h"

namespace sk {

BulletPhysics::BulletPhysics(Engine& engine)
    : world_(std::make_unique<BulletWorld>(engine, PhysicsSettings::forContent(engine.content().root()))) {}

BulletPhysics::~BulletPhysics() = default;

void BulletPhysics::step(Engine&, float dt) { world_->step(dt); }
void BulletPhysics::sync() { world_->sync(); }
void BulletPhysics::setSleepingAllowed(bool allowed) { world_->setSleepingAllowed(allowed); }
int BulletPhysics::bodyCount() const {
  world_->sync();
  return world_->bodyCount();
}
int BulletPhysics::colliderCount() const {
  world_->sync();
  return world_->colliderCount();
}

BulletPhysics* BulletPhysics::of(Engine& engine) { return dynamic_cast<BulletPhysics*>(&engine.physics()); }

BulletPhysics& installPhysics(Engine& engine) {
  if (BulletPhysics* p = BulletPhysics::of(engine)) return *p;
  auto owned = std::make_unique<BulletPhysics>(engine);
  // Taken before the move, which leaves owned empty.
  BulletPhysics& p = *owned;
  engine.setPhysics(std::move(owned));
  p.world().adoptScene();
  p.sync();
  return p;
}

}  // namespace sk
