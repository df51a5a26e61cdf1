/*
 * Drives one set of buttons for both a paused run and the options scene, telling them apart by
 * whether the scene holds the Game object. awake() settles that once in _inGame, and the visible
 * buttons, the music volume and the meaning of back and close follow from it. The switches write
 * to Configuration and then redraw their marks from the stored value. Restart and main menu note
 * the choice, ask VdAds for an interstitial and act in adClosed. GuiEndRace runs the same awake()
 * after hiding its own banners.
 */
#include "run/GuiInGameOptions.h"

#include "core/Common.h"
#include "core/Configuration.h"
#include "core/Names.h"
#include "core/SceneRequest.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"
#include "run/Game.h"
#include "services/VdAds.h"
#include "ui/BtnController.h"
#include "ui/GuiRaycast.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiInGameOptions)

GuiInGameOptions::GuiInGameOptions() : TouchScreen(touch_variants::kPause) {}

void GuiInGameOptions::describe(Fields<GuiInGameOptions>& f) {
  describeScheme(f);
  f.field("_btn_back", &GuiInGameOptions::_btn_back)
      .field("_btn_mainmenu", &GuiInGameOptions::_btn_mainmenu)
      .field("_btn_resume", &GuiInGameOptions::_btn_resume)
      .field("_btn_restart", &GuiInGameOptions::_btn_restart)
      .field("_btn_input1", &GuiInGameOptions::_btn_input1)
      .field("_btn_input2", &GuiInGameOptions::_btn_input2)
      .field("_btn_input3", &GuiInGameOptions::_btn_input3)
      .field("_btn_sound", &GuiInGameOptions::_btn_sound)
      .field("_btn_colourBlind", &GuiInGameOptions::_btn_colourBlind)
      .field("_btn_ghost", &GuiInGameOptions::_btn_ghost)
      .field("_btn_music", &GuiInGameOptions::_btn_music)
      .field("_btn_menuMusic", &GuiInGameOptions::_btn_menuMusic)
      .field("_popup_consent", &GuiInGameOptions::_popup_consent)
      .field("_button_Menu", &GuiInGameOptions::_button_Menu)
      .field("_button_Resume", &GuiInGameOptions::_button_Resume)
      .field("_button_Back", &GuiInGameOptions::_button_Back)
      .field("_button_Restart", &GuiInGameOptions::_button_Restart)
      .field("_button_Cruz", &GuiInGameOptions::_button_Cruz)
      .field("_button_Privacy", &GuiInGameOptions::_button_Privacy)
      .field("_button_Consent", &GuiInGameOptions::_button_Consent)
      .field("_button_Controls", &GuiInGameOptions::_button_Controls)
      .field("_title", &GuiInGameOptions::_title)
      .field("titleInRun", &GuiInGameOptions::titleInRun)
      .field("titleOptions", &GuiInGameOptions::titleOptions)
      .message("goResume", &GuiInGameOptions::goResume)
      .message("goRestart", &GuiInGameOptions::goRestart)
      .message("goMenu", &GuiInGameOptions::goMenu)
      .message("goBack", &GuiInGameOptions::goBack)
      .message("goCruz", &GuiInGameOptions::goCruz)
      .message("mainMenu", &GuiInGameOptions::mainMenu)
      .message("BtnRestart", &GuiInGameOptions::BtnRestart)
      .message("changeSound", &GuiInGameOptions::changeSound)
      .message("changeMusic", &GuiInGameOptions::changeMusic)
      .message("changeMenuMusic", &GuiInGameOptions::changeMenuMusic)
      .message("loadBtn_modes", &GuiInGameOptions::loadBtn_modes)
      .message("setMainMenuOptions", &GuiInGameOptions::setMainMenuOptions)
      .message("goConsent", &GuiInGameOptions::goConsent)
      .message("goRevoke", &GuiInGameOptions::goRevoke)
      .message("goDontRevoke", &GuiInGameOptions::goDontRevoke);
}

