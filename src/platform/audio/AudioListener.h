// Where the sound is heard from: the object's position and orientation. Several may exist (the
// camera's, the player's motorcycle's); the enabled one hears, and when more than one is enabled
// the one enabled most recently wins. With none enabled the world origin hears.
#pragma once
#include <vector>

#include "platform/Fields.h"

namespace sk {

class AudioListener : public Component {
  SK_COMPONENT(AudioListener)
 public:
  AudioListener() = default;
  ~AudioListener() override;

  // The listener that hears in this engine, or null.
  static AudioListener* active(const Engine& engine);

  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  uint64_t enabledOrder_ = 0;  // 0 while disabled
  bool registered_ = false;
};

}  // namespace sk
