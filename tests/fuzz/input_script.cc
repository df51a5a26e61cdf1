// Hostile scripted-input files must give an error or events, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sk::InputScript s;
  std::string err;
  if (s.parse(std::string(reinterpret_cast<const char*>(data), size), err)) {
    for (size_t i = 1; i < s.events.size(); ++i)
      if (s.events[i].time < s.events[i - 1].time) __builtin_trap();
  } else if (err.empty()) {
    __builtin_trap();  // a failure must say why
  }
  return 0;
}
