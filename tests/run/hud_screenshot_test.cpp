// The in-run screen as a player sees it: the shipped riding scene drawn offscreen after the
// countdown, with the picture kept in the build folder (hud_artifacts/) for a person to open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/device/Device.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/SdlInput.h"
#include "platform/window/WindowHost.h"
#include "core/Configuration.h"
#include "run/Game.h"

namespace sk::test {
namespace {

// Opens a hidden 640 by 360 window on the shipped scene, rides until the run is in play and a
// second beyond, then captures one frame. The picture is saved through hudArtifact, and
// brightPixels counts near-white pixels in boxes around the labels, placed by projecting their
// positions through the GUI camera. Drawing is skipped during the ride and has to be switched on
// again before the capture.
std::string hudArtifact(const std::string& name) {
  std::filesystem::create_directories("hud_artifacts");
  return (std::filesystem::current_path() / "hud_artifacts" / name).string();
}

// Counts pixels whose three colour channels all exceed 220. The box is cut to the image, its right
// and upper edges are exclusive, and y runs from the bottom; a box wholly outside gives 0.
int brightPixels(const Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
      const uint8_t* p = img.pixelFromBottom(x, y);
      if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++n;
    }
  return n;
}

TEST(HudScreenshot, TheRunShowsTheControlsScoreSpeedAndClock) {
  // The final 0 keeps a video driver that is already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  device::resetServices();
  Configuration::Reset();
  log::setQuiet(true);
  std::string dir = (std::filesystem::temp_directory_path() / ("sk_hudshot_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  auto engine = std::make_unique<Engine>(SK_CONTENT_DIR);
  installPhysics(*engine);
  engine->setDataDir(dir);
  engine->prefs().setInt(Configuration::kTutorialShow, 1);
  auto host = std::make_unique<WindowHost>(*engine);
  WindowOptions wo;
  wo.width = 640;
  wo.height = 360;
  wo.hidden = true;
  wo.vsync = false;
  std::string err;
  if (!host->open(wo, err)) {
    host.reset();
    GTEST_SKIP() << "no GL context here: " << err;
  }
  engine->loadSceneNow("SceneInGame");
  Game* game = engine->find("Game")->getComponent<Game>();
  // Ride a second with the throttle held, drawing only the last frame.
  host->renderer()->setSkipping(true);
  host->input().setScripted(Control::Accelerate, true);
  // At most 600 steps, ten seconds of game time, so a countdown that does not end fails the
  // assertion below instead of hanging.
  for (int i = 0; i < 600 && game->getGameState() != eGameState::play; ++i) host->step(1.f / 60.f);
  ASSERT_EQ(game->getGameState(), eGameState::play);
  for (int i = 0; i < 60; ++i) host->step(1.f / 60.f);
  host->renderer()->setSkipping(false);
  host->step(1.f / 60.f);
  Image img;
  host->step(1.f / 60.f, &img);
  ASSERT_FALSE(img.empty());
  EXPECT_TRUE(img.savePng(hudArtifact("hud_ride.png")));

  // Where the labels are, through the GUI camera: white figures over their dark panels.
  Camera* gui = engine->find("GUI Camera")->getComponent<Camera>();
  auto box = [&](const char* name, float halfW, float halfH) {
    GameObject* o = nullptr;
    // Takes the first match that is active in the hierarchy, so an inactive object of the same
    // name is passed over.
    engine->visit([&](GameObject& g) {
      if (g.name == name && g.activeInHierarchy()) o = &g;
      return o == nullptr;
    });
    EXPECT_NE(o, nullptr) << name;
    Vec3 c = o ? gui->worldToScreenPoint(o->transform().position()) : Vec3{};
    // At a height of 360 this is 36 pixels a unit, so the score's box is about 108 by 29 pixels.
    float s = img.height / 10.f;  // pixels per unit of the GUI camera
    return brightPixels(img, int(c.x - halfW * s), int(c.y - halfH * s), int(c.x + halfW * s), int(c.y + halfH * s));
  };
  EXPECT_GT(box("LabelScore", 1.5f, 0.4f), 20) << "score";
  EXPECT_GT(box("LabelSpeed", 1.0f, 0.4f), 20) << "speed";
  EXPECT_GT(box("LabelTimer", 1.0f, 0.4f), 20) << "clock";
  EXPECT_GT(box("btn_pause", 0.4f, 0.4f), 20) << "the pause button";
  // The host was built on the engine, so it goes first; the engine goes before its data folder is
  // deleted.
  host.reset();
  engine.reset();
  std::filesystem::remove_all(dir);
  Configuration::Reset();
  device::resetServices();
  log::setQuiet(false);
}

}  // namespace
}  // namespace sk::test
