/*
 * Runs a trigger exit through early returns, cheapest checks first: the volume's own parent must
 * be the player, the leaving object a traffic vehicle, and the game in play, before speed decides.
 */
#include "motorcycle/OvertakeCollider.h"

#include "core/Names.h"
#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "core/Links.h"

namespace sk {

void OvertakeCollider::onTriggerExit(Collider& other) {
  if (!isActiveAndEnabled()) return;
  Transform* parent = transform().parent();
  if (!parent || !parent->gameObject().compareTag(tags::kPlayerCar)) return;
  // A vehicle's collider may sit on a child of the tagged vehicle.
  GameObject* car = &other.gameObject();
  if (!car->compareTag(tags::kIACar))
    if (Rigidbody* rb = other.attachedRigidbody()) car = &rb->gameObject();
  if (!car->compareTag(tags::kIACar)) return;
  RunLink* run = runOf(run_, engine());
  if (!run) return;
  auto* traffic = car->getComponent<TrafficVehicle>();
  // Only a reported collision rules a vehicle out; one without a TrafficVehicle component still
  // counts.
  if ((traffic && traffic->getCollision()) || run->getGameState() != eGameState::play) return;
  auto* bike = parent->gameObject().getComponent<CarController>();
  // Strictly greater: riding at exactly the minimum earns nothing.
  if (bike && bike->speedometer.KPH > float(run->getMinVelocityOverTake())) run->addOvertake();
}

SK_REGISTER_COMPONENT(OvertakeCollider)

}  // namespace sk
