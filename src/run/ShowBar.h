// A HUD bar that slides in from the side when its figure changes, stays 2.5 s, and slides out.
#pragma once
#include "platform/Component.h"
#include "platform/Fields.h"

namespace sk {

class ShowBar : public Component {
  SK_COMPONENT(ShowBar)
 public:
  static constexpr float cMaxShowTime = 2.5f;
  static constexpr float cSlideTime = 1.0f;
  static constexpr float kSlideSpeed = 3.f;  // units per second
  static constexpr float kHideOffset = 2.f;

  float _time = 0;
  Vec3 _showPos;
  Vec3 _hidePos;
  bool _show = false;

  static void describe(Fields<ShowBar>& f);
  void update() override;

  // Positions are the bar's own, relative to the screen, so the screen may move.
  void init(bool pLeft);
  void show() { _show = true; }
};

}  // namespace sk
