// The shipped riding scene the simulation benchmarks time: one-way, seeded, sleeping off (it
// would make the step cheaper by chance), ridden until the run is in play with traffic about.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "autopilot/AutopilotInstaller.h"
#include "core/Configuration.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BulletPhysics.h"
#include "run/Game.h"

namespace bench {

constexpr float kFrame = 0.02f;  // one physics step per frame

struct RidingScene {
  sk::Engine engine;
  sk::BulletPhysics* physics = nullptr;
  std::function<void()> beforeFrame;  // run before each frame these helpers ride

  // `dataFolder` under the temporary folder; with `autopilot`, the installer seats it on the
  // motorcycle, else `beforeFrame` may seat a driver of its own.
  RidingScene(const std::string& dataFolder, bool autopilot, std::function<void()> before = {})
      : beforeFrame(std::move(before)) {
    sk::log::setQuiet(true);
    auto dir = std::filesystem::temp_directory_path() / dataFolder;
    std::filesystem::create_directories(dir);
    engine.setDataDir(dir.string());
    physics = &sk::installPhysics(engine);
    physics->setSleepingAllowed(false);
    engine.random().seed(7);
    sk::Configuration& cfg = sk::Configuration::Instance();
    cfg.setGameMode(sk::eGameMode::OneWay);
    cfg.setTutorialShowed();
    if (autopilot) sk::AutopilotInstaller::install(engine);
    engine.loadSceneNow("SceneInGame");
    // Countdown, then a few seconds of riding so the pool is out on the road.
    frames(int(10 / kFrame));
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      if (beforeFrame) beforeFrame();
      engine.frame(kFrame);
    }
  }

  // Keeps the run going: tops up the clock and, after a crash or the end, starts a new run and
  // rides through its countdown. Called with any timer paused.
  void keepRiding() {
    sk::Game* g = sk::Game::instance();
    if (!g) return;
    if (g->getGameState() != sk::eGameState::play) {
      g->init();
      frames(int(6 / kFrame));
    }
    if (g->getTimer() < 30) g->addTime();
  }

  bool riding() const {
    sk::Game* g = sk::Game::instance();
    return g && g->getGameState() == sk::eGameState::play;
  }
};

}  // namespace bench
