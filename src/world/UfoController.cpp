/*
 * Accumulates the turn in rot and rewrites the full rotation on every update.
 */
#include "world/UfoController.h"

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(UfoController)

void UfoController::awake() { rot = transform().eulerAngles(); }

void UfoController::update() {
  rot += Vec3{0, 1, 0};
  transform().setEulerAngles(rot);
}

}  // namespace sk