namespace {
// A handle with no object behind it is skipped, so a screen that lacks some of the buttons can
// share this code.
void show(const Handle<GameObject>& h, bool on) {
  if (GameObject* o = h.get()) o->setActive(on);
}
// Skips a missing object as show() does, and also one that carries no BtnController.
void mark(const Handle<GameObject>& h, bool on) {
  if (GameObject* o = h.get())
    if (auto* b = o->getComponent<BtnController>()) b->changeSprite(on);
}
Game* gameOf(const Handle<GameObject>& h) { return h ? h->getComponent<Game>() : nullptr; }
}  // namespace

// Both halves of the pair must match. Touch-button steering with automatic acceleration, for
// instance, fits none of the lines and gives 0, so loadBtn_modes leaves all three buttons
// unmarked.
int GuiInGameOptions::schemeButton(sInputMode m) {
  using M = eInputMode;
  if (m.turnMode == M::turnAccelerometer && m.accelerateMode == M::accelerateTouchArea) return 1;
  if (m.turnMode == M::turnTouchButton && m.accelerateMode == M::accelerateTouchButton) return 2;
  if (m.turnMode == M::turnTouchArea && m.accelerateMode == M::accelerateAutomatic) return 3;
  return 0;
}

void GuiInGameOptions::awake() {
  Configuration& cfg = Configuration::Instance();
  // 1.
  mark(_btn_music, cfg.getMusicInGame());
  mark(_btn_sound, cfg.getSound());
  mark(_btn_colourBlind, cfg.getColourBlindSafe());
  mark(_btn_ghost, cfg.getGhost());
  // 2.
  game = engine().find(names::kGame);
  // Decided once, before the layout that depends on it. The music switches, goCruz, goControls and
  // onBack read it later, so the Game object has to exist before this screen wakes.
  _inGame = bool(game);
  setMainMenuOptions(!_inGame);
  // 3.
  _guiCamera = gui::guiCamera(engine());
  // Takes the camera's x and y and stands ten units further along z; with no GUI camera the object
  // keeps its own position.
  if (Camera* c = _guiCamera.get()) transform().setPosition(c->transform().position() + Vec3{0, 0, kDistanceFromCamera});
  // 4.
  loadBtn_modes();
  if (VdAds* ads = VdAds::Instance()) {
    ads->AddListener(this);
    // Remembers the subscription, so that onDestroy does not try to remove a listener that was
    // never added.
    listening_ = true;
  }
  // The pop-up starts hidden whatever state the scene saved it in; only goConsent opens it.
  show(_popup_consent, false);

  using M = eInputMode;
  onButton("btn_resume", [this] { goResume(); });
  onButton("btn_restart", [this] {
    // The choice is handled first and the buttons are hidden afterwards. With no ad bridge,
    // goRestart has already run through adClosed and BtnRestart by the time hideRunButtons is
    // called.
    goRestart();
    hideRunButtons();
  });
  onButton("btn_mainmenu", [this] {
    goMenu();
    hideRunButtons();
  });
  onButton("btn_cruz", [this] { goCruz(); });
  onButton("btn_back", [this] { goBack(); });
  // The three pairs here must stay equal to those in schemeButton, or a scheme would be stored
  // without its button being marked.
  onButton("btn_inputmode1", [this] { setInputMode(M::turnAccelerometer, M::accelerateTouchArea); });
  onButton("btn_inputmode2", [this] { setInputMode(M::turnTouchButton, M::accelerateTouchButton); });
  onButton("btn_inputmode3", [this] { setInputMode(M::turnTouchArea, M::accelerateAutomatic); });
  onButton("btn_sound", [this] { changeSound(); });
  onButton("btn_colourblind", [this] { changeColourBlind(); });
  onButton("btn_ghost", [this] { changeGhost(); });
  onButton("btn_music", [this] {
    // Both stored music keys flip together.
    changeMusic();
    changeMenuMusic();
  });
  onButton("btn_privacy", [this] { goPrivacy("btn_privacy"); });
  onButton("btn_privacypolicy", [this] { goPrivacy("btn_privacypolicy"); });
  onButton("btn_consent", [this] { goConsent(); });
  onButton("btn_revoke", [this] { goRevoke(); });
  onButton("btn_dontRevoke", [this] { goDontRevoke(); });
  onButton("btn_controls", [this] { goControls(); });
}

