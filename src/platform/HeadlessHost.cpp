#include "platform/HeadlessHost.h"

#include "platform/Engine.h"

namespace sk {

void HeadlessHost::step(float dt) {
  engine_.input().beginFrame();
  if (script_) applyScript(*script_, next_, now_, engine_);
  engine_.frame(dt);
  now_ += dt;
}

long HeadlessHost::run(const HeadlessOptions& opt, const std::function<void()>& afterFrame) {
  script_ = opt.script;
  long frames = 0;
  long total = long(opt.seconds / opt.frameTime + 0.5);
  while (frames < total && !engine_.quitRequested()) {
    step(opt.frameTime);
    ++frames;
    if (afterFrame) afterFrame();
  }
  return frames;
}

}  // namespace sk
