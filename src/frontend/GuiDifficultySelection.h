// The race-difficulty screen: easy, normal, hard and extreme opponents, and back. A release
// acts only over the object pressed: the level at once, the race 0.02 s later.
#pragma once
#include "platform/Fields.h"
#include "ui/TouchScreen.h"

namespace sk {

class TextMesh;

class GuiDifficultySelection : public TouchScreen {
  SK_COMPONENT(GuiDifficultySelection)
 public:
  // The rewards shown for each level: filled in the scene.
  Handle<TextMesh> RewardEasy;
  Handle<TextMesh> RewardNormal;
  Handle<TextMesh> RewardHard;
  Handle<TextMesh> RewardExtreme;

  GuiDifficultySelection();
  static void describe(Fields<GuiDifficultySelection>& f);
  void start() override;

  void goOneOnOne();
  void goBack();

 protected:
  void beforeAction(GameObject& button) override;
  void onBack() override { goBack(); }
};

}  // namespace sk