// Unsubscribes so that the ad bridge does not keep calling a screen that is gone. The instance is
// asked for again, since the bridge may have been destroyed first.
void GuiInGameOptions::onDestroy() {
  TouchScreen::onDestroy();
  if (listening_)
    if (VdAds* ads = VdAds::Instance()) ads->RemoveListener(this);
  listening_ = false;
}

void GuiInGameOptions::setInputMode(eInputMode turn, eInputMode acceleration) {
  Configuration& cfg = Configuration::Instance();
  cfg.setTurnMode(turn);
  cfg.setAccelerationMode(acceleration);
  // The marks are redrawn from what Configuration now holds, so one pass both marks the new scheme
  // and clears the old one.
  loadBtn_modes();
}

void GuiInGameOptions::loadBtn_modes() {
  int on = schemeButton(Configuration::Instance().getInputMode());
  mark(_btn_input1, on == 1);
  mark(_btn_input2, on == 2);
  mark(_btn_input3, on == 3);
}

// True lays the screen out for the options scene, false for a paused run. Back, privacy and
// controls show in the first case; resume, restart and main menu in the second.
void GuiInGameOptions::setMainMenuOptions(bool pValue) {
  show(_btn_back, pValue);
  show(_btn_mainmenu, !pValue);
  show(_btn_resume, !pValue);
  show(_btn_restart, !pValue);
  show(_button_Privacy, pValue);
  VdAds* ads = VdAds::Instance();
  // The consent button needs the options layout, an ad bridge and a consent already given, because
  // the pop-up it opens is for revoking that consent.
  bool consent = pValue && ads && ads->isConsentAccepted();
  show(_button_Consent, consent);
  if (!consent)
    if (GameObject* p = _button_Privacy.get()) {
      // Without the consent button the privacy button moves to local x 0, keeping its height and
      // depth.
      Vec3 at = p->transform().localPosition();
      p->transform().setLocalPosition({0, at.y, at.z});
    }
  show(_button_Controls, pValue);
  if (TextMesh* t = _title.get()) t->text = pValue ? titleOptions : titleInRun;
}

// Works through the volume alone and neither starts nor stops the source; a scene without a music
// source is left as it is.
void GuiInGameOptions::setMusicVolume(bool on) {
  if (GameObject* m = engine().find(names::kMusicSource))
    if (auto* src = m->getComponent<AudioSource>()) src->volume = on ? 1.f : 0.f;
}

// The screens follow at once (their PaletteColour parts watch the setting).
void GuiInGameOptions::changeColourBlind() {
  Configuration& cfg = Configuration::Instance();
  cfg.changeColourBlindSafe();
  mark(_btn_colourBlind, cfg.getColourBlindSafe());
  mark(_btn_ghost, cfg.getGhost());
}

void GuiInGameOptions::changeGhost() {
  Configuration& cfg = Configuration::Instance();
  cfg.changeGhost();
  mark(_btn_ghost, cfg.getGhost());
}

void GuiInGameOptions::changeSound() {
  Configuration& cfg = Configuration::Instance();
  cfg.changeSound();
  mark(_btn_sound, cfg.getSound());
  // Applied to the listener as well as stored, so the switch is heard at once.
  engine().audio().setListenerVolume(cfg.getSound() ? 1.f : 0.f);
}

void GuiInGameOptions::changeMusic() {
  Configuration& cfg = Configuration::Instance();
  cfg.changeMusicInGame();
  mark(_btn_music, cfg.getMusicInGame());
  // In the options scene only the stored key and the mark change here; the volume there follows
  // the menu key, in changeMenuMusic.
  if (_inGame) setMusicVolume(cfg.getMusicInGame());
}

