// The tutorial overlay shown before the first run: the back key or a tap on its picture closes
// it for good, and in a run so do Confirm and Cancel on a keyboard or pad. While it shows, the
// countdown waits.
#pragma once
#include "platform/Component.h"
#include "platform/Fields.h"

namespace sk {

class TutorialController : public Component {
  SK_COMPONENT(TutorialController)
 public:
  static constexpr const char* kPictureName = "Sprite_Tutorial";

  static void describe(Fields<TutorialController>& f);
  void update() override;
  void close();
};

}  // namespace sk
