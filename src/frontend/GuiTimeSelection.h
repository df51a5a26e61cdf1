// The time-of-day screen: day, night, back. The buttons play their press and release
// animation; the choice follows the release animation with its two analytics events.
#pragma once
#include "platform/Fields.h"
#include "ui/TouchScreen.h"

namespace sk {

class GuiTimeSelection : public TouchScreen {
  SK_COMPONENT(GuiTimeSelection)
 public:
  Handle<GameObject> _button_Back;
  Handle<GameObject> _button_Day;
  Handle<GameObject> _button_Night;
  Color _OrigColor{1, 1, 1, 1};

  GuiTimeSelection();
  static void describe(Fields<GuiTimeSelection>& f);
  void start() override;

  void goDay() { go(false); }
  void goNight() { go(true); }
  void goBack();

 protected:
  void onBack() override { goBack(); }

 private:
  void go(bool night);
};

}  // namespace sk
