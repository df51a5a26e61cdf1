/*
 * Adds each frame's turn to a stored angle, so the pose is read only once, on waking.
 */
#include "world/ConcreteCylinderController.h"

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(ConcreteCylinderController)

void ConcreteCylinderController::awake() { rot = transform().localEulerAngles(); }

void ConcreteCylinderController::update() {
  rot += Vec3{0, 1, 0};
  transform().setLocalEulerAngles(rot);
}

}  // namespace sk
