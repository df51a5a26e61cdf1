/*
 * Backs up at 5 units and rolls at 10 degrees a second, scaled by deltaTime.
 */
#include "world/BoatController.h"

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(BoatController)

void BoatController::fixedUpdate() {
  float dt = engine().time().deltaTime;
  transform().translate(Vec3::forward() * (-5.f * dt), false);
  transform().rotate({0, 0, 10.f * dt}, false);
}

}  // namespace sk
