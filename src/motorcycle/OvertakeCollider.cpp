#include "motorcycle/OvertakeCollider.h"

#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "run/Game.h"
#include "world/IACarController.h"

namespace sk {

void OvertakeCollider::onTriggerExit(Collider& other) {
  if (!isActiveAndEnabled()) return;
  Transform* parent = transform().parent();
  if (!parent || !parent->gameObject().compareTag("PlayerCar")) return;
  // A vehicle's collider may sit on a child of the tagged vehicle.
  GameObject* car = &other.gameObject();
  if (!car->compareTag("IACar"))
    if (Rigidbody* rb = other.attachedRigidbody()) car = &rb->gameObject();
  if (!car->compareTag("IACar")) return;
  GameObject* g = engine().find("Game");
  Game* game = g ? g->getComponent<Game>() : nullptr;
  if (!game) return;
  auto* traffic = car->getComponent<IACarController>();
  if ((traffic && traffic->getCollision()) || game->getGameState() != eGameState::play) return;
  auto* bike = parent->gameObject().getComponent<CarController>();
  if (bike && bike->speedometer.KPH > float(game->MinVelocityOverTake)) game->addOvertake();
}

SK_REGISTER_COMPONENT(OvertakeCollider)

}  // namespace sk
