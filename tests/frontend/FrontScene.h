// A shipped front-end scene for tests: the game's content and service objects, physics, a data
// folder of its own whose settings and inventory a test may write before the scene wakes, and
// fingers put on the screen's objects by name.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Configuration.h"
#include "market/IAPListener.h"
#include "market/ServiceObjects.h"
#include "market/Store.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/device/Device.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/TextMesh.h"
#include "services/ServiceObjects.h"
#include "ui/ScreenTouch.h"

namespace sk::test {

constexpr float kFrontFrame = 1.f / 60.f;

class FrontScene {
 public:
  // `beforeLoad` runs once the engine, its data folder and the service objects exist.
  explicit FrontScene(const std::string& scene, const std::function<void(Engine&)>& beforeLoad = {}) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = (std::filesystem::temp_directory_path() /
           ("sk_front_" + std::string(info ? info->name() : "x") + "_" + std::to_string(::getpid())))
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    device::resetServices();
    Market::IAPListener::Instance().reset();
    Configuration::Reset();
    log::setQuiet(true);
    engine = std::make_unique<Engine>();
    installPhysics(*engine);
    engine->setDataDir(dir);
    engine->input().setScreenSize(1280, 720);
    report::enable(*engine, true);
    Market::createServiceObjects(*engine);
    Services::createServiceObjects(*engine);
    if (beforeLoad) beforeLoad(*engine);
    engine->loadSceneNow(scene);
    frames(2);
  }
  ~FrontScene() {
    engine.reset();
    Configuration::Reset();
    device::resetServices();
    log::setQuiet(false);
    std::filesystem::remove_all(dir);
  }

  static Market::Store& store() { return *Market::Store::Instance(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) touchFrame(*engine, {}, kFrontFrame);
  }
  void seconds(float s) { frames(int(s / kFrontFrame + 0.5f)); }
  // A tap and the frames its button's release animation takes before the action runs.
  void tap(const std::string& name) {
    EXPECT_TRUE(tapNamed(*engine, name, kFrontFrame)) << name << " is not on screen";
    seconds(0.3f);
  }
  bool shown(const std::string& name) {
    GameObject* o = findNamed(*engine, name);
    return o && o->activeInHierarchy();
  }
  std::string text(const std::string& name) {
    GameObject* o = findNamed(*engine, name);
    TextMesh* t = o ? o->getComponent<TextMesh>() : nullptr;
    return t ? t->text : "<none>";
  }
  template <class T>
  T* screen() {
    return engine->findObjectOfType<T>();
  }
  nlohmann::json inventory() {
    return nlohmann::json::parse(files::read(files::join(dir, "inventory.json")).value_or("{}"));
  }
  double savedCoins() { return std::stod(inventory()["Currencies"]["coin"]["Stock"].get<std::string>()); }
  int savedLevel(const std::string& ticket) {
    return std::stoi(inventory()["Tickets"][ticket]["Upgrade Level"].get<std::string>());
  }

  std::string dir;
  std::unique_ptr<Engine> engine;
};

}  // namespace sk::test
