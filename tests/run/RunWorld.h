// A fresh engine on the test content, with the settings, the phone services and the probes'
// journal reset, and a data folder of its own.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "RunProbes.h"
#include "market/Store.h"
#include "platform/Engine.h"
#include "platform/device/Device.h"
#include "core/Configuration.h"
#include "run/Game.h"

namespace sk::test {

class RunWorld {
 public:
  static constexpr float kFrame = 1.f / 60.f;

  // `beforeLoad` runs once the engine exists and before the scene wakes: the place to write
  // preferences and settings that the scene reads as it starts.
  explicit RunWorld(const std::string& scene = "RunFixture", const std::function<void(Engine&)>& beforeLoad = {}) {
    device::resetServices();
    calls().clear();
    Configuration::Reset();
    engine = std::make_unique<Engine>(SK_TEST_DIR "/content");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "run";
    dir = (std::filesystem::temp_directory_path() / ("sk_run_" + name + "_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine->setDataDir(dir);
    // The tutorial overlay would hold the countdown; most tests want the ride.
    engine->prefs().setInt(Configuration::kTutorialShow, 1);
    if (beforeLoad) beforeLoad(*engine);
    if (!scene.empty()) engine->loadSceneNow(scene);
  }
  ~RunWorld() {
    engine.reset();
    Configuration::Reset();
    device::resetServices();
    std::filesystem::remove_all(dir);
  }

  Game& game() {
    GameObject* o = engine->find("Game");
    Game* g = o ? o->getComponent<Game>() : nullptr;
    if (!g) throw std::runtime_error("no Game in the scene");
    return *g;
  }
  FakeBike* bike() {
    GameObject* b = game().getPlayerCar();
    return b ? b->getComponent<FakeBike>() : nullptr;
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine->frame(dt);
  }
  // Runs real-time frames until the ride starts; false if it never does.
  bool untilPlay(int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (game().getGameState() == eGameState::play) return true;
      engine->frame(kFrame);
    }
    return game().getGameState() == eGameState::play;
  }
  void setCoins(float coins) { Market::Store::Instance()->setCoins(coins); }
  float coins() { return Market::Store::Instance()->Coins(); }
  static device::DesktopVdAdsPlugin& plugin() {
    device::javaBridge();  // the desktop peers come into being on first use
    return *device::desktopVdAdsPlugin();
  }
  void setVideoAvailable(bool on) { plugin().settings().rewardedAvailable = on; }

  std::unique_ptr<Engine> engine;
  std::string dir;
};

}  // namespace sk::test
