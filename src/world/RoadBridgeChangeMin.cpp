/*
 * When a collider tagged as rider or car enters, lowers the ragdoll's minimum y to -20 and
 * disables the chase camera. The two lookups are independent, so one missing does not stop the
 * other.
 */
#include "world/RoadBridgeChangeMin.h"

#include "core/Links.h"
#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"

namespace sk {

SK_REGISTER_COMPONENT(RoadBridgeChangeMin)

void RoadBridgeChangeMin::onTriggerEnter(Collider& other) {
  if (!touchedBy(other, tags::kConductor) && !touchedBy(other, tags::kCar)) return;
  if (GameObject* rider = engine().findWithTag(tags::kConductor))
    if (auto* ragdoll = rider->getComponent<RagdollRider>()) ragdoll->setPosYmin(-20.f);
  if (GameObject* cam = engine().find(names::kMainCamera))
    if (Component* c = componentOf(cam->getComponent<ChaseCamera>())) c->setEnabled(false);
}

}  // namespace sk
