// The look of a garage upgrade button, with its own touch reading: pressed while a finger is on
// it, dimmed (and its state bar off) when the finger slides or lifts elsewhere.
#pragma once
#include <string>
#include <vector>

#include "platform/Fields.h"

namespace sk {

class EffectButtonUpgrade : public Component {
  SK_COMPONENT(EffectButtonUpgrade)
 public:
  std::vector<std::string> _Img;      // 0 normal, 1 pressed, 2 away
  std::vector<std::string> _Img_bar;  // 0 on, 1 off
  bool isActive = false;

  static void describe(Fields<EffectButtonUpgrade>& f);
  void update() override;
  bool isActiveThis() const { return isActive; }

 private:
  void look(size_t img, size_t bar);
};

}  // namespace sk
