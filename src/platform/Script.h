// Scripted input for headless runs: a text file of timed events, one a line, by real time:
//
//   # seconds  event   arguments
//   0.5   touch  0 began 640 360     finger id, phase (began|moved|stationary|ended|canceled), x, y
//   1.0   back                       the back key
//   2.0   tilt   0.3 0 -0.9          the device's acceleration vector
//   3.0   control accelerate down    a desktop control (accelerate|brake|left|right|nitro|horn|pause|
//                                    camera|back|menuup|menudown|menuleft|menuright|confirm|cancel) down|up
//   3.5   key    Return down         a key by its name in the key map ("Up", "Return", "Escape") down|up;
//                                    it drives whatever the key is bound to, as a real key would
//   4.0   pause                      the application goes to the background
//   5.0   resume                     and comes back
//   6.0   tap    btn_play            press over the centre of the named on-screen object as the
//                                    screens' camera sees it, released a frame later
//   7.0   frame  0.0166666675        the host's frame time from this frame on (a recorded run
//                                    replays the frame times it was played with)
//   8.0   screen 1280 720            the screen's size in pixels, as the touches' positions see it
//
// A key and a control event on the same control override each other (the last one holds).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Input.h"

namespace sk {

class Engine;

struct ScriptEvent {
  enum class Kind { Touch, Back, Tilt, Control, Pause, Resume, Key, Tap, Frame, Screen };
  double time = 0;
  Kind kind = Kind::Back;
  int finger = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec3 v;  // touch position (x, y), tilt vector, screen size (x, y), frame time (x)
  Control control = Control::Accelerate;
  bool down = false;
  int32_t key = 0;   // the key's code
  std::string name;  // the tapped object, or the key's name
};

struct InputScript {
  std::vector<ScriptEvent> events;  // sorted by time
  // Parses the text; on a bad line returns false with "line N: what" in `error`.
  bool parse(const std::string& text, std::string& error);
};

// The names a script gives touch phases and controls.
const char* scriptPhaseName(TouchPhase p);
const char* scriptControlName(Control c);

// Where a script's keys go: each host turns them into its controls as its own keys are.
class ScriptKeys {
 public:
  virtual ~ScriptKeys() = default;
  virtual void key(int32_t code, const std::string& name, bool down) = 0;
};

// Where on the screen a tap on an object lands: pixels, or nullopt when nothing of that name is
// on screen. The game installs it (it knows which camera draws the screens).
using TapLocator = std::function<std::optional<Vec2>(Engine&, const std::string& name)>;
void setTapLocator(Engine& e, TapLocator locator);

// How far a host has got through its script.
struct ScriptCursor {
  size_t next = 0;
  struct Release {
    int finger;
    Vec2 at;
  };
  std::vector<Release> releases;  // taps to lift at the next call
  int nextTapFinger = 0;
  std::optional<float> frameTime;  // set by a "frame" event: the host runs its frames this long
};

// Finger ids of scripted taps (well clear of real fingers and the mouse).
constexpr int kScriptTapFinger = 900;

// Feeds the events due by `now` into the engine and advances the cursor; keys go to `keys`
// (dropped, with a warning, without one).
void applyScript(const InputScript& s, ScriptCursor& c, double now, Engine& e, ScriptKeys* keys = nullptr);

}  // namespace sk
