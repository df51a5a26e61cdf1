// Scripted input for headless runs: a text file of timed events, one a line, by real time:
//
//   # seconds  event   arguments
//   0.5   touch  0 began 640 360     finger id, phase (began|moved|stationary|ended|canceled), x, y
//   1.0   back                       the back key
//   2.0   tilt   0.3 0 -0.9          the device's acceleration vector
//   3.0   control accelerate down    a desktop control (accelerate|brake|left|right|nitro|horn|pause|camera) down|up
//   4.0   pause                      the application goes to the background
//   5.0   resume                     and comes back
#pragma once
#include <string>
#include <vector>

#include "platform/Input.h"

namespace sk {

class Engine;

struct ScriptEvent {
  enum class Kind { Touch, Back, Tilt, Control, Pause, Resume };
  double time = 0;
  Kind kind = Kind::Back;
  int finger = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec3 v;  // touch position (x, y) or tilt vector
  Control control = Control::Accelerate;
  bool down = false;
};

struct InputScript {
  std::vector<ScriptEvent> events;  // sorted by time
  // Parses the text; on a bad line returns false with "line N: what" in `error`.
  bool parse(const std::string& text, std::string& error);
};

// Feeds the events due by `now` into the engine and advances `next`.
void applyScript(const InputScript& s, size_t& next, double now, Engine& e);

}  // namespace sk