void GuiInGameOptions::changeMenuMusic() {
  Configuration& cfg = Configuration::Instance();
  cfg.changeMusic();
  // The counterpart of changeMusic. The music button calls both, and _inGame lets exactly one of
  // them touch the volume.
  if (!_inGame) setMusicVolume(cfg.getMusic());
}

void GuiInGameOptions::mainMenu() {
  if (Game* g = gameOf(game)) g->setMusic(false);
  scenes::request(engine(), Configuration::Instance().GetSceneWorkShopString());
  // The time scale belongs to the engine and not to this screen, so a value changed during the run
  // would otherwise carry on into the garage.
  engine().time().timeScale = 1;
}

void GuiInGameOptions::BtnRestart() {
  if (Game* g = gameOf(game)) g->init();
}

// Puts the run back in its begin state and then removes the pause screen; without a Game only the
// removal happens.
void GuiInGameOptions::goResume() {
  if (Game* g = gameOf(game)) g->setGameState(eGameState::begin);
  engine().destroy(&gameObject());
}

void GuiInGameOptions::goBack() { scenes::request(engine(), Configuration::Instance().GetSceneWorkShopString()); }

void GuiInGameOptions::goCruz() {
  if (_inGame) goResume();
  else goBack();
}

void GuiInGameOptions::goRestart() {
  if (waitingForAd_) return;  // the first choice stands until its ad has closed
  _restartPressed = true;
  // Set before the ad is requested, because adClosed returns at once while this is false and the
  // path without a bridge would then do nothing.
  waitingForAd_ = true;
  if (VdAds* ads = VdAds::Instance()) ads->OnLose();
  else adClosed();  // no ad bridge: nothing to wait for
}

void GuiInGameOptions::goMenu() {
  if (waitingForAd_) return;
  // Written on each request, since adClosed picks between restart and main menu by this flag
  // alone.
  _restartPressed = false;
  waitingForAd_ = true;
  if (VdAds* ads = VdAds::Instance()) ads->OnLose();
  else adClosed();
}

void GuiInGameOptions::adClosed() {
  // Only the ad this screen asked for, once: a second closing message changes nothing.
  if (!waitingForAd_) return;
  // Lowered before the choice is carried out, so a closing message that arrives during it is
  // ignored.
  waitingForAd_ = false;
  if (_restartPressed) BtnRestart();
  else mainMenu();
}

// Takes the run buttons away once a choice is made. It goes through the _button_ handles, a
// different set from the _btn_ ones that setMainMenuOptions switches for the same actions.
void GuiInGameOptions::hideRunButtons() {
  show(_button_Menu, false);
  show(_button_Restart, false);
  show(_button_Resume, false);
}

void GuiInGameOptions::goPrivacy(const std::string& buttonName) {
  // The button's name picks only the local fallback address. The ad bridge is asked for the same
  // property either way, and its answer replaces the fallback when it has one.
  std::string fallback = Common::identifier(buttonName == "btn_privacy" ? "urlPrivacy" : "urlPrivacyPolicy");
  VdAds* ads = VdAds::Instance();
  std::string url = ads ? ads->GetStringProperty("url_privacy_policy", fallback) : fallback;
  device::urlOpener().open(url);
}

void GuiInGameOptions::goConsent() { show(_popup_consent, true); }

void GuiInGameOptions::goRevoke() {
  // The refusal is stored only when there is an ad bridge; the pop-up closes in both cases.
  if (VdAds* ads = VdAds::Instance()) ads->saveConsentAccepted(false);
  show(_popup_consent, false);
}

void GuiInGameOptions::goDontRevoke() { show(_popup_consent, false); }

void GuiInGameOptions::goControls() {
  // Ignored during a run, where changing scene would abandon the ride.
  if (!_inGame) scenes::request(engine(), kControlsScene);
}

// In a run, back means resume. In the options scene it closes an open consent pop-up first, and
// only the next press leaves for the garage.
void GuiInGameOptions::onBack() {
  if (_inGame) {
    goResume();
    return;
  }
  if (GameObject* popup = _popup_consent.get(); popup && popup->activeSelf()) {
    popup->setActive(false);
    return;
  }
  goBack();
}

}  // namespace sk
