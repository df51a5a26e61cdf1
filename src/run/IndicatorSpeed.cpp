#include "run/IndicatorSpeed.h"

#include "core/Names.h"
#include "platform/Engine.h"
#include "run/Game.h"

namespace sk {

std::optional<float> playerKph(const Game* game) {
  GameObject* car = game ? game->getPlayerCar() : nullptr;
  if (!car) return std::nullopt;
  MsgResult r = car->sendMessage("getKPH");
  if (!r) return std::nullopt;
  return msg::toFloat(*r);
}

void IndicatorSpeed::describe(Fields<IndicatorSpeed>&) {}

void IndicatorSpeed::awake() {
  if (GameObject* g = engine().find(names::kGame)) _game = g->getComponent<Game>();
  transform().setLocalEulerAngles({0, 0, -kRest});
}

void IndicatorSpeed::update() {
  if (!_game)
    if (GameObject* g = engine().find(names::kGame)) _game = g->getComponent<Game>();
  if (auto kph = playerKph(_game.get())) transform().setLocalEulerAngles({0, 0, kRest - kDegreesPerKph * *kph});
}

SK_REGISTER_COMPONENT(IndicatorSpeed)

}  // namespace sk
