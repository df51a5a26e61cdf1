/*
 * Switches the run between states: each case sets the time scale and, for some, sound and ads,
 * then the new state is stored, reported and optionally announced to the screens.
 */
#include "run/GameState.h"

#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/Report.h"
#include "core/Configuration.h"
#include "services/VdAds.h"

namespace sk {

void GameState::setGameState(eGameState pState, bool changeGui) {
  if (!engine_) {
    _gameState = pState;
    return;
  }
  Engine& engine = *engine_;
  Time& time = engine.time();
  switch (pState) {
    case eGameState::pause:
      engine.audio().setListenerVolume(0);
      time.timeScale = kFrozenTimeScale;
      if (VdAds* ads = VdAds::Instance()) ads->ExitGame();
      break;
    case eGameState::begin:
      engine.audio().setListenerVolume(Configuration::Instance().getSound() ? 1.f : 0.f);
      time.timeScale = kFrozenTimeScale;
      if (VdAds* ads = VdAds::Instance()) ads->EnterGame();
      break;
    case eGameState::play:
    case eGameState::end:
    case eGameState::revive:
      time.timeScale = 1.f;
      break;
    // Keeps whatever time scale the previous state left.
    case eGameState::endRace:
      break;
  }
  // Stored before the message goes out, so a receiver asking for the state during it gets the new
  // one.
  _gameState = pState;
  report::append("states", {{"state", toString(pState)}, {"real", time.unscaledTime}, {"sim", time.time}});
  if (changeGui)
    if (GameObject* gui = engine.find(names::kGuiCamera)) gui->sendMessage(messages::kChangeGui, int(pState));
}

}  // namespace sk
