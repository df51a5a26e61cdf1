// The shipped game for the front-end tests: a fresh data folder, the service objects the host
// makes, scripted taps by object name, and frames stepped by hand on a fixed clock (headless,
// or in a hidden window on the offscreen driver). Reports are on, so the tests read the
// scenes, the events and the loading progress as the --report file has them.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/Configuration.h"
#include "market/ServiceObjects.h"
#include "market/Store.h"
#include "services/ServiceObjects.h"
#include "platform/Engine.h"
#include "platform/HeadlessHost.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/device/Device.h"
#include "platform/device/Overlay.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/window/WindowHost.h"
#include "ui/ButtonFocus.h"
#include "ui/GuiRaycast.h"

namespace sk::test {

constexpr float kFrame = 1.f / 60.f;

struct FrontSetup {
  int width = 1280, height = 720;
  bool window = false;                      // a hidden window instead of the headless host
  std::function<void(Engine&)> beforeLoad;  // preferences a scene reads as it starts
  std::string dataDir;                      // a folder to keep (a second launch); empty: fresh

  FrontSetup& sized(int w, int h) {
    width = w;
    height = h;
    return *this;
  }
  FrontSetup& inWindow() {
    window = true;
    return *this;
  }
  FrontSetup& before(std::function<void(Engine&)> f) {
    beforeLoad = std::move(f);
    return *this;
  }
};

class FrontWorld {
 public:
  using Setup = FrontSetup;
  explicit FrontWorld(const std::string& scene, Setup s = {}) : setup_(std::move(s)) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    device::resetServices();
    Configuration::Reset();
    log::setQuiet(true);
    engine = std::make_unique<Engine>(SK_CONTENT_DIR);
    installPhysics(*engine);
    report::enable(*engine, true);
    if (setup_.dataDir.empty()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "front";
      dir = (std::filesystem::temp_directory_path() / ("sk_front_" + name + "_" + std::to_string(::getpid()))).string();
      std::filesystem::remove_all(dir);
      owned_ = true;
    } else {
      dir = setup_.dataDir;
    }
    std::filesystem::create_directories(dir);
    engine->setDataDir(dir);
    engine->prefs().open(dir + "/prefs.sqlite");
    engine->input().setScreenSize(float(setup_.width), float(setup_.height));
    if (setup_.window) {
      window = std::make_unique<WindowHost>(*engine);
      WindowOptions o;
      o.width = setup_.width;
      o.height = setup_.height;
      o.hidden = true;
      o.vsync = false;
      std::string err;
      if (!window->open(o, err)) {
        // Without GL the test runs headless; `skipped` says why for the tests that need a window.
        window.reset();
        skipped = "no GL context here: " + err;
        engine->input().setScreenSize(float(setup_.width), float(setup_.height));
      }
    }
    if (!window) headless = std::make_unique<HeadlessHost>(*engine);
    if (setup_.beforeLoad) setup_.beforeLoad(*engine);
    Market::createServiceObjects(*engine);
    Services::createServiceObjects(*engine);
    gui::installTapLocator(*engine);
    if (!scene.empty()) engine->loadSceneNow(scene);
  }
  ~FrontWorld() {
    window.reset();
    headless.reset();
    engine.reset();
    device::OverlayScreens::instance().clear();
    Configuration::Reset();
    device::resetServices();
    log::setQuiet(false);
    if (owned_) std::filesystem::remove_all(dir);
  }

  // One frame with the host's input (and the script, when one is set).
  void frame() {
    if (window) window->step(kFrame);
    else headless->step(kFrame);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Frames until `done` holds or `seconds` of the game's clock have passed; false on the limit.
  bool until(const std::function<bool()>& done, double seconds) {
    int n = int(seconds / kFrame);
    for (int i = 0; i < n; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  bool untilScene(const std::string& name, double seconds = 5) {
    return until([&] { return engine->sceneName() == name; }, seconds);
  }

  // A finger pressing and lifting over the centre of the named button, a frame apart.
  bool tap(const std::string& name) {
    std::optional<Vec2> at = gui::tapPoint(*engine, name);
    if (!at) return false;
    press(*at);
    release(*at);
    return true;
  }
  void press(Vec2 at, int finger = 1) {
    engine->input().beginFrame();
    engine->input().touchEvent(finger, TouchPhase::Began, at);
    engine->frame(kFrame);
  }
  void release(Vec2 at, int finger = 1) {
    engine->input().beginFrame();
    engine->input().touchEvent(finger, TouchPhase::Ended, at);
    engine->frame(kFrame);
  }
  Vec2 at(const std::string& name) {
    std::optional<Vec2> p = gui::tapPoint(*engine, name);
    if (!p) ADD_FAILURE() << name << " is not on screen";
    return p.value_or(Vec2{-100, -100});
  }
  // One frame with the back key.
  void back() {
    engine->input().beginFrame();
    engine->input().pressBack();
    engine->frame(kFrame);
  }

  nlohmann::json reported(const std::string& key) const {
    nlohmann::json r = report::build(*engine);
    return r.contains(key) ? r[key] : nlohmann::json::array();
  }
  Market::Store& store() { return *Market::Store::Instance(); }
  float coins() {
    auto c = store().FindCoin();
    return c ? c->Stock() : 0;
  }

  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessHost> headless;
  std::unique_ptr<WindowHost> window;
  std::string dir;
  std::string skipped;  // why the window could not open

 private:
  Setup setup_;
  bool owned_ = false;
};

}  // namespace sk::test
