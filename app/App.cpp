#include "App.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/HeadlessHost.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/audio/Audio.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/KeyMap.h"
#include "platform/window/WindowHost.h"
#include "platform/physics/BulletPhysics.h"
#include "market/ServiceObjects.h"
#include "platform/device/Device.h"
#include "services/ServiceObjects.h"

namespace sk {

namespace {
constexpr const char* kDefaultScene = "SceneInGame";
constexpr double kDefaultHeadlessSeconds = 60;

bool writeReport(const Engine& engine, const std::string& path, long frames, double simSeconds, double wallSeconds) {
  nlohmann::json j = report::build(engine);
  j["frames"] = frames;
  j["sim_seconds"] = simSeconds;
  j["wall_seconds"] = wallSeconds;
  return files::writeAtomic(path, j.dump(2) + "\n");
}
}  // namespace

int runApp(const Options& o) {
  auto wallStart = std::chrono::steady_clock::now();
  // The console keeps to what a player must know; the log file has every line.
  log::setConsoleLevel(o.verbose ? LogLevel::Debug : LogLevel::Notice);
  Engine engine(o.contentDir.empty() ? files::shippedContentDir() : o.contentDir);
  log::info("content: " + engine.content().root());
  installAudio(engine);
  installPhysics(engine);
  report::enable(engine, !o.reportFile.empty());

  std::string dataDir = o.dataDir.empty() ? files::defaultDataDir() : o.dataDir;
  engine.setDataDir(dataDir);
  if (!files::makeDirs(dataDir)) log::warning("cannot create the data folder " + dataDir + "; nothing will be saved");
  if (!log::openFile(dataDir)) log::warning("cannot write the log file in " + dataDir);
  struct CloseLog {
    ~CloseLog() { log::closeFile(); }
  } closeLog;
  engine.prefs().open(files::join(dataDir, "prefs.sqlite"));
  engine.random().seed(o.seed.value_or(uint64_t(std::chrono::system_clock::now().time_since_epoch().count())));

  InputScript script;
  if (!o.inputFile.empty()) {
    auto text = files::read(o.inputFile);
    if (!text) {
      std::fprintf(stderr, "skarnorid: cannot read the input script %s\n", o.inputFile.c_str());
      return 2;
    }
    std::string err;
    if (!script.parse(*text, err)) {
      std::fprintf(stderr, "skarnorid: %s: %s\n", o.inputFile.c_str(), err.c_str());
      return 2;
    }
  }

  // Remapped controls are remembered; the window host reads them when it opens.
  KeyMap map;
  map.load(engine.prefs());
  for (int pad = 0; pad < 2; ++pad)
    for (const std::string& binding : pad ? o.padBinds : o.keyBinds) {
      std::string err;
      if (!map.remap(engine.prefs(), binding, pad != 0, &err)) {
        std::fprintf(stderr, "skarnorid: %s %s: %s\n", pad ? "--bind-pad" : "--bind", binding.c_str(), err.c_str());
        return 2;
      }
    }

  bool shotFailed = false;
  // The window when there is a display and nobody asked for headless; otherwise the headless
  // host, which renders (offscreen) only when a screenshot is wanted.
  bool windowed = !o.headless;
  std::string why;
  if (windowed && !WindowHost::displayAvailable(&why)) {
    log::notice("no display (" + why + "); running headless");
    windowed = false;
  }
  std::unique_ptr<WindowHost> window;
  if (windowed || !o.screenshotFile.empty()) {
    if (!windowed) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window = std::make_unique<WindowHost>(engine);
    WindowOptions wo;
    wo.fullscreen = o.fullscreen && windowed;
    wo.hidden = !windowed;
    wo.vsync = windowed;
    // A player's window remembers the shader variants it drew, so the next start builds them
    // before the ride needs them.
    if (windowed) wo.variantCache = WindowHost::defaultVariantCache();
    std::string err;
    if (!window->open(wo, err)) {
      log::warning("cannot open a window (" + err + "); running headless" +
                   (o.screenshotFile.empty() ? "" : " without the screenshot"));
      window.reset();
      windowed = false;
      if (!o.screenshotFile.empty()) shotFailed = true;
    }
  }
  Options effective = o;
  effective.headless = !windowed;
  // The night scene is ridden with the night settings (headlights on), as the menus pair them.
  if (o.scene == "SceneInGameNight") effective.night = true;
  applyGameOptions(effective, engine);
  // A launch from a notification carries its name, as the phone's launch request does.
  if (!o.openedFromNotification.empty())
    device::currentActivity().intentExtras[device::DesktopNotificationService::kNameArgument] = o.openedFromNotification;
  // A player at the screen gets store pages in the desktop's browser.
  if (windowed)
    if (auto* opener = device::desktopUrlOpener()) opener->setProgram("xdg-open");
  // The plugin bridge, the inventory and the purchase manager live for the whole run, and so
  // do the notification bridge, the leaderboard reporter and the cross-promotion list.
  Market::createServiceObjects(engine);
  Services::createServiceObjects(engine);
  std::string scene = !o.scene.empty() ? o.scene : o.night ? "SceneInGameNight" : kDefaultScene;
  try {
    engine.loadSceneNow(scene);
  } catch (const ContentError& e) {
    std::fprintf(stderr, "skarnorid: %s\n", e.what());
    return 1;
  }

  long frames = 0;
  if (windowed) {
    WindowRunOptions wr;
    wr.seconds = o.seconds.value_or(0);
    wr.screenshotPath = o.screenshotFile;
    wr.script = &script;
    frames = window->run(wr);
    if (!o.screenshotFile.empty() && !files::exists(o.screenshotFile)) shotFailed = true;
  } else {
    HeadlessHost host(engine);
    HeadlessOptions ho;
    ho.seconds = o.seconds.value_or(kDefaultHeadlessSeconds);
    ho.script = &script;
    // Offscreen, only the last frame is drawn: the same picture at a fraction of the cost.
    long total = long(ho.seconds / ho.frameTime + 0.5);
    GlRenderer* gl = window ? window->renderer() : nullptr;
    if (gl) gl->setSkipping(total > 1);
    long run = 0;
    frames = host.run(ho, [&] {
      if (gl && ++run + 1 >= total) gl->setSkipping(false);
    });
    if (gl && !engine.renderer().screenshot(o.screenshotFile)) shotFailed = true;
  }
  if (shotFailed) std::fprintf(stderr, "skarnorid: cannot write the screenshot %s\n", o.screenshotFile.c_str());

  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (!o.reportFile.empty() && !writeReport(engine, o.reportFile, frames, engine.time().time, wall)) {
    std::fprintf(stderr, "skarnorid: cannot write the report %s\n", o.reportFile.c_str());
    return 1;
  }
  return shotFailed ? 1 : 0;
}

}  // namespace sk
