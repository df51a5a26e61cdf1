/*
 * Compares its own z with the bike's every frame, doing nothing while there is no run or bike.
 */
#include "world/RoadLightController.h"

#include "platform/Engine.h"
#include "core/Links.h"

namespace sk {

SK_REGISTER_COMPONENT(RoadLightController)

void RoadLightController::describe(Fields<RoadLightController>& f) {
  f.field("_desplazamiento", &RoadLightController::_desplazamiento);
}

void RoadLightController::awake() {
  _game = findRun(engine());
}

void RoadLightController::update() {
  if (!_game)
    _game = findRun(engine());
  RunLink* g = _game.get();
  GameObject* bike = g ? g->getPlayerCar() : nullptr;
  if (!bike) return;
  float z = transform().position().z;
  // One step per frame: with a step of 200, a light at 100 and a bike at 101, it moves to 300.
  if (z < bike->transform().position().z) transform().setPosition({0, 0, z + _desplazamiento});
}

}  // namespace sk
