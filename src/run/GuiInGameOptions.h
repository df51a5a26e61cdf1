// One screen, two uses. In a run it is the pause screen (the screen switcher makes it when the
// run pauses): resume, restart, main menu, the three input schemes and the sound and music
// switches. In "SceneOptions", where there is no "Game", it is the options screen: a back
// button instead of resume, restart and main menu, the privacy-policy and consent buttons, and
// the controls screen for keys and pads. A release acts only over the object pressed, at once.
// Restart and main menu ask for an interstitial first and act when the ad bridge says it
// closed.
#pragma once
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "core/Enums.h"
#include "services/IVDListener.h"
#include "ui/TouchScreen.h"

namespace sk {

class Camera;
class TextMesh;

class GuiInGameOptions : public TouchScreen, public IVDListener {
  SK_COMPONENT(GuiInGameOptions)
 public:
  // The screen stands this far in front of the GUI camera.
  static constexpr float kDistanceFromCamera = 10;
  // The controls screen, reached from the options screen.
  static constexpr const char* kControlsScene = "SceneControls";

  Handle<GameObject> _btn_back;
  Handle<GameObject> _btn_mainmenu;
  Handle<GameObject> _btn_resume;
  Handle<GameObject> _btn_restart;
  Handle<GameObject> _btn_input1;  // tilt
  Handle<GameObject> _btn_input2;  // on-screen buttons
  Handle<GameObject> _btn_input3;  // touch areas
  Handle<GameObject> _btn_sound;
  Handle<GameObject> _btn_colourBlind;  // the colour-blind-safe palette switch
  Handle<GameObject> _btn_ghost;        // the best run's ghost switch
  Handle<GameObject> _btn_music;
  Handle<GameObject> _btn_menuMusic;
  Handle<GameObject> _popup_consent;
  Handle<Camera> _guiCamera;
  bool _inGame = false;
  bool _restartPressed = false;
  Handle<GameObject> _button_Menu;
  Handle<GameObject> _button_Resume;
  Handle<GameObject> _button_Back;
  Handle<GameObject> _button_Restart;
  Handle<GameObject> _button_Cruz;
  Handle<GameObject> _button_Privacy;
  Handle<GameObject> _button_Consent;
  Handle<GameObject> _button_Controls;  // options screen only
  // The title names the use: paused in a run, the options in their scene.
  Handle<TextMesh> _title;
  std::string titleInRun = "PAUSED";
  std::string titleOptions = "OPTIONS";
  Handle<GameObject> game;

  GuiInGameOptions();
  static void describe(Fields<GuiInGameOptions>& f);
  void awake() override;
  void onDestroy() override;

  void setInputMode(eInputMode turn, eInputMode acceleration);
  void loadBtn_modes();
  void setMainMenuOptions(bool pValue);
  void changeSound();
  void changeColourBlind();
  void changeGhost();
  void changeMusic();
  void changeMenuMusic();
  void mainMenu();
  void BtnRestart();
  void goResume();
  void goBack();
  void goCruz();
  void goRestart();
  void goMenu();
  void goPrivacy(const std::string& buttonName);
  void goConsent();
  void goRevoke();
  void goDontRevoke();
  void goControls();

  // The ad bridge: restart or main menu once the interstitial asked for has closed.
  void onAdWinClosed() override { adClosed(); }
  void onAdLoseClosed() override { adClosed(); }

  // Which button marks which scheme (null for a pair that is none of the three).
  static int schemeButton(sInputMode m);

 protected:
  void onBack() override;

 private:
  void adClosed();
  void hideRunButtons();
  void setMusicVolume(bool on);
  bool waitingForAd_ = false;  // restart or main menu asked for the interstitial
  bool listening_ = false;
};

}  // namespace sk
