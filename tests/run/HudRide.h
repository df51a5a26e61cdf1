// The shipped riding scene for the in-run screen's tests: a chosen input scheme, fingers put
// on the screen's objects by name through the "GUI Camera", frames stepped by hand.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/device/Device.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/Camera.h"
#include "core/Configuration.h"
#include "core/Enums.h"
#include "run/Game.h"
#include "run/HUD.h"
#include "ui/ScreenTouch.h"

namespace sk::test {

constexpr float kHudFrame = 1.f / 60.f;

// The shipped day scene with a chosen input scheme, past its countdown.
class HudRide {
 public:
  // `beforeLoad` runs once the engine and its data folder exist, before the scene wakes.
  explicit HudRide(sInputMode scheme = {}, bool tutorialSeen = true,
                   const std::function<void(Engine&)>& beforeLoad = {}) {
    device::resetServices();
    Configuration::Reset();
    log::setQuiet(true);
    engine = std::make_unique<Engine>(SK_CONTENT_DIR);
    dir = (std::filesystem::temp_directory_path() / ("sk_hud_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine->setDataDir(dir);
    engine->input().setScreenSize(1280, 720);
    engine->prefs().setInt(Configuration::kTutorialShow, tutorialSeen ? 1 : 0);
    Configuration::Instance().setTurnMode(scheme.turnMode);
    Configuration::Instance().setAccelerationMode(scheme.accelerateMode);
    installPhysics(*engine);
    if (beforeLoad) beforeLoad(*engine);
    engine->loadSceneNow("SceneInGame");
    // The figures under test are the screen's, not the traffic's: a long test must not end in a
    // crash into a passing truck.
    if (GameObject* spawner = engine->find("IACarSpawner")) engine->destroy(spawner);
  }
  ~HudRide() {
    engine.reset();
    Configuration::Reset();
    device::resetServices();
    log::setQuiet(false);
    std::filesystem::remove_all(dir);
  }

  Game& game() { return *engine->find("Game")->getComponent<Game>(); }
  HUD* hud() {
    GameObject* o = engine->findWithTag("HUD");
    return o ? o->getComponent<HUD>() : nullptr;
  }
  CarController* bike() {
    GameObject* b = game().getPlayerCar();
    return b ? b->getComponent<CarController>() : nullptr;
  }
  // Runs frames until the countdown has let the ride begin.
  bool ride() {
    for (int i = 0; i < 600 && game().getGameState() != eGameState::play; ++i) frame();
    return game().getGameState() == eGameState::play;
  }
  // The pixel under the middle of a named object of the in-run screen.
  Vec2 at(const std::string& name) {
    std::optional<Vec2> p = screenPointOf(*engine, name);
    EXPECT_TRUE(p.has_value()) << name;
    return p.value_or(Vec2{-100, -100});
  }
  void frame(std::vector<Finger> fingers = {}) { touchFrame(*engine, fingers, kHudFrame); }
  void seconds(float s) {
    for (int i = 0, n = int(s / kHudFrame + 0.5f); i < n; ++i) frame();
  }
  void back() { backFrame(*engine, kHudFrame); }
  void tap(const std::string& name) { EXPECT_TRUE(tapNamed(*engine, name, kHudFrame)) << name; }

  std::unique_ptr<Engine> engine;
  std::string dir;
};

}  // namespace sk::test
