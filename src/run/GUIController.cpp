/*
 * Answers changes of the run's state by creating the matching screen and destroying those it
 * replaces. Pause and begin act at once, while end, endRace and revive lower the sound and leave
 * the screen to a delayed call, which begin cancels. The handles record what is shown: outside
 * begin, a screen already held is not created again, and the old ones go once the new one exists.
 */
#include "run/GUIController.h"

#include "core/Names.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "core/Configuration.h"
#include "core/Enums.h"

namespace sk {

// changeGui schedules and cancels its delayed calls by these same strings, so a changed name must
// change in both places.
void GUIController::describe(Fields<GUIController>& f) {
  f.field("GuiEndGameType", &GUIController::GuiEndGameType)
      .field("GuiInGameType", &GUIController::GuiInGameType)
      .field("GuiInGameOptionsType", &GUIController::GuiInGameOptionsType)
      .field("GuiEndRace", &GUIController::GuiEndRace)
      .field("GuiReviveType", &GUIController::GuiReviveType)
      .message("changeGui", &GUIController::changeGui)
      .message("llamarEndSinDelay", &GUIController::llamarEndSinDelay)
      .message("llamarEndConDelay", &GUIController::llamarEndConDelay)
      .message("llamarEndConDelayBanner", &GUIController::llamarEndConDelayBanner)
      .message("llamarReviveConDelay", &GUIController::llamarReviveConDelay);
}

// Null tells the caller that no screen was made. An empty reference gives it quietly, while a
// named template that the content lacks is logged.
GameObject* GUIController::create(const TemplateRef& t, Vec3 at) {
  if (t.empty() || !engine().content().hasTemplate(t.name)) {
    if (!t.empty()) log::debug("GUIController: no screen template " + t.name);
    return nullptr;
  }
  return engine().instantiate(t, at, Quat{});
}

void GUIController::drop(Handle<GameObject>& screen) {
  if (GameObject* o = screen.get()) engine().destroy(o);
  screen.reset();
}

// With onlyWithSound set, a player who switched sound off keeps the current volume; begin would
// otherwise raise it to 1.
void GUIController::listenerVolume(float v, bool onlyWithSound) {
  if (onlyWithSound && !Configuration::Instance().getSound()) return;
  engine().audio().setListenerVolume(v);
}

static void exitGame(Engine& e) {
  if (GameObject* ads = e.find(names::kVdAds)) ads->sendMessage("ExitGame");
}

void GUIController::changeGui(int pState) {
  switch (eGameState(pState)) {
    case eGameState::end:
    case eGameState::endRace:
      listenerVolume(0.3f, true);
      invoke("llamarEndConDelay", kEndDelay);
      // Comes 0.3 s after the end screen, which was scheduled at 4 s.
      invoke("llamarEndConDelayBanner", kEndBannerDelay);
      break;
    case eGameState::pause:
      listenerVolume(0, false);
      if (!_guiInGameOptions) _guiInGameOptions = create(GuiInGameOptionsType, {0, 10, 0});
      if (_guiInGameOptions) {
        drop(_guiInGame);
        drop(_guiRevive);
      }
      break;
    case eGameState::begin:
      // A new or resumed run: the steps of an earlier end or revive must not land on it.
      cancelInvoke("llamarEndConDelay");
      cancelInvoke("llamarEndConDelayBanner");
      cancelInvoke("llamarReviveConDelay");
      // A screen kept because its replacement was missing goes too: one in-run screen at a time.
      drop(_guiInGame);
      _guiInGame = create(GuiInGameType, {0, 0, 0});
      drop(_guiEndGame);
      drop(_guiInGameOptions);
      drop(_guiRevive);
      drop(_guiEndRace);
      listenerVolume(1, true);
      break;
    case eGameState::revive:
      listenerVolume(0.3f, true);
      invoke("llamarReviveConDelay", kReviveDelay);
      break;
    case eGameState::play: break;
  }
}

void GUIController::llamarEndConDelay() {
  if (!_guiEndGame) _guiEndGame = create(GuiEndGameType, {0, 0, 0});
  if (_guiEndGame) {
    drop(_guiInGame);
    drop(_guiRevive);
  }
}

void GUIController::llamarEndConDelayBanner() { exitGame(engine()); }

// Does both end steps at once, in the order the delayed calls keep.
void GUIController::llamarEndSinDelay() {
  llamarEndConDelay();
  exitGame(engine());
}

void GUIController::llamarReviveConDelay() {
  if (!_guiRevive) _guiRevive = create(GuiReviveType, {0, 10, -9.2f});
  if (_guiRevive) drop(_guiInGame);
}

SK_REGISTER_COMPONENT(GUIController)

}  // namespace sk
