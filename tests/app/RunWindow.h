// Shared set-up for the tests that draw a real run: the shipped content in an engine with
// physics, a data folder of its own, the tutorial seen, and a hidden offscreen window of
// `width` x `height`. Tests skip (with the reason) where no GL context exists.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Configuration.h"
#include "platform/Engine.h"
#include "platform/device/Device.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/window/WindowHost.h"

namespace sk::test {

class RunWindow : public ::testing::Test {
 protected:
  RunWindow(int w, int h) : width(w), height(h) {}
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    device::resetServices();
    Configuration::Reset();
    dir = std::filesystem::temp_directory_path() / ("sk_render_run_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine = std::make_unique<Engine>();
    installPhysics(*engine);
    engine->setDataDir(dir.string());
    engine->prefs().setInt(Configuration::kTutorialShow, 1);
    host = std::make_unique<WindowHost>(*engine);
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.vsync = false;
    std::string err;
    if (!host->open(o, err)) {
      host.reset();
      GTEST_SKIP() << "no GL context here: " << err;
    }
  }
  void TearDown() override {
    host.reset();
    engine.reset();
    Configuration::Reset();
    device::resetServices();
    std::filesystem::remove_all(dir);
  }

  // One drawn frame, read back.
  Image frame() {
    Image img;
    host->step(1.f / 60.f, &img);
    return img;
  }

  Camera* guiCamera() {
    for (Camera* c : Camera::allCameras(*engine))
      if (c->gameObject().name == "GUI Camera") return c;
    return nullptr;
  }

  int width, height;
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<WindowHost> host;
};

}  // namespace sk::test
