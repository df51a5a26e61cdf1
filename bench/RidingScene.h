// The shipped riding scene the simulation benchmarks time: one-way, seeded, sleeping off (it
// would make the step cheaper by chance), ridden until the run is in play with traffic about.
// Also the one way they time riding: real riding frames with the autopilot at the controls, its
// planning timed inside them, then Bullet stepping the same bodies alone.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "autopilot/Autopilot.h"
#include "autopilot/AutopilotInstaller.h"
#include "core/Configuration.h"
#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/BulletWorld.h"
#include "run/Game.h"

namespace sk {

// Hands the frame's driving to the motorcycle's Autopilot and keeps the time it took. It comes
// before the Autopilot on the motorcycle, so it is the driver the motorcycle asks.
class TimedAutopilot : public Component, public CarDriver {
  SK_COMPONENT(TimedAutopilot)
 public:
  double seconds = 0;
  void drive(CarController& car) override {
    Autopilot* a = gameObject().getComponent<Autopilot>();
    if (!a) return;
    auto t0 = std::chrono::steady_clock::now();
    a->drive(car);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};
SK_REGISTER_COMPONENT(TimedAutopilot)

}  // namespace sk

namespace bench {

constexpr float kFrame = 0.02f;  // one physics step per frame

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Seats the timed autopilot on the run's motorcycle when it has none (a new run builds a new one).
inline sk::TimedAutopilot* seatTimedAutopilot() {
  sk::Game* g = sk::Game::instance();
  sk::GameObject* bike = g ? g->getPlayerCar() : nullptr;
  if (!bike || !bike->getComponent<sk::CarController>()) return nullptr;
  auto* d = bike->getComponent<sk::TimedAutopilot>();
  if (!d) {
    d = bike->addComponent<sk::TimedAutopilot>();
    bike->addComponent<sk::Autopilot>();
  }
  return d;
}

// One stretch of riding, per frame: the whole frame, the autopilot's planning within it, and
// Bullet stepping the same bodies alone right after.
struct RidingTimes {
  double frame = 0, planning = 0, bullet = 0;  // seconds
  int frames = 0;                               // frames timed (with a motorcycle to plan for)
  double withoutPlanning() const { return bullet > 0 ? (frame - planning) / bullet : 0; }
  double planningShare() const { return frame > 0 ? planning / frame : 0; }
};

struct RidingScene {
  sk::Engine engine;
  sk::BulletPhysics* physics = nullptr;
  std::function<void()> beforeFrame;  // run before each frame these helpers ride

  // `dataFolder` under the temporary folder; with `autopilot`, the installer seats it on the
  // motorcycle, else the timed autopilot is seated before each frame.
  RidingScene(const std::string& dataFolder, bool autopilot) {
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
    else beforeFrame = [] { seatTimedAutopilot(); };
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

  // Seconds per step of Bullet stepping the world alone `steps` times; the objects are put back
  // in step with their bodies afterwards.
  double bareBulletSteps(int steps) {
    btDiscreteDynamicsWorld& w = physics->world().dynamics();
    auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) w.stepSimulation(kFrame, 0, kFrame);
    double each = since(t0) / steps;
    physics->step(engine, kFrame);
    return each;
  }

  // `n` riding frames timed with the timed autopilot (a scene made without the installer), then
  // a fifth as many bare Bullet steps: long enough to time, short enough that the motorcycle,
  // riding on with no one at the controls, meets nothing much.
  RidingTimes timeRiding(int n) {
    RidingTimes t;
    keepRiding();
    for (int i = 0; i < n; ++i) {
      if ((i & 127) == 127) keepRiding();
      sk::TimedAutopilot* d = seatTimedAutopilot();
      double before = d ? d->seconds : 0;
      auto t0 = Clock::now();
      engine.frame(kFrame);
      double took = since(t0);
      // (A frame that built the motorcycle anew has no planning time to take off.)
      if (!d) continue;
      t.frame += took;
      t.planning += d->seconds - before;
      ++t.frames;
    }
    if (t.frames > 0) {
      t.frame /= t.frames;
      t.planning /= t.frames;
    }
    t.bullet = bareBulletSteps(std::max(10, n / 5));
    return t;
  }
};

}  // namespace bench
