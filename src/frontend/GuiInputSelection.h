// The input-scheme screen, shown before the first run: tilt, on-screen buttons or touch areas
// (the chosen one marked), then play or back. Whatever button is under the finger as it lifts
// acts: a scheme at once, play and back 0.02 s later.
#pragma once
#include "core/Enums.h"
#include "platform/Fields.h"
#include "ui/TouchScreen.h"

namespace sk {

class GuiInputSelection : public TouchScreen {
  SK_COMPONENT(GuiInputSelection)
 public:
  Handle<GameObject> _btn_back;
  Handle<GameObject> _btn_play;
  Handle<GameObject> _btn_input1;  // tilt
  Handle<GameObject> _btn_input2;  // on-screen buttons
  Handle<GameObject> _btn_input3;  // touch areas

  GuiInputSelection();
  static void describe(Fields<GuiInputSelection>& f);
  void start() override;

  void loadBtn_modes();
  void goPlay();
  void goBack();

 protected:
  void onPressed(GameObject& button) override;
  void onBack() override { goBack(); }

 private:
  void scheme(eInputMode turn, eInputMode accelerate);
};

}  // namespace sk
