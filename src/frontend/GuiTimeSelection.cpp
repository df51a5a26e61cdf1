/*
 * Stores the choice of day or night for the ride and requests the scene to go with it. Both
 * choices run through go(), which reports the input and game modes already in the configuration;
 * those must therefore be set before this screen opens.
 */
#include "frontend/GuiTimeSelection.h"

#include "core/Configuration.h"
#include "core/Names.h"
#include "core/SceneRequest.h"
#include "frontend/MenuSupport.h"
#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiTimeSelection)

GuiTimeSelection::GuiTimeSelection() : TouchScreen(touch_variants::kAnimated) {}

void GuiTimeSelection::describe(Fields<GuiTimeSelection>& f) {
  describeScheme(f);
  f.field("_button_Back", &GuiTimeSelection::_button_Back)
      .field("_button_Day", &GuiTimeSelection::_button_Day)
      .field("_button_Night", &GuiTimeSelection::_button_Night)
      .field("_OrigColor", &GuiTimeSelection::_OrigColor)
      .message("goDay", &GuiTimeSelection::goDay)
      .message("goNight", &GuiTimeSelection::goNight)
      .message("goBack", &GuiTimeSelection::goBack);
}

void GuiTimeSelection::start() {
  onLeavingButton("btn_day", [this] { goDay(); });
  onLeavingButton("btn_night", [this] { goNight(); });
  onLeavingButton("btn_back", [this] { goBack(); });
}

void GuiTimeSelection::go(bool night) {
  Configuration& cfg = Configuration::Instance();
  std::string t = toString(cfg.getInputMode().turnMode);
  // The suffix is added to the mode's own name, so one mode gives two labels, ending in "-DAY" or
  // "-NIGHT".
  std::string m = std::string(toString(cfg.getGameMode())) + (night ? "-NIGHT" : "-DAY");
  menu::event("TimeSelection", "SelectionInput", t, t);
  menu::event("TimeSelection", "SelectionMode", m, m);
  // Stored ahead of the request because the input selection may come next, and the ride scene
  // chosen below is then dropped.
  cfg.setNightMode(night);
  const char* ride = night ? sceneNames::kInGameNight : sceneNames::kInGame;
  scenes::request(engine(), cfg.getInputSelectionShowed() ? ride : sceneNames::kInputSelection);
}

void GuiTimeSelection::goBack() { scenes::request(engine(), sceneNames::kModeSelection); }

}  // namespace sk
