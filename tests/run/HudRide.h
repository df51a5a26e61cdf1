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
    GameObject* o = nullptr;
    engine->visit([&](GameObject& g) {
      if (g.name == name && g.activeInHierarchy()) o = &g;
      return o == nullptr;
    });
    EXPECT_NE(o, nullptr) << name;
    GameObject* cam = engine->find("GUI Camera");
    if (!o || !cam) return {-100, -100};
    Vec3 p = cam->getComponent<Camera>()->worldToScreenPoint(o->transform().position());
    return {p.x, p.y};
  }
  struct Finger {
    int id;
    TouchPhase phase;
    Vec2 where;
  };
  void frame(std::vector<Finger> fingers = {}) {
    engine->input().beginFrame();
    for (auto& f : fingers) engine->input().touchEvent(f.id, f.phase, f.where);
    engine->frame(kHudFrame);
  }
  void seconds(float s) {
    for (int i = 0, n = int(s / kHudFrame + 0.5f); i < n; ++i) frame();
  }
  // A frame in which the back key went down.
  void back() {
    engine->input().beginFrame();
    engine->input().pressBack();
    engine->frame(kHudFrame);
  }
  // A finger put down on the named object and lifted the next frame.
  void tap(const std::string& name) {
    Vec2 p = at(name);
    frame({{7, TouchPhase::Began, p}});
    frame({{7, TouchPhase::Ended, p}});
  }

  std::unique_ptr<Engine> engine;
  std::string dir;
};

// The object of that name in the live hierarchy (active ones first), or null.
inline GameObject* findNamed(Engine& e, const std::string& name) {
  GameObject* found = nullptr;
  e.visit([&](GameObject& g) {
    if (g.name == name && (g.activeInHierarchy() || !found)) found = &g;
    return !(found && found->activeInHierarchy());
  });
  return found;
}

}  // namespace sk::test
