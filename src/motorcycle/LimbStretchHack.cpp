#include "motorcycle/LimbStretchHack.h"

#include "platform/physics/Rigidbody.h"

namespace sk {

void LimbStretchHack::awake() { startPosition = transform().localPosition(); }

void LimbStretchHack::lateUpdate() {
  // Once the rider is a ragdoll the joints hold the limb; moving it here would teleport it.
  if (auto* rb = gameObject().getComponent<Rigidbody>(); rb && !rb->isKinematic) return;
  transform().setLocalPosition(startPosition);
}

SK_REGISTER_COMPONENT(LimbStretchHack)

}  // namespace sk
