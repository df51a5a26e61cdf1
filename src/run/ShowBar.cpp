/*
 * Slides between two positions that init works out; show only raises a flag, which update follows
 * and later lowers.
 */
#include "run/ShowBar.h"

#include "platform/Engine.h"

namespace sk {

void ShowBar::describe(Fields<ShowBar>& f) { f.message("init", &ShowBar::init).message("show", &ShowBar::show); }

// Call while the bar stands at its shown place, since that position is recorded before it is moved
// aside.
void ShowBar::init(bool pLeft) {
  _show = false;
  _showPos = transform().localPosition();
  _hidePos = _showPos + Vec3{pLeft ? -kHideOffset : kHideOffset, 0, 0};
  transform().setLocalPosition(_hidePos);
}

void ShowBar::update() {
  const float dt = engine().time().deltaTime;
  Vec3 p = transform().localPosition();
  // Exact equality works because the last slide step assigns the target itself. The clock
  // therefore runs only at the shown place.
  if (p.x == _showPos.x) {
    _time += dt;
    if (_time > cMaxShowTime) {
      _show = false;
      _time = 0;
    }
  }
  Vec3 target = _show ? _showPos : _hidePos;
  Vec3 d = target - p;
  float len = d.length(), step = kSlideSpeed * dt;
  // A zero distance takes the first branch, so the division never sees it.
  transform().setLocalPosition(len <= step ? target : p + d * (step / len));
}

SK_REGISTER_COMPONENT(ShowBar)

}  // namespace sk
