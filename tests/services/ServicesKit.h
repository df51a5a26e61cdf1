// Shared set-up for the services tests: an engine on the game's own content with a fresh data
// folder, fresh desktop peers, and frames stepped by hand on the engine's clock.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/device/Device.h"

namespace sk::test {

inline std::string freshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("sk_services_" + name + "_" + std::to_string(::getpid()) + "_" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

struct ServicesTest : ::testing::Test {
  std::string dataDir = freshDir("data");
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(SK_CONTENT_DIR);
  void SetUp() override {
    device::resetServices();
    engine->setDataDir(dataDir);
  }
  void TearDown() override {
    device::resetServices();
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }
  void frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) engine->frame(dt);
  }
  // Frames until `done`, for answers that come over a real socket: bounded by a frame count
  // and, so a broken build fails instead of hanging, by a generous wall-clock cap.
  bool pumpUntil(const std::function<bool()>& done, long maxFrames = 100000000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (long i = 0; i < maxFrames && std::chrono::steady_clock::now() < until; ++i) {
      if (done()) return true;
      engine->frame(1.f / 60.f);
      std::this_thread::yield();
    }
    return done();
  }
};

}  // namespace sk::test
