/*
 * Turns the motorcycle's speed into the needle's angle each frame; the speed lookup is a free
 * function that the run's labels share.
 */
#include "run/IndicatorSpeed.h"

#include <algorithm>

#include "core/Common.h"
#include "core/Names.h"
#include "platform/physics/Rigidbody.h"
#include "platform/Engine.h"
#include "run/Game.h"

namespace sk {

// Asks the controller's speedometer first, then falls back to the body's forward speed, with
// backward motion counted as 0. A motorcycle with neither reads 0.
std::optional<float> playerKph(const Game* game) {
  GameObject* car = game ? game->getPlayerCar() : nullptr;
  if (!car) return std::nullopt;
  float kph = 0, distance = 0;
  if (game->readSpeedometer(kph, distance)) return kph;
  // Crashed: the controller has left the wreck, whose body still says how fast it goes.
  if (auto* body = car->getComponent<Rigidbody>()) return std::max(0.f, body->velocity().z) * Common::cCoeficienteVelocidad;
  return 0.f;
}

void IndicatorSpeed::describe(Fields<IndicatorSpeed>&) {}

void IndicatorSpeed::awake() {
  if (GameObject* g = engine().find(names::kGame)) _game = g->getComponent<Game>();
  transform().setLocalEulerAngles({0, 0, -kRest});
}

void IndicatorSpeed::update() {
  if (!_game)
    if (GameObject* g = engine().find(names::kGame)) _game = g->getComponent<Game>();
  // 100 km/h gives 72 - 43 = 29 degrees. Without a reading the needle stays put.
  if (auto kph = playerKph(_game.get())) transform().setLocalEulerAngles({0, 0, kRest - kDegreesPerKph * *kph});
}

SK_REGISTER_COMPONENT(IndicatorSpeed)

}  // namespace sk
