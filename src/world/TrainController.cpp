/*
 * Checks for the loop before moving; deltaTime keeps the speed independent of frame rate.
 */
#include "world/TrainController.h"

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(TrainController)

void TrainController::update() {
  Transform& t = transform();
  if (t.localPosition().x >= 52.f) t.translate({-75.f, 0, 0}, true);
  t.translate({2.f * engine().time().deltaTime, 0, 0}, true);
}

}  // namespace sk
