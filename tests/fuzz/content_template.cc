// Template files are designer data but also the biggest parser we own: any text loads or is
// refused with a ContentError, never a crash, and a refused load leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / "sk_fuzz_content";
    std::filesystem::create_directories(d / "templates");
    sk::log::setQuiet(true);
    return d.string();
  }();
  {
    std::ofstream out(dir + "/templates/T.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  sk::Engine engine(dir);
  try {
    engine.content().buildTemplate(engine, "T", nullptr, false);
  } catch (const sk::ContentError&) {
    if (!engine.roots().empty()) __builtin_trap();
  }
  return 0;
}
