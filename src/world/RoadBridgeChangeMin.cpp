#include "world/RoadBridgeChangeMin.h"

#include "motorcycle/AnimatorToRagdoll.h"
#include "motorcycle/CameraController.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"

namespace sk {

SK_REGISTER_COMPONENT(RoadBridgeChangeMin)

void RoadBridgeChangeMin::onTriggerEnter(Collider& other) {
  if (!touchedBy(other, "Conductor") && !touchedBy(other, "Car")) return;
  if (GameObject* rider = engine().findWithTag("Conductor"))
    if (auto* ragdoll = rider->getComponent<AnimatorToRagdoll>()) ragdoll->setPosYmin(-20.f);
  if (GameObject* cam = engine().find("Main Camera"))
    if (auto* c = cam->getComponent<CameraController>()) c->setEnabled(false);
}

}  // namespace sk
