/*
 * Turns each frame's touches into actions looked up by object name. A press records what it hit, a
 * slide may drop that record, and a release hit-tests again and hands the object to act(), which
 * runs the action now or through invoke() after a delay. act() and readTouches() share the leaving
 * flags: while `leaving_` is set no further action starts, and it clears only when the action has
 * run and no scene is pending.
 */
#include "ui/TouchScreen.h"

#include "ui/ButtonEffect.h"
#include "ui/GuiRaycast.h"
#include "platform/Engine.h"

namespace sk {

// Binding a name again replaces its earlier action, even one bound by onLeavingButton().
void TouchScreen::onButton(const std::string& name, std::function<void()> action, bool atOnce) {
  actions_[name] = {std::move(action), atOnce, false};
}

void TouchScreen::onLeavingButton(const std::string& name, std::function<void()> action, bool atOnce) {
  actions_[name] = {std::move(action), atOnce, true};
}

// slide() passes `masked` as false, so it tests the default raycast layers even when the variant
// uses the screen's own.
GameObject* TouchScreen::hitTest(Vec2 screen, bool masked) const {
  int mask = masked && variant_.useLayer ? Layer : gui::kDefaultRaycastLayers;
  return gui::raycast(engine(), screen, variant_.rayLength, mask).object;
}

GameObject* TouchScreen::remembered() const {
  return variant_.pressRemembersParent ? _InitialSelection.get() : _ObjectPressed.get();
}

void TouchScreen::forget() {
  _ObjectPressed.reset();
  _InitialSelection.reset();
}

void TouchScreen::onDestroy() { focus_.drop(engine()); }

void TouchScreen::readTouches() {
  Input& in = engine().input();
  // A leaving action that ran without a scene on its way (the load failed): the screen stays, so
  // it answers again.
  if (leaving_ && leaveRan_ && engine().pendingScene().empty()) leaving_ = leaveRan_ = false;
  if (in.backPressed() || in.controlPressed(Control::Cancel)) onBack();
  focus_.step(*this);
  for (const Touch& t : in.touches()) {
    switch (t.phase) {
      case TouchPhase::Began: press(t.position); break;
      case TouchPhase::Ended: release(t.position); break;
      case TouchPhase::Moved: slide(t.position); break;
      default: break;
    }
    // Comes after the switch, so a hold handler sees the state that press() or release() has just
    // left.
    if (variant_.holdEveryTouch) onHold(t);
  }
}

void TouchScreen::press(Vec2 screen) {
  touched = false;
  GameObject* hit = hitTest(screen, true);
  if (!hit) return;
  if (variant_.pressRemembersParent) {
    _InitialSelection = hit;
    Transform* parent = hit->transform().parent();
    _ObjectPressed = parent ? &parent->gameObject() : hit;
  } else {
    _ObjectPressed = hit;
    _InitialSelection = hit;
  }
  if (variant_.run == TouchVariant::Run::AfterEffect)
    if (auto* fx = hit->getComponent<ButtonEffect>()) _TimerInvoke = fx->setAnimacionBoton(true);
  onPressed(*hit);
}

void TouchScreen::release(Vec2 screen) {
  touched = false;
  GameObject* hit = hitTest(screen, true);
  GameObject* pressed = remembered();
  // Without releaseOnPressed, the release acts on whatever the finger lifts over, even if the
  // press hit another button or nothing.
  if (!hit || (variant_.releaseOnPressed && hit != pressed)) {
    forget();
    return;
  }
  act(*hit);
  forget();
}

void TouchScreen::slide(Vec2 screen) {
  if (variant_.slide == TouchVariant::Slide::None) return;
  if (variant_.pressRemembersParent) {
    // The pause screens compare parents and forget only the parent: the release still tests
    // the object first pressed.
    GameObject* parent = _ObjectPressed.get();
    if (!parent) return;
    GameObject* hit = hitTest(screen, false);
    Transform* up = hit ? hit->transform().parent() : nullptr;
    GameObject* hitParent = up ? &up->gameObject() : hit;
    if (!hitParent || hitParent->name != parent->name) _ObjectPressed.reset();
    return;
  }
  GameObject* pressed = remembered();
  if (!pressed) return;
  GameObject* hit = hitTest(screen, false);
  // Names are compared, not objects, so sliding onto another object of the same name keeps the
  // press.
  if (hit && hit->name == pressed->name) return;
  if (variant_.slide == TouchVariant::Slide::Animated)
    if (auto* fx = pressed->getComponent<ButtonEffect>()) fx->setAnimacionBotonEnd(true);
  forget();
}

void TouchScreen::act(GameObject& button) {
  auto it = actions_.find(button.name);
  if (it == actions_.end()) {
    // A button without an action still plays its release on animated screens.
    if (variant_.run == TouchVariant::Run::AfterEffect)
      if (auto* fx = button.getComponent<ButtonEffect>()) fx->setAnimacionBotonEnd(true);
    return;
  }
  if (leaving_) return;  // on its way out: no more actions
  // Working on a copy leaves the bound action intact when the wrapper below moves from it, so the
  // button can run again after a failed load.
  std::function<void()> fn = it->second.fn;
  if (it->second.leaves) {
    // Set before any delay starts, so a second button cannot act while the first one waits.
    // `leaveRan_` goes up only after the action, which keeps readTouches() from taking that wait
    // for a failed load.
    leaving_ = true;
    leaveRan_ = false;
    fn = [this, inner = std::move(fn)] {
      inner();
      leaveRan_ = true;
    };
  }
  beforeAction(button);
  float delay = 0;
  // The switch can set `now` but never clears it, so a binding made with `atOnce` skips the delay
  // under each variant.
  bool now = it->second.atOnce;
  switch (variant_.run) {
    case TouchVariant::Run::AtOnce: now = true; break;
    case TouchVariant::Run::AfterDelay: delay = variant_.delay; break;
    case TouchVariant::Run::AfterTimerInvoke: delay = _TimerInvoke; break;
    case TouchVariant::Run::AfterEffect:
      // Plays the release effect and waits for the time it returns; a button without the effect
      // keeps a delay of 0.
      if (auto* fx = button.getComponent<ButtonEffect>()) delay = fx->setAnimacionBotonEnd(true);
      break;
  }
  if (now) fn();
  else invoke(button.name, delay, fn);  // scaled time; goes with the screen
}

}  // namespace sk
