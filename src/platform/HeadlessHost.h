// The headless host: runs the engine with a fixed frame time and scripted input, with the null
// renderer and audio. Tests, demos and benchmarks use it. Scripted keys drive the controls
// through the same key map the window host uses, read from the preferences.
#pragma once
#include <functional>
#include <set>

#include "platform/Script.h"
#include "platform/window/KeyMap.h"

namespace sk {

class Engine;

struct HeadlessOptions {
  float frameTime = 1.f / 60.f;
  double seconds = 10;  // real (host) seconds to run
  long frames = 0;      // above 0: run this many frames instead (a replay runs the recorded ones)
  const InputScript* script = nullptr;
};

class HeadlessHost : public ScriptKeys, public KeyBindings {
 public:
  explicit HeadlessHost(Engine& e);
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // Runs until the time is up or the game quits; `afterFrame` sees every frame. Returns frames run.
  long run(const HeadlessOptions& opt, const std::function<void()>& afterFrame = {});
  // One frame with the script applied; for tests stepping by hand.
  void step(float dt);
  double now() const { return now_; }
  void setScript(const InputScript* s) { script_ = s; }

  // ScriptKeys: a key of the script goes down or up.
  void key(int32_t code, const std::string& name, bool down) override;
  // KeyBindings.
  std::string keysText(int binding) const override { return map_.keysText(binding); }
  std::string padText(int binding) const override { return map_.padText(binding); }
  bool remap(const std::string& binding, bool pad, std::string* err) override;
  void resetToDefaults() override;

 private:
  Engine& engine_;
  const InputScript* script_ = nullptr;
  ScriptCursor cursor_;
  double now_ = 0;
  KeyMap map_;
  std::set<int32_t> keysDown_;
};

}  // namespace sk
