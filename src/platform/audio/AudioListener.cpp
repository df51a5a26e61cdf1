/*
 * Picks the listener that hears in an engine: awake() enters each listener in a process-wide list,
 * onEnable() stamps it from a rising counter, and active() takes the highest stamp.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(AudioListener)

namespace {
std::vector<AudioListener*>& registry() {
  static std::vector<AudioListener*> r;
  return r;
}
uint64_t g_enableCounter = 0;
}  // namespace

AudioListener::~AudioListener() {
  if (registered_) {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
  }
}

AudioListener* AudioListener::active(const Engine& engine) {
  // Stamps start at 1, so 0 can mean disabled. Of two enabled as 5 and 7 the 7 wins; disabling it
  // lets the 5 hear again.
  AudioListener* best = nullptr;
  for (AudioListener* l : registry())
    if (&l->engine() == &engine && l->enabledOrder_ > 0 && !l->gameObject().destroying() &&
        (!best || l->enabledOrder_ > best->enabledOrder_))
      best = l;
  return best;
}

void AudioListener::awake() {
  if (!registered_) {
    registered_ = true;
    registry().push_back(this);
  }
}

void AudioListener::onEnable() { enabledOrder_ = ++g_enableCounter; }
void AudioListener::onDisable() { enabledOrder_ = 0; }

}  // namespace sk
