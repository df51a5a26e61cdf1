// Recorded runs (--record, --replay): the seed and set-up a run started from and every input it
// was given, frame by frame, with the frame times it was played at. The file is an input script
// (Script.h) whose set-up lines start with "#!", so the script reader skips them:
//
//   #! skarnorid-recording 1          the format's version
//   #! game Skarnorid 0.1             the game that recorded it (another game rides differently)
//   #! seed 1234
//   #! setup {...}                    one JSON line: what the game needs to start the same run
//   0 screen 1280 720
//   0 frame 0.0166666675
//   0.5 control accelerate down
//   ...
//   #! end 3600 9f3c0a5e1d2b4c68      frames played, and a check sum of every line above
//
// Times are written exactly (the host adds the same frame times up the same way on a replay),
// so every event lands in the frame it was given in.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Input.h"
#include "platform/Prefs.h"
#include "platform/Script.h"

namespace sk {

class Engine;

struct RecordedRun {
  static constexpr int kFormatVersion = 1;
  std::string game;
  uint64_t seed = 0;
  nlohmann::json setup = nlohmann::json::object();
  InputScript script;
  long frames = 0;
};

// Reads a recording made by `game`; false with a message for the player when the text is not a
// recording, is of another format version or another game, or is damaged (cut short, changed).
bool parseRecording(const std::string& text, const std::string& game, RecordedRun& out, std::string& error);

// Writes down what the engine's input is given while it lives.
class RunRecorder : public InputObserver {
 public:
  RunRecorder(Engine& e, std::string game, uint64_t seed, nlohmann::json setup);
  ~RunRecorder() override;
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // The whole file as it stands now, end line included.
  std::string text() const;
  long frames() const { return frames_; }

  void touch(int fingerId, TouchPhase phase, Vec2 pos) override;
  void back() override;
  void tilt(Vec3 a) override;
  void control(Control c, bool down) override;
  void screen(float w, float h) override;
  void paused(bool paused) override;
  void frameStarts(float realDt) override;

 private:
  void event(const std::string& what);
  Engine& engine_;
  std::string head_, body_;
  double now_ = 0;  // as the hosts count it: the sum of the frame times so far
  float lastDt_ = -1;
  long frames_ = 0;
};

// A preferences snapshot as JSON (integers, floating numbers, texts) and back; restore gives
// false, setting nothing, when the JSON is not one.
nlohmann::json prefsSnapshot(const Prefs& p);
bool restorePrefs(Prefs& p, const nlohmann::json& snapshot);

}  // namespace sk
