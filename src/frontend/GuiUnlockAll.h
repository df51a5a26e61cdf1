// The unlock-all offer that may pop up as its scene starts (when the settings say it is due):
// asked through the plugin's yes/no prompt; a yes buys unlock-all through the store.
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class GuiUnlockAll : public Component {
  SK_COMPONENT(GuiUnlockAll)
 public:
  int Layer = -1;
  Handle<GameObject> Controls;  // its own buttons, kept hidden: the prompt answers
  bool _show = false;

  static void describe(Fields<GuiUnlockAll>& f);
  void start() override;
  void answered(bool yes);
};

}  // namespace sk
