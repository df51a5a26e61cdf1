// Frames of a real run rendered offscreen: the shipped riding scenes after the countdown, with
// the throttle held. Each check compares against a second frame with one thing taken away, so
// the tests hold while the scenery changes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <set>

#include "App.h"
#include "RunWindow.h"
#include "CommandLine.h"
#include "platform/Report.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/device/Device.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/SdlInput.h"
#include "core/Configuration.h"
#include "run/Game.h"

namespace sk::test {
namespace {

int brightness(Rgb c) { return c.r + c.g + c.b; }

// Mean of |a - b| over a rectangle (bottom-left origin).
double meanDiff(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(a.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(a.width, x1); ++x, ++n) {
      Rgb p = at(a, x, y), q = at(b, x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  return n ? sum / n : 0;
}

double meanBrightness(const Image& img, int x0, int y0, int x1, int y1) {
  double sum = 0;
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x, ++n) sum += brightness(at(img, x, y));
  return n ? sum / n : 0;
}

class RunFrame : public RunWindow {
 protected:
  RunFrame() : RunWindow(640, 360) {}

  // Loads the scene, rides through the countdown and `rideSeconds` with the throttle held,
  // drawing nothing until the end.
  void ride(const char* scene, bool night, float rideSeconds) {
    Configuration::Instance().setNightMode(night);
    engine->loadSceneNow(scene);
    GameObject* go = engine->find("Game");
    ASSERT_NE(go, nullptr);
    game = go->getComponent<Game>();
    ASSERT_NE(game, nullptr);
    host->renderer()->setSkipping(true);
    host->input().setScripted(Control::Accelerate, true);
    for (int i = 0; i < 600 && game->getGameState() != eGameState::play; ++i) host->step(1.f / 60.f);
    ASSERT_EQ(game->getGameState(), eGameState::play);
    for (int i = 0; i < int(rideSeconds * 60); ++i) host->step(1.f / 60.f);
    host->renderer()->setSkipping(false);
    host->step(1.f / 60.f);  // static batches and text atlases are built
  }

  // Where a label's text sits on the screen, as a box around its anchor.
  struct Box {
    int x0, y0, x1, y1;
  };
  Box labelBox(const char* name) {
    GameObject* o = engine->find(name);
    if (!o || !guiCamera()) return {0, 0, 0, 0};
    Vec3 s = guiCamera()->worldToScreenPoint(o->transform().position());
    // Short figures ("0") cover little of a wide box: the box follows the text's length.
    int w = 10;
    if (auto* t = o->getComponent<TextMesh>()) w = 8 + 9 * int(t->text.size());
    return {int(s.x) - w, int(s.y) - 16, int(s.x) + w, int(s.y) + 16};
  }

  Game* game = nullptr;
};

TEST_F(RunFrame, DayShowsRoadMotorcycleAndHudFigures) {
  ride("SceneInGame", false, 1.5f);
  if (HasFatalFailure()) return;
  Image shot = frame();
  ASSERT_TRUE(shot.savePng(artifactPath("run_day.png")));

  // Not blank: the picture has many colours.
  std::set<int> buckets;
  for (int y = 0; y < height; y += 4)
    for (int x = 0; x < width; x += 4) {
      Rgb c = at(shot, x, y);
      buckets.insert((c.r / 32) * 64 + (c.g / 32) * 8 + c.b / 32);
    }
  EXPECT_GT(buckets.size(), 12u);

  GameObject* player = game->getPlayerCar();
  ASSERT_NE(player, nullptr);
  Camera* cam = Camera::main(*engine);
  ASSERT_NE(cam, nullptr);
  Vec3 bikePos = player->transform().position();

  // The road: grey asphalt ahead of the motorcycle.
  Vec3 road = cam->worldToScreenPoint({bikePos.x + 1.2f, 0.02f, bikePos.z + 12});
  ASSERT_GT(road.z, 0);
  Rgb asphalt = at(shot, int(road.x), int(road.y));
  EXPECT_LT(std::abs(asphalt.r - asphalt.b), 40) << asphalt.r << "," << asphalt.g << "," << asphalt.b;
  EXPECT_GT(brightness(asphalt), 60) << "lit by the sun";

  // The motorcycle is drawn where it stands: hiding it changes that part of the picture.
  Vec3 bike = cam->worldToScreenPoint(bikePos + Vec3{0, 0.7f, 0});
  ASSERT_GT(bike.z, 0);
  player->setActive(false);
  Image noBike = frame();
  player->setActive(true);
  noBike.savePng(artifactPath("run_day_without_bike.png"));
  EXPECT_GT(meanDiff(shot, noBike, int(bike.x) - 20, int(bike.y) - 20, int(bike.x) + 20, int(bike.y) + 20), 40);
  EXPECT_LT(meanDiff(shot, noBike, 0, height - 40, 80, height), 5) << "far from the bike nothing changed";

  // The speed and score labels carry figures and their glyphs are drawn: blanking them
  // changes their boxes.
  auto* speed = engine->find("LabelSpeed") ? engine->find("LabelSpeed")->getComponent<TextMesh>() : nullptr;
  auto* score = engine->find("LabelScore") ? engine->find("LabelScore")->getComponent<TextMesh>() : nullptr;
  ASSERT_NE(speed, nullptr);
  ASSERT_NE(score, nullptr);
  EXPECT_GT(std::stoi(speed->text), 0) << "riding, the speed shows";
  EXPECT_FALSE(score->text.empty());
  Box sb = labelBox("LabelSpeed"), cb = labelBox("LabelScore");
  std::string speedText = speed->text, scoreText = score->text;
  for (TextMesh* t : {speed, score}) t->gameObject().setActive(false);
  Image noLabels = frame();
  for (TextMesh* t : {speed, score}) t->gameObject().setActive(true);
  EXPECT_GT(meanDiff(shot, noLabels, sb.x0, sb.y0, sb.x1, sb.y1), 8) << "speed '" << speedText << "'";
  EXPECT_GT(meanDiff(shot, noLabels, cb.x0, cb.y0, cb.x1, cb.y1), 8) << "score '" << scoreText << "'";
}

TEST_F(RunFrame, NightIsDarkButTheHeadlightLightsTheRoad) {
  ride("SceneInGameNight", true, 1.0f);
  if (HasFatalFailure()) return;
  Image shot = frame();
  ASSERT_TRUE(shot.savePng(artifactPath("run_night.png")));
  GameObject* player = game->getPlayerCar();
  ASSERT_NE(player, nullptr);
  Camera* cam = Camera::main(*engine);
  Vec3 p = player->transform().position();

  // The sky and the fields are dark.
  EXPECT_LT(meanBrightness(shot, 0, height * 3 / 4, width / 8, height * 7 / 8), 150);

  // The road in front of the motorcycle is lit by its front light: switching it off darkens it.
  Vec3 ahead = cam->worldToScreenPoint({p.x, 0.02f, p.z + 9});
  ASSERT_GT(ahead.z, 0);
  std::vector<Light*> front;
  for (Light* l : Light::all())
    if (&l->engine() == engine.get() && l->lightType() == LightType::Spot && l->transform().isChildOf(&player->transform()))
      front.push_back(l);
  ASSERT_FALSE(front.empty()) << "the motorcycle has a lit front light at night";
  for (Light* l : front) l->intensity = 0;  // the controller keeps them enabled at night
  Image dark = frame();
  dark.savePng(artifactPath("run_night_without_headlight.png"));
  double lit = meanBrightness(shot, int(ahead.x) - 15, int(ahead.y) - 8, int(ahead.x) + 15, int(ahead.y) + 8);
  double unlit = meanBrightness(dark, int(ahead.x) - 15, int(ahead.y) - 8, int(ahead.x) + 15, int(ahead.y) + 8);
  EXPECT_GT(lit, unlit * 1.5 + 20) << "lit " << lit << " unlit " << unlit;
}

TEST_F(RunFrame, DayAndNightDiffer) {
  ride("SceneInGame", false, 0.2f);
  if (HasFatalFailure()) return;
  double day = meanBrightness(frame(), 0, height / 2, width, height);  // sky and horizon
  engine->loadSceneNow("SceneInGameNight");
  Configuration::Instance().setNightMode(true);
  for (int i = 0; i < 3; ++i) host->step(1.f / 60.f);
  double night = meanBrightness(frame(), 0, height / 2, width, height);
  EXPECT_GT(day, night * 2) << "day " << day << " night " << night;
}

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

// The game binary's own path: a headless run asked for a screenshot renders its last frame
// offscreen and writes it, at the window's size.
TEST(HeadlessScreenshot, TheLastFrameIsWritten) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto dir = std::filesystem::temp_directory_path() / ("sk_render_app_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string shot = artifactPath("headless_run.png");
  std::filesystem::remove(shot);
  Options o;
  ASSERT_TRUE(parseCommandLine({"--headless", "--seconds", "0.5", "--seed", "7", "--data-dir", dir.string(),
                                "--screenshot", shot},
                               o)
                  .ok);
  device::resetServices();
  Configuration::Reset();
  int rc = runApp(o);
  Configuration::Reset();
  device::resetServices();
  std::filesystem::remove_all(dir);
  Image img;
  if (rc != 0 && !std::filesystem::exists(shot)) GTEST_SKIP() << "no offscreen GL here";
  EXPECT_EQ(rc, 0);
  ASSERT_TRUE(img.loadPng(shot));
  EXPECT_EQ(img.width, 1280);
  EXPECT_EQ(img.height, 720);
  int dark = countPixels(img, 0, 0, img.width, img.height, [](Rgb c) { return c.r + c.g + c.b < 30; });
  EXPECT_LT(dark, img.width * img.height / 3) << "a picture, not a black frame";
}

// F12 in the window writes a numbered screenshot into the data folder.
TEST_F(RunFrame, F12SavesAScreenshotInTheDataFolder) {
  engine->loadSceneNow("SceneInGame");
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F12;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  host->step(1.f / 60.f);
  int pngs = 0;
  for (auto& f : std::filesystem::directory_iterator(dir))
    if (f.path().extension() == ".png" && f.path().filename().string().rfind("screenshot-", 0) == 0) {
      ++pngs;
      Image img;
      EXPECT_TRUE(img.loadPng(f.path().string()));
      EXPECT_EQ(img.width, width);
    }
  EXPECT_EQ(pngs, 1);
}

// A window run asked for a report says how it went: frames, frame times, the start and memory.
TEST_F(RunFrame, AWindowRunReportsItsFramesStartAndMemory) {
  engine->loadSceneNow("SceneInGame");
  report::clear(*engine);
  report::enable(*engine, true);
  WindowRunOptions o;
  o.seconds = 0.3;
  long frames = host->run(o);
  nlohmann::json r = report::build(*engine);
  report::enable(*engine, false);
  report::clear(*engine);
  ASSERT_TRUE(r.contains("window"));
  const nlohmann::json& w = r["window"];
  EXPECT_EQ(w["frames"].get<long>(), frames);
  EXPECT_GT(w["peak_rss_mib"].get<double>(), 1.0);
  EXPECT_GT(r["start_to_first_frame_s"].get<double>(), 0.0);
  if (w.contains("frame_ms_median")) {  // more than one frame
    EXPECT_GE(w["frame_ms_p99"].get<double>(), w["frame_ms_median"].get<double>());
    EXPECT_GT(w["fps"].get<double>(), 0.0);
  }
}

}  // namespace
}  // namespace sk::test
