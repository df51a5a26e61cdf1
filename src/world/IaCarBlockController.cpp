/*
 * Moves a block of vehicles along z at a constant speed and destroys it once the rider is 100
 * units past its end marker. Movement happens in the fixed step, the check for removal in the
 * frame update. Before the block is destroyed, a spawner riding on it is detached.
 */
#include "world/IaCarBlockController.h"

#include "platform/Engine.h"
#include "core/Links.h"
#include "world/IACarSpawner.h"

namespace sk {

SK_REGISTER_COMPONENT(IaCarBlockController)

void IaCarBlockController::describe(Fields<IaCarBlockController>& f) {
  f.field("finalPos", &IaCarBlockController::finalPos)
      .field("velocity", &IaCarBlockController::velocity)
      .field("difficultyLevel", &IaCarBlockController::difficultyLevel)
      .field("useInBridge", &IaCarBlockController::useInBridge)
      .field("useInCity", &IaCarBlockController::useInCity)
      .field("useInDesert", &IaCarBlockController::useInDesert)
      .field("useInDesertBridge", &IaCarBlockController::useInDesertBridge)
      .field("useInField", &IaCarBlockController::useInField)
      .field("useInMontain", &IaCarBlockController::useInMontain)
      .field("useInTunnel", &IaCarBlockController::useInTunnel)
      .message("IsStaticBlock", &IaCarBlockController::IsStaticBlock)
      .message("getDifficultyLevel", &IaCarBlockController::getDifficultyLevel);
}

void IaCarBlockController::awake() {
  _game = findRun(engine());
  rider();
}

// Looks the rider up again whenever the handle is empty, so a bike that did not exist at wake-up
// is found later. Null while there is no run or no bike.
GameObject* IaCarBlockController::rider() {
  if (!_playerCar)
    if (RunLink* g = _game.get()) _playerCar = g->getPlayerCar();
  return _playerCar.get();
}

// The marker's position is relative to its parent, unlike the world position the removal check
// uses; zero without a marker.
Vec3 IaCarBlockController::getFinalPos() const {
  if (GameObject* f = finalPos.get()) return f->transform().localPosition();
  return {};
}

bool IaCarBlockController::getEnvironmentAcept(eEnvironment env) const {
  switch (env) {
    case eEnvironment::Bridge: return useInBridge;
    case eEnvironment::City: return useInCity;
    case eEnvironment::Desert: return useInDesert;
    case eEnvironment::DesertBridge: return useInDesertBridge;
    case eEnvironment::Field: return useInField;
    case eEnvironment::Montain: return useInMontain;
    case eEnvironment::Tunnel: return useInTunnel;
    case eEnvironment::All: return true;
  }
  return false;
}

// Height is forced to 0.1 in each step, even for a static block; only z advances.
void IaCarBlockController::fixedUpdate() {
  Vec3 p = transform().position();
  transform().setPosition({p.x, 0.1f, p.z + velocity * engine().time().deltaTime});
}

void IaCarBlockController::update() {
  GameObject* r = rider();
  GameObject* f = finalPos.get();
  // Without a rider or an end marker the block is never removed here.
  if (!r || !f) return;
  if (r->transform().position().z < f->transform().position().z + 100.f) return;
  // The spawner rides blocks; it must outlive them or the traffic stops.
  for (Transform* child : transform().children())
    if (child->gameObject().getComponent<IACarSpawner>()) {
      // Unparenting changes the block's child list, so the loop ends right after it. Only one
      // spawner, and only a direct child, is detached.
      child->setParent(nullptr, true);
      break;
    }
  engine().destroy(&gameObject());
}

}  // namespace sk
