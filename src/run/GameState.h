// The state of a run and what entering each state does to the world: `begin` and `pause`
// freeze it (time scale 0.00001) instead of stopping it, the others run it at full speed.
#pragma once
#include "core/Enums.h"

namespace sk {

class Engine;

class GameState {
 public:
  // Frozen, not stopped: timers still creep, so the countdown can measure real time through it.
  static constexpr float kFrozenTimeScale = 0.00001f;

  // Without an engine only the state itself changes.
  explicit GameState(Engine* engine = nullptr) : engine_(engine) {}

  eGameState getGameState() const { return _gameState; }
  // Applies the state's time scale, listener volume and ad calls, records it, and with
  // `changeGui` asks the screen switcher ("GUI Camera") to show the state's screens.
  void setGameState(eGameState pState, bool changeGui);

 private:
  Engine* engine_;
  eGameState _gameState = eGameState::play;
};

}  // namespace sk
