// The touch-button scheme every screen shares. A screen is a component deriving from
// TouchScreen: once a frame it runs its back action when the back key went down, then hands each
// touch to the press, release or slide handler, which hit-test through the "GUI Camera" and run
// the action bound to the touched button's object name. The variant says how long the ray is,
// whether the screen's layer mask applies, whether the release must land on the pressed button,
// when the action runs and what sliding off a button does. Keys and pads work every screen too
// (ButtonFocus): the arrows move a focus over its buttons, Confirm presses the focused one as
// a finger would, and Cancel (like the platform's back key) runs the back action.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Input.h"
#include "ui/ButtonFocus.h"

namespace sk {

struct TouchVariant {
  enum class Run { AfterEffect, AfterDelay, AtOnce, AfterTimerInvoke };
  enum class Slide { None, Animated, Forget };

  float rayLength = 10;
  bool useLayer = true;
  bool releaseOnPressed = false;      // the release acts only on the object the press hit
  bool pressRemembersParent = false;  // press keeps the hit as _InitialSelection, its parent as _ObjectPressed
  Run run = Run::AtOnce;
  float delay = 0;  // scaled seconds, for AfterDelay
  Slide slide = Slide::None;
  bool holdEveryTouch = false;  // a hold handler sees every touch, whatever its phase
};

// The variants the screens use.
namespace touch_variants {
// Motorcycle and rider selection (they also drag the model with a hold handler).
constexpr TouchVariant kSelection{10, true, false, false, TouchVariant::Run::AfterEffect, 0,
                                  TouchVariant::Slide::Animated, true};
// One-against-one and time-of-day screens.
constexpr TouchVariant kAnimated{10, true, false, false, TouchVariant::Run::AfterEffect, 0,
                                 TouchVariant::Slide::Animated, false};
constexpr TouchVariant kMainMenu{10, false, true, false, TouchVariant::Run::AfterDelay, 0.02f};
constexpr TouchVariant kModeSelection{10, true, true, false, TouchVariant::Run::AfterDelay, 0.02f};
constexpr TouchVariant kInputSelection{10, true, false, false, TouchVariant::Run::AfterDelay, 0.02f};
constexpr TouchVariant kWorkShop{10, false, true, false, TouchVariant::Run::AfterDelay, 0.2f};
constexpr TouchVariant kPopupBuy{10, false, true, false, TouchVariant::Run::AtOnce};
constexpr TouchVariant kStore{10, true, false, false, TouchVariant::Run::AfterTimerInvoke};
constexpr TouchVariant kEndGame{10, true, false, false, TouchVariant::Run::AtOnce, 0, TouchVariant::Slide::Forget};
constexpr TouchVariant kPause{20, true, true, true, TouchVariant::Run::AtOnce, 0, TouchVariant::Slide::Forget};
}  // namespace touch_variants

class TouchScreen : public Component {
 public:
  int Layer = -1;  // the screen's button layers
  Handle<GameObject> _ObjectPressed;
  Handle<GameObject> _InitialSelection;
  float _TimerInvoke = 0;
  bool touched = false;
  // The button the keys' focus starts on (empty: the first in reading order).
  std::string focusDefault;

  explicit TouchScreen(TouchVariant v = {}) : variant_(v) {}
  const TouchVariant& variant() const { return variant_; }
  void setVariant(const TouchVariant& v) { variant_ = v; }

  // Derived screens call this from their describe() so designers can set the layer mask.
  template <class T>
  static void describeScheme(Fields<T>& f) {
    f.field("Layer", &T::Layer).field("focusDefault", &T::focusDefault);
  }

  void update() override { readTouches(); }
  void onDestroy() override;

  // Binds a button name to its action; `atOnce` runs it without the variant's delay.
  void onButton(const std::string& name, std::function<void()> action, bool atOnce = false);
  // An action that leaves the screen (loads a scene): once one is on its way the screen acts on
  // no more buttons, however fast they are pressed, unless the load fails.
  void onLeavingButton(const std::string& name, std::function<void()> action, bool atOnce = false);
  bool leaving() const { return leaving_; }
  bool hasAction(const std::string& name) const { return actions_.find(name) != actions_.end(); }

  // The per-frame reading; screens that do more each frame call it from their own update().
  void readTouches();
  void press(Vec2 screen);
  void release(Vec2 screen);
  void slide(Vec2 screen);

  // What a touch at `screen` reaches on this screen (with the variant's mask when `masked`).
  GameObject* hitTestAt(Vec2 screen, bool masked) const { return hitTest(screen, masked); }
  // Whether the keys' focus may rest on `button`: by default, a button this screen acts on.
  virtual bool focusable(const GameObject& button) const { return hasAction(button.name); }
  ButtonFocus& keyFocus() { return focus_; }

 protected:
  virtual void onBack() {}
  virtual void onHold(const Touch&) {}
  // Extra work on a press that hit a button (after the scheme's own).
  virtual void onPressed(GameObject&) {}
  // Work a release does at once on a button with an action, before the action's delay (an
  // analytics event, a setting).
  virtual void beforeAction(GameObject&) {}

 private:
  GameObject* hitTest(Vec2 screen, bool masked) const;
  GameObject* remembered() const;
  void forget();
  void act(GameObject& button);

  struct Action {
    std::function<void()> fn;
    bool atOnce = false;
    bool leaves = false;
  };
  TouchVariant variant_;
  std::map<std::string, Action, std::less<>> actions_;
  ButtonFocus focus_;
  bool leaving_ = false;   // a leaving action is on its way
  bool leaveRan_ = false;  // and it has run
};

}  // namespace sk
