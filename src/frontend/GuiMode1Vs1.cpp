/*
 * Shows the tournament level, settles by a random draw whether the coming race is ridden at night,
 * and turns the buttons into a game mode plus a scene request. The night choice is stored in
 * Configuration as the screen starts, so it is fixed before a race is picked. The on-screen back
 * button and the back key lead to different scenes.
 */
#include "frontend/GuiMode1Vs1.h"

#include "core/Configuration.h"
#include "core/Names.h"
#include "core/SceneRequest.h"
#include "frontend/MenuSupport.h"
#include "platform/Engine.h"
#include "platform/render/TextMesh.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiMode1Vs1)

GuiMode1Vs1::GuiMode1Vs1() : TouchScreen(touch_variants::kAnimated) {}

void GuiMode1Vs1::describe(Fields<GuiMode1Vs1>& f) {
  describeScheme(f);
  f.field("Txt_Level", &GuiMode1Vs1::Txt_Level)
      .field("_button_Back", &GuiMode1Vs1::_button_Back)
      .field("_button_Mirror", &GuiMode1Vs1::_button_Mirror)
      .field("_button_Tournament", &GuiMode1Vs1::_button_Tournament)
      .message("goMirror", &GuiMode1Vs1::goMirror)
      .message("goTournament", &GuiMode1Vs1::goTournament)
      .message("goBack", &GuiMode1Vs1::goBack);
}

void GuiMode1Vs1::start() {
  menu::scaleToScreen(transform());
  Configuration& cfg = Configuration::Instance();
  int level = cfg.getLevelTournament();
  if (TextMesh* t = Txt_Level.get()) t->text = "Level " + std::to_string(level);
  // The draw runs from 1 to 32, the upper bound being left out. Level 1 is never at night, level 9
  // is for the draws 1 to 8 (a quarter), and from level 33 on it is night each time.
  cfg.setNightMode(nightFor(engine().random().range(1, kNightDraws + 1), level));
  onLeavingButton("btn_Mirror", [this] { goMirror(); });
  onLeavingButton("btn_Tournament", [this] { goTournament(); });
  onLeavingButton("btn_back", [this] { goBack(); });
}

// Both races load the day scene even at night: the run reads the night choice itself.
void GuiMode1Vs1::goMirror() {
  Configuration::Instance().setGameMode(eGameMode::Race);
  scenes::request(engine(), sceneNames::kInGame);
}

void GuiMode1Vs1::goTournament() {
  Configuration::Instance().setGameMode(eGameMode::RaceT);
  scenes::request(engine(), sceneNames::kInGame);
}

void GuiMode1Vs1::goBack() { scenes::request(engine(), sceneNames::kModeSelection); }

void GuiMode1Vs1::onBack() { scenes::request(engine(), sceneNames::kConductorSelection); }

}  // namespace sk
