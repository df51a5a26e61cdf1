// Hostile recording files must be refused with a reason or read whole, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sk::RecordedRun run;
  std::string err;
  if (sk::parseRecording(std::string(reinterpret_cast<const char*>(data), size), "Skarnorid 0.1", run, err)) {
    if (run.frames <= 0 || !run.setup.is_object()) __builtin_trap();
  } else if (err.empty()) {
    __builtin_trap();  // a refusal must say why
  }
  return 0;
}
