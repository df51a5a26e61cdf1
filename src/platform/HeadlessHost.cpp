/*
 * Drives the engine frame by frame without a window: run() repeats step(), which starts an input
 * frame, applies the script, runs the engine and advances the clock. Script keys come in through
 * key() and become controls by way of the key map. The host registers itself as the input's
 * bindings, so the engine must outlive it.
 */
#include "platform/HeadlessHost.h"

#include "platform/Engine.h"

namespace sk {

HeadlessHost::HeadlessHost(Engine& e) : engine_(e) {
  map_.load(e.prefs());
  e.input().setBindings(this);
}

HeadlessHost::~HeadlessHost() {
  // Another host may have registered since; its bindings are left alone.
  if (engine_.input().bindings() == this) engine_.input().setBindings(nullptr);
}

void HeadlessHost::key(int32_t code, const std::string& name, bool down) {
  Input& in = engine_.input();
  if (down) {
    keysDown_.insert(code);
    in.setKeyPressed(KeyMap::keyName(code));
    if (map_.keyBound(int(Control::Back), code)) in.pressBack();
  } else {
    keysDown_.erase(code);
  }
  // Only the controls this key is bound to change, so scripted control events keep the others.
  for (int c = 0; c < int(Control::Count); ++c) {
    if (!map_.keyBound(c, code)) continue;
    bool held = false;
    // A control bound to two keys stays held until both are up.
    for (int32_t k : map_.keys(c)) held = held || keysDown_.count(k) != 0;
    in.setControl(Control(c), held);
  }
}

bool HeadlessHost::remap(const std::string& binding, bool pad, std::string* err) {
  return map_.remap(engine_.prefs(), binding, pad, err);
}

void HeadlessHost::resetToDefaults() {
  map_.setDefaults();
  KeyMap::clearStored(engine_.prefs());
}

void HeadlessHost::step(float dt) {
  // Must precede the script, because it clears the back press and key names.
  engine_.input().beginFrame();
  if (script_) applyScript(*script_, cursor_, now_, engine_, this);
  if (cursor_.frameTime) dt = *cursor_.frameTime;  // a replay's recorded frame times
  engine_.frame(dt);
  now_ += dt;
}

long HeadlessHost::run(const HeadlessOptions& opt, const std::function<void()>& afterFrame) {
  script_ = opt.script;
  long frames = 0;
  // Rounds to whole frames: 10 seconds at 1/60 gives 600.
  long total = opt.frames > 0 ? opt.frames : long(opt.seconds / opt.frameTime + 0.5);
  while (frames < total && !engine_.quitRequested()) {
    step(opt.frameTime);
    ++frames;
    if (afterFrame) afterFrame();
  }
  return frames;
}

}  // namespace sk
