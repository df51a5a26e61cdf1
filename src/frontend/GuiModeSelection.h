// The game-mode screen: one-way, two-way, race, back. A release acts only over the object
// pressed: its analytics event at once, the choice 0.02 s later. Always by day from here.
#pragma once
#include "platform/Fields.h"
#include "ui/TouchScreen.h"

namespace sk {

class GuiModeSelection : public TouchScreen {
  SK_COMPONENT(GuiModeSelection)
 public:
  Handle<GameObject> _button_Back;
  Handle<GameObject> _button_OneWay;
  Handle<GameObject> _button_TwoWay;
  Handle<GameObject> _button_Race;
  Color _OrigColor{1, 1, 1, 1};

  GuiModeSelection();
  static void describe(Fields<GuiModeSelection>& f);
  void start() override;

  void goOneWay();
  void goTwoWay();
  void goOneOnOne();
  void goBack();

 protected:
  void beforeAction(GameObject& button) override;
  void onBack() override;
};

}  // namespace sk
