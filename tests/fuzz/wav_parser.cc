// Fuzz target for the WAV clip parser: any bytes must give a clip or an error, never a crash
// or a read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes so that the sanitizer sees any overrun.
  std::vector<uint8_t> bytes(data, data + size);
  sk::AudioClip clip;
  std::string error;
  bool ok = sk::audio::decodeWav(bytes.data(), bytes.size(), clip, error);
  if (ok) {
    // A decoded clip is self-consistent.
    if (clip.channels < 1 || clip.channels > 2 || clip.samples.size() % size_t(clip.channels) != 0) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
