// Keyboard and game-controller use of a touch screen: the arrows (or the d-pad) move a visible
// focus between the screen's buttons, and Confirm (Enter, Space, the pad's A) presses the
// focused one exactly as a finger would, through a touch at its centre that lands when the key
// goes down and lifts when it comes up, so the press and release animations, the release rules
// and the delays are the touch ones.
//
// The buttons are the objects whose name the screen acts on and which a touch at their centre
// would reach (nothing covers them). They are ordered as the eye reads them, rows from the top,
// left to right; an arrow goes to the nearest button that way, or on along that order at an
// edge. The focus shows once a key or pad was used and hides when a finger touches the screen.
// Where several screens are up at once, the one started last that has buttons takes the keys.
#pragma once
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"

namespace sk {

class Engine;
class GameObject;
class SpriteRenderer;
class TouchScreen;

class ButtonFocus {
 public:
  static constexpr int kFinger = 800;            // the keys' own finger
  static constexpr float kRepeatAfter = 0.4f;    // real seconds an arrow is held before it repeats
  static constexpr float kRepeatEvery = 0.15f;
  static constexpr float kRingMargin = 0.14f;    // world units around the button
  static constexpr const char* kRingTexture = "gui/focus.png";

  // One frame for `screen`: arrows, Confirm, and the ring.
  void step(TouchScreen& screen);
  // The screen goes: a press still held is lifted, the ring goes with the screen.
  void drop(Engine& e);

  GameObject* focused() const { return focused_.get(); }
  bool visible() const;
  void focus(GameObject* button) { focused_ = button; }

  // The buttons of a screen in reading order.
  static std::vector<GameObject*> buttons(TouchScreen& screen);
  // The button an arrow leads to from `from` (dx, dy one of the four directions), or null.
  static GameObject* next(const std::vector<GameObject*>& ordered, GameObject* from, int dx, int dy);
  // Where a button's picture is centred in the world and in pixels.
  static bool centre(const GameObject& button, Vec3& world, Vec2& pixels);
  // Whether keys or a pad were used last in this engine (the focus shows).
  static bool keyboardMode(const Engine& e);

 private:
  void showRing(TouchScreen& screen, bool show);
  Handle<GameObject> focused_;
  Handle<GameObject> ring_;
  bool pressing_ = false;
  Vec2 pressedAt_;
  float heldFor_ = 0;
  float repeatIn_ = 0;
};

}  // namespace sk
