// On "GUI Camera": swaps the in-run, pause, revive and end screens as the run's state changes.
// A screen whose template is missing is skipped and the screen it would replace stays, so a
// run can be paused, revived and ended before every screen exists.
#pragma once
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Template.h"

namespace sk {

class GUIController : public Component {
  SK_COMPONENT(GUIController)
 public:
  static constexpr float kEndDelay = 4.f;
  static constexpr float kEndBannerDelay = 4.3f;
  static constexpr float kReviveDelay = 4.f;

  TemplateRef GuiEndGameType;
  TemplateRef GuiInGameType;
  TemplateRef GuiInGameOptionsType;
  TemplateRef GuiEndRace;
  TemplateRef GuiReviveType;

  Handle<GameObject> _guiEndGame;
  Handle<GameObject> _guiEndRace;
  Handle<GameObject> _guiInGame;
  Handle<GameObject> _guiInGameOptions;
  Handle<GameObject> _guiRevive;

  static void describe(Fields<GUIController>& f);

  void changeGui(int pState);  // eGameState
  void llamarEndSinDelay();
  void llamarEndConDelay();
  void llamarEndConDelayBanner();
  void llamarReviveConDelay();

  GameObject* inGameScreen() const { return _guiInGame.get(); }
  bool pauseScreenShown() const { return bool(_guiInGameOptions); }

 private:
  GameObject* create(const TemplateRef& t, Vec3 at);
  void drop(Handle<GameObject>& screen);
  void listenerVolume(float v, bool onlyWithSound);
};

}  // namespace sk
