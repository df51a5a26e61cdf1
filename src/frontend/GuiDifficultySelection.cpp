/*
 * Turns the choice of a level into a race. The four level buttons share one action, goOneOnOne(),
 * so the level itself is saved beforehand by beforeAction(), which knows the button by its name.
 * The race and the screens after it take the level from Configuration, not from this object.
 */
#include "frontend/GuiDifficultySelection.h"

#include "core/Configuration.h"
#include "core/Names.h"
#include "core/SceneRequest.h"
#include "frontend/MenuSupport.h"
#include "platform/Engine.h"
#include "platform/render/TextMesh.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiDifficultySelection)

GuiDifficultySelection::GuiDifficultySelection() : TouchScreen(touch_variants::kModeSelection) {}

void GuiDifficultySelection::describe(Fields<GuiDifficultySelection>& f) {
  describeScheme(f);
  f.field("RewardEasy", &GuiDifficultySelection::RewardEasy)
      .field("RewardNormal", &GuiDifficultySelection::RewardNormal)
      .field("RewardHard", &GuiDifficultySelection::RewardHard)
      .field("RewardExtreme", &GuiDifficultySelection::RewardExtreme)
      .message("goOneOnOne", &GuiDifficultySelection::goOneOnOne)
      .message("goBack", &GuiDifficultySelection::goBack);
}

void GuiDifficultySelection::start() {
  menu::scaleToScreen(transform());
  // These names must match those in beforeAction(); a button missing there would start a race at
  // the level saved last.
  for (const char* b : {"btn_easy", "btn_normal", "btn_hard", "btn_extreme"})
    onLeavingButton(b, [this] { goOneOnOne(); });
  onLeavingButton("btn_back", [this] { goBack(); });
}

// Runs for btn_back too, which matches no entry and so leaves the saved level alone. "btn_hard",
// for example, stores eIALevel::Hard.
void GuiDifficultySelection::beforeAction(GameObject& button) {
  struct Level {
    const char* button;
    eIALevel level;
  };
  static constexpr Level kLevels[] = {{"btn_easy", eIALevel::Basic},
                                      {"btn_normal", eIALevel::Medium},
                                      {"btn_hard", eIALevel::Hard},
                                      {"btn_extreme", eIALevel::Extreme}};
  for (const Level& l : kLevels)
    if (button.name == l.button) Configuration::Instance().setRaceModeDifficult(l.level);
}

void GuiDifficultySelection::goOneOnOne() {
  Configuration& cfg = Configuration::Instance();
  cfg.setGameMode(eGameMode::Race);
  // The input screen comes in between until its own play button has set this flag; after that the
  // race starts directly.
  scenes::request(engine(), cfg.getInputSelectionShowed() ? sceneNames::kInGame : sceneNames::kInputSelection);
}

void GuiDifficultySelection::goBack() { scenes::request(engine(), sceneNames::kModeSelection); }

}  // namespace sk
