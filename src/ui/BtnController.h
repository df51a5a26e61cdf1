// The on/off picture of a toggle button.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class BtnController : public Component {
  SK_COMPONENT(BtnController)
 public:
  Handle<GameObject> _btnOn;
  std::vector<std::string> Img_OnOff;  // 0 on, 1 off

  static void describe(Fields<BtnController>& f);
  void changeSprite(bool pEnabled);
};

}  // namespace sk
