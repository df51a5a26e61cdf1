// The headless host: runs the engine with a fixed frame time and scripted input, with the null
// renderer and audio. Tests, demos and benchmarks use it.
#pragma once
#include <functional>

#include "platform/Script.h"

namespace sk {

class Engine;

struct HeadlessOptions {
  float frameTime = 1.f / 60.f;
  double seconds = 10;  // real (host) seconds to run
  const InputScript* script = nullptr;
};

class HeadlessHost {
 public:
  explicit HeadlessHost(Engine& e) : engine_(e) {}
  // Runs until the time is up or the game quits; `afterFrame` sees every frame. Returns frames run.
  long run(const HeadlessOptions& opt, const std::function<void()>& afterFrame = {});
  // One frame with the script applied; for tests stepping by hand.
  void step(float dt);
  double now() const { return now_; }

 private:
  Engine& engine_;
  const InputScript* script_ = nullptr;
  size_t next_ = 0;
  double now_ = 0;
};

}  // namespace sk
