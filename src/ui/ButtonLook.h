// What a button built from a shared template shows: the picture of its child "Icon" and the
// text of its child "Label", set from these fields, so a screen places a template and says only
// what differs (`icon`, `label`, their colours and the label's size).
#pragma once
#include <string>

#include "platform/Fields.h"

namespace sk {

class ButtonLook : public Component {
  SK_COMPONENT(ButtonLook)
 public:
  std::string icon;
  Color iconColor{1, 1, 1, 1};
  std::string label;
  Color labelColor{1, 1, 1, 1};
  float labelSize = 0;  // 0 keeps the template's
  std::string caption;  // the child "Caption", when there is one

  static void describe(Fields<ButtonLook>& f);
  void awake() override;
};

}  // namespace sk
