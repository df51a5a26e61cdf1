// The speedometer needle: -72 degrees at rest, turning 0.43 degrees per km/h.
#pragma once
#include <optional>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class Engine;
class Game;

// The speed the player's motorcycle shows, in km/h; none while there is no motorcycle or its
// controller is gone (after a crash).
std::optional<float> playerKph(const Game* game);

class IndicatorSpeed : public Component {
  SK_COMPONENT(IndicatorSpeed)
 public:
  static constexpr float kRest = 72.f;
  static constexpr float kDegreesPerKph = 0.43f;

  Handle<Game> _game;

  static void describe(Fields<IndicatorSpeed>& f);
  void awake() override;
  void update() override;
};

}  // namespace sk
