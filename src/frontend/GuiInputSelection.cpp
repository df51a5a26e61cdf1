/*
 * Saves how the player steers and accelerates, then starts the run. Each scheme button writes a
 * pair of modes to Configuration, and loadBtn_modes() marks the buttons from what is stored there,
 * at the start and after each change. Play also records that the screen has been shown, so the
 * difficulty screen skips it later.
 */
#include "frontend/GuiInputSelection.h"

#include "core/Configuration.h"
#include "core/Names.h"
#include "core/SceneRequest.h"
#include "frontend/MenuSupport.h"
#include "platform/Engine.h"
#include "run/GuiInGameOptions.h"
#include "ui/BtnController.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiInputSelection)

GuiInputSelection::GuiInputSelection() : TouchScreen(touch_variants::kInputSelection) {}

void GuiInputSelection::describe(Fields<GuiInputSelection>& f) {
  describeScheme(f);
  f.field("_btn_back", &GuiInputSelection::_btn_back)
      .field("_btn_play", &GuiInputSelection::_btn_play)
      .field("_btn_input1", &GuiInputSelection::_btn_input1)
      .field("_btn_input2", &GuiInputSelection::_btn_input2)
      .field("_btn_input3", &GuiInputSelection::_btn_input3)
      .message("loadBtn_modes", &GuiInputSelection::loadBtn_modes)
      .message("goPlay", &GuiInputSelection::goPlay)
      .message("goBack", &GuiInputSelection::goBack);
}

void GuiInputSelection::start() {
  menu::scaleToScreen(transform());
  // Marks the saved scheme before any button is touched.
  loadBtn_modes();
  using M = eInputMode;
  onButton("btn_inputmode1", [this] { scheme(M::turnAccelerometer, M::accelerateTouchArea); }, true);
  onButton("btn_inputmode2", [this] { scheme(M::turnTouchButton, M::accelerateTouchButton); }, true);
  onButton("btn_inputmode3", [this] { scheme(M::turnTouchArea, M::accelerateAutomatic); }, true);
  onLeavingButton("btn_play", [this] { goPlay(); });
  onLeavingButton("btn_back", [this] { goBack(); });
}

void GuiInputSelection::onPressed(GameObject& button) {
  // Only play and back are remembered; the release acts on whatever it is over anyway.
  if (button.name != "btn_play" && button.name != "btn_back") {
    _ObjectPressed.reset();
    _InitialSelection.reset();
  }
}

// Turn and acceleration modes are always set together, as one scheme. The marks are redrawn
// afterwards because they are read from Configuration.
void GuiInputSelection::scheme(eInputMode turn, eInputMode accelerate) {
  Configuration& cfg = Configuration::Instance();
  cfg.setTurnMode(turn);
  cfg.setAccelerationMode(accelerate);
  loadBtn_modes();
}

void GuiInputSelection::loadBtn_modes() {
  // The number counts from 1, hence the i + 1 below: 2 marks _btn_input2. All three sprites are
  // set each time, so the earlier mark goes away; a number outside 1 to 3 leaves none marked.
  int on = GuiInGameOptions::schemeButton(Configuration::Instance().getInputMode());
  const Handle<GameObject>* buttons[] = {&_btn_input1, &_btn_input2, &_btn_input3};
  for (int i = 0; i < 3; ++i)
    if (GameObject* b = buttons[i]->get())
      if (auto* sprite = b->getComponent<BtnController>()) sprite->changeSprite(on == i + 1);
}

// The flag is set before the run loads. goBack() does not set it, so a player who leaves that way
// meets this screen again.
void GuiInputSelection::goPlay() {
  Configuration& cfg = Configuration::Instance();
  cfg.setInputSelectionShowed();
  std::string t = toString(cfg.getInputMode().turnMode);
  // The name of the turn mode fills both of the last two arguments; the acceleration mode is not
  // reported.
  menu::event("TimeSelection", "SelectionInput", t, t);
  cfg.loadIngame();
}

void GuiInputSelection::goBack() { scenes::request(engine(), sceneNames::kModeSelection); }

}  // namespace sk
