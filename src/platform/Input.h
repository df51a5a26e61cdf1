// Input state for one frame, filled by the host (SDL events, or a script when headless).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace sk {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // pixels, origin bottom-left as the screens expect
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// Desktop controls, named after what they do; keys and pads map onto them. The first ones
// ride; the menu ones move a screen's focus, press the focused button and go back.
enum class Control {
  Accelerate, Brake, Left, Right, Nitro, Horn, Pause, Camera, Back,
  MenuUp, MenuDown, MenuLeft, MenuRight, Confirm, Cancel,
  Count
};
constexpr int kRideControlCount = int(Control::MenuUp);

// The host's key and controller bindings as a screen may show and change them. Bindings are
// numbered as the Controls, then the host's own extras (KeyMap.h names them all).
class KeyBindings {
 public:
  virtual ~KeyBindings() = default;
  virtual std::string keysText(int binding) const = 0;
  virtual std::string padText(int binding) const = 0;
  // "Name=Keys" (with `pad`, controller inputs), stored and used at once; false with `err`.
  virtual bool remap(const std::string& binding, bool pad, std::string* err) = 0;
  // Every binding back to its default, and nothing stored any more.
  virtual void resetToDefaults() = 0;
};

// Sees every input the hosts (real devices, scripts) give the engine, in the order given, and
// when the application is sent to the background: what a recorded run is made of. Changes only:
// a control set to the state it already has, or the same tilt again, is not reported.
class InputObserver {
 public:
  virtual ~InputObserver() = default;
  virtual void touch(int fingerId, TouchPhase phase, Vec2 pos) = 0;
  virtual void back() = 0;
  virtual void tilt(Vec3 a) = 0;
  virtual void control(Control c, bool down) = 0;
  virtual void screen(float w, float h) = 0;
  virtual void paused(bool paused) = 0;
  // The engine starts a frame of `realDt` seconds with what was given since the last one.
  virtual void frameStarts(float realDt) = 0;
};

class Input {
 public:
  // Read by game code.
  int touchCount() const { return int(touches_.size()); }
  const Touch& touch(int i) const { return touches_[size_t(i)]; }
  const std::vector<Touch>& touches() const { return touches_; }
  Vec3 acceleration() const { return acceleration_; }
  bool backPressed() const { return backDown_; }  // the back key went down this frame
  bool control(Control c) const { return controls_[size_t(c)]; }
  bool controlPressed(Control c) const { return controls_[size_t(c)] && !prevControls_[size_t(c)]; }
  bool controlReleased(Control c) const { return !controls_[size_t(c)] && prevControls_[size_t(c)]; }
  float screenWidth() const { return screenW_; }
  float screenHeight() const { return screenH_; }
  // The name of a key, and of a controller input, that went down this frame ("" when none):
  // what a rebinding screen waits for.
  const std::string& keyPressedName() const { return keyName_; }
  const std::string& padPressedName() const { return padName_; }
  // The host's bindings, or null when it has none.
  KeyBindings* bindings() const { return bindings_; }

  // Fed by the host. beginFrame ends touches that ended last frame and marks the rest stationary,
  // then applies the touches queued since.
  void beginFrame();
  void touchEvent(int fingerId, TouchPhase phase, Vec2 pos);
  // A touch that the game itself makes (a keyboard press of a screen button), delivered when the
  // next frame begins, so every screen sees it in the same frame, as a finger's.
  void queueTouch(int fingerId, TouchPhase phase, Vec2 pos);
  void setAcceleration(Vec3 a);
  void pressBack();
  void setControl(Control c, bool down);
  void setScreenSize(float w, float h);
  void setKeyPressed(std::string name) { keyName_ = std::move(name); }
  void setPadPressed(std::string name) { padName_ = std::move(name); }
  void setBindings(KeyBindings* b) { bindings_ = b; }
  // The recorder of a recorded run, or null.
  void setObserver(InputObserver* o) { observer_ = o; }
  InputObserver* observer() const { return observer_; }
  void clear();
  // Takes this frame's input away from the game (something covers it): touches, the back key
  // and key names go, and held controls count as already held, so they press nothing later.
  void swallow();

 private:
  void applyTouch(int fingerId, TouchPhase phase, Vec2 pos);
  std::vector<Touch> touches_;
  std::vector<Touch> queued_;
  Vec3 acceleration_{0, 0, -1};  // lying flat
  bool backDown_ = false;
  std::array<bool, size_t(Control::Count)> controls_{};
  std::array<bool, size_t(Control::Count)> prevControls_{};
  float screenW_ = 1280, screenH_ = 720;
  std::string keyName_, padName_;
  KeyBindings* bindings_ = nullptr;
  InputObserver* observer_ = nullptr;
};

}  // namespace sk
