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

// Desktop controls, named after what they do in a run; keys and pads map onto them.
enum class Control { Accelerate, Brake, Left, Right, Nitro, Horn, Pause, Camera, Back, Count };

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
  float screenWidth() const { return screenW_; }
  float screenHeight() const { return screenH_; }

  // Fed by the host. beginFrame ends touches that ended last frame and marks the rest stationary.
  void beginFrame();
  void touchEvent(int fingerId, TouchPhase phase, Vec2 pos);
  void setAcceleration(Vec3 a) { acceleration_ = a; }
  void pressBack() { backDown_ = true; }
  void setControl(Control c, bool down) { controls_[size_t(c)] = down; }
  void setScreenSize(float w, float h) { screenW_ = w; screenH_ = h; }
  void clear();

 private:
  std::vector<Touch> touches_;
  Vec3 acceleration_{0, 0, -1};  // lying flat
  bool backDown_ = false;
  std::array<bool, size_t(Control::Count)> controls_{};
  std::array<bool, size_t(Control::Count)> prevControls_{};
  float screenW_ = 1280, screenH_ = 720;
};

}  // namespace sk
