/*
 * Turns each button into a stored game mode and the scene that comes next. A pressed button first
 * passes through beforeAction() for its analytics event, then runs the action bound to its name in
 * start(). The endless modes share ride(), while the race goes through the difficulty screen.
 */
#include "frontend/GuiModeSelection.h"

#include "core/Configuration.h"
#include "core/Names.h"
#include "core/SceneRequest.h"
#include "frontend/MenuSupport.h"
#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiModeSelection)

GuiModeSelection::GuiModeSelection() : TouchScreen(touch_variants::kModeSelection) {}

void GuiModeSelection::describe(Fields<GuiModeSelection>& f) {
  describeScheme(f);
  f.field("_button_Back", &GuiModeSelection::_button_Back)
      .field("_button_OneWay", &GuiModeSelection::_button_OneWay)
      .field("_button_TwoWay", &GuiModeSelection::_button_TwoWay)
      .field("_button_Race", &GuiModeSelection::_button_Race)
      .field("_OrigColor", &GuiModeSelection::_OrigColor)
      .message("goOneWay", &GuiModeSelection::goOneWay)
      .message("goTwoWay", &GuiModeSelection::goTwoWay)
      .message("goOneOnOne", &GuiModeSelection::goOneOnOne)
      .message("goBack", &GuiModeSelection::goBack);
}

void GuiModeSelection::start() {
  menu::scaleToScreen(transform());
  // Clears a night choice left in the configuration by an earlier race or time selection, so it
  // cannot carry over into this ride.
  Configuration::Instance().setNightMode(false);
  onLeavingButton("btn_oneway", [this] { goOneWay(); });
  onLeavingButton("btn_twoway", [this] { goTwoWay(); });
  onLeavingButton("btn_race", [this] { goOneOnOne(); });
  onLeavingButton("btn_back", [this] { goBack(); });
}

void GuiModeSelection::beforeAction(GameObject& button) {
  // Sent on the release, before the delay; the category keeps its trailing space.
  const char* action = button.name == "btn_oneway" ? "Endless_1way"
                       : button.name == "btn_twoway" ? "Endless_2way"
                       : button.name == "btn_race"   ? "Race"
                                                     : nullptr;
  // The back button matches none of the names, so it leaves the action null and sends no event.
  if (action) menu::event("Game_Mode ", "Game_Mode ", action, "Mode_2");
}

namespace {
// The mode is stored before the scene request, so it is already in place if the input selection
// comes first. That detour is taken for as long as the configuration says that screen has not been
// shown.
void ride(Engine& e, eGameMode mode) {
  Configuration& cfg = Configuration::Instance();
  cfg.setGameMode(mode);
  scenes::request(e, cfg.getInputSelectionShowed() ? sceneNames::kInGame : sceneNames::kInputSelection);
}
}  // namespace

void GuiModeSelection::goOneWay() { ride(engine(), eGameMode::OneWay); }
void GuiModeSelection::goTwoWay() { ride(engine(), eGameMode::TwoWay); }

void GuiModeSelection::goOneOnOne() {
  Configuration::Instance().setGameMode(eGameMode::Race);
  scenes::request(engine(), sceneNames::kDifficultySelection);
}

void GuiModeSelection::goBack() {
  // The mark is written before the request, so the garage can already read it when it loads.
  engine().prefs().setString(Configuration::kReturning, "returning");
  scenes::request(engine(), Configuration::Instance().GetSceneWorkShopString());
}

// The back key goes to the garage at once, without touching "returning".
void GuiModeSelection::onBack() { scenes::request(engine(), Configuration::Instance().GetSceneWorkShopString()); }

}  // namespace sk
