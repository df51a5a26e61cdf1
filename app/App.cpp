#include "App.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/HeadlessHost.h"
#include "platform/Log.h"
#include "platform/QuitSignal.h"
#include "platform/Recording.h"
#include "platform/Report.h"
#include "platform/audio/Audio.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/KeyMap.h"
#include "platform/window/WindowHost.h"
#include "platform/physics/BulletPhysics.h"
#include "core/Configuration.h"
#include "core/Enums.h"
#include "core/Names.h"
#include "core/Version.h"
#include "market/ServiceObjects.h"
#include "platform/device/Device.h"
#include "services/ServiceObjects.h"
#include "ui/GuiRaycast.h"

namespace sk {

namespace {
constexpr double kDefaultHeadlessSeconds = 60;
constexpr size_t kMaxInputScriptBytes = size_t(4) << 20;  // hours of scripted input
constexpr size_t kMaxRecordingBytes = size_t(256) << 20;   // hours of a window's frames
constexpr size_t kMaxRecordedFileBytes = size_t(1) << 20;  // a data file a recording carries
constexpr int kExitFailed = 1, kExitUsage = 2, kExitFolderInUse = 3;

int refuse(int status, const std::string& message) {
  std::fprintf(stderr, "skarnorid: %s\n", message.c_str());
  return status;
}

// What is wrong with the content folder, or nothing.
std::string contentFolderProblem(const std::string& dir) {
  if (!files::isDirectory(dir)) return "the content folder " + dir + " does not exist";
  if (!files::isDirectory(files::join(dir, "scenes"))) return dir + " is not the game's content folder (it has no scenes)";
  return {};
}

// The data files a run starts from (the inventory and the other JSON files of the data folder),
// carried whole by a recording.
nlohmann::json dataFiles(const std::string& dataDir) {
  nlohmann::json out = nlohmann::json::object();
  for (const std::string& name : files::list(dataDir).value_or(std::vector<std::string>{})) {
    if (name.size() < 6 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
    if (auto text = files::read(files::join(dataDir, name), kMaxRecordedFileBytes)) out[name] = *text;
  }
  return out;
}

// What shapes the run, readable at the top of a recording (the replay uses the preferences and
// files it carries; the upgrades are in the inventory file).
nlohmann::json runSettings() {
  const Configuration& c = Configuration::Instance();
  return {{"mode", toString(c.getGameMode())},
          {"level", int(c.getRaceModeDifficult())},
          {"night", c.getNightMode()},
          {"motorcycle", int(c.getPlayerCarType())},
          {"rider", int(c.getPlayerConductorType())},
          {"input", {{"turn", toString(c.getInputMode().turnMode)}, {"accelerate", toString(c.getInputMode().accelerateMode)}}}};
}

nlohmann::json commandOptions(const Options& o, const std::string& scene) {
  nlohmann::json j = {{"scene", scene}, {"night", o.night}, {"autopilot", o.autopilot}, {"width", o.width}, {"height", o.height}};
  if (o.mode) j["mode"] = *o.mode;
  if (o.level) j["level"] = *o.level;
  return j;
}

// The options a recording was made with, for its replay; false when the set-up is not usable.
bool replayOptions(const nlohmann::json& setup, Options& o) {
  const nlohmann::json& j = setup.value("options", nlohmann::json());
  if (!j.is_object() || !j.value("scene", nlohmann::json()).is_string()) return false;
  try {
    o.scene = j.at("scene").get<std::string>();
    o.night = j.value("night", false);
    o.autopilot = j.value("autopilot", false);
    o.width = j.value("width", o.width);
    o.height = j.value("height", o.height);
    if (j.contains("mode")) o.mode = j.at("mode").get<int>();
    if (j.contains("level")) o.level = j.at("level").get<int>();
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return !o.scene.empty() && o.width >= 64 && o.height >= 64 && o.width <= 16384 && o.height <= 16384;
}

// A data folder of the replay's own, gone when the program ends: what a replay earns is not kept.
struct ReplayFolder {
  std::string path;
  ~ReplayFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  bool make() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "skarnorid-replay-XXXXXX").string();
    if (ec) return false;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return false;
    path = buf.data();
    return true;
  }
};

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
  // Everything the command line names is checked before anything is written to the data folder.
  const std::string contentDir = o.contentDir.empty() ? files::shippedContentDir() : o.contentDir;
  if (std::string problem = contentFolderProblem(contentDir); !problem.empty()) return refuse(kExitFailed, problem);
  InputScript script;
  if (!o.inputFile.empty()) {
    files::ReadResult text = files::readFile(o.inputFile, kMaxInputScriptBytes);
    if (!text.ok()) return refuse(kExitUsage, "cannot read the input script " + o.inputFile + ": " + text.why);
    std::string err;
    if (!script.parse(text.text, err)) return refuse(kExitUsage, o.inputFile + ": " + err);
  }
  RecordedRun replay;
  Options replayed = o;
  if (!o.replayFile.empty()) {
    files::ReadResult text = files::readFile(o.replayFile, kMaxRecordingBytes);
    if (!text.ok()) return refuse(kExitUsage, "cannot read the recording " + o.replayFile + ": " + text.why);
    std::string err;
    if (!parseRecording(text.text, gameVersion(), replay, err)) return refuse(kExitUsage, o.replayFile + " " + err);
    if (!replayOptions(replay.setup, replayed) || !replay.setup.value("prefs", nlohmann::json()).is_object() ||
        !replay.setup.value("files", nlohmann::json::object()).is_object())
      return refuse(kExitUsage, o.replayFile + " is damaged: its set-up is unreadable");
    // The tutorial rule for runs without a script saw the original's input; the replay has it too.
    replayed.inputFile = o.replayFile;
    script = replay.script;
  }
  for (const std::string* out : {&o.reportFile, &o.screenshotFile, &o.recordFile})
    if (!out->empty() && files::isDirectory(*out)) return refuse(kExitUsage, *out + " is a folder, not a file");

  ReplayFolder replayFolder;  // outlives the log, which it holds
  if (!o.replayFile.empty()) {
    if (!replayFolder.make()) return refuse(kExitFailed, "cannot make a data folder for the replay");
    const nlohmann::json carried = replay.setup.value("files", nlohmann::json::object());
    for (const auto& [name, text] : carried.items()) {
      // Only plain names of the data folder's own files: a recording is outside data.
      if (name.empty() || name != files::fileNameOf(name) || name[0] == '.' || !text.is_string() ||
          !files::writeAtomic(files::join(replayFolder.path, name), text.get<std::string>()))
        return refuse(kExitUsage, o.replayFile + " is damaged: its data file '" + name + "' cannot be used");
    }
  }
  std::string dataDir = !replayFolder.path.empty() ? replayFolder.path : o.dataDir.empty() ? files::defaultDataDir() : o.dataDir;
  if (!files::makeDirs(dataDir)) log::warning("cannot create the data folder " + dataDir + "; nothing will be saved");
  // One game per data folder: a second copy would save over the first one's progress (and
  // turn over its log).
  files::FolderLock lock;
  if (lock.acquire(dataDir) == files::FolderLock::Result::Busy)
    return refuse(kExitFolderInUse, lock.why() + "; close it, or give this one its own --data-dir");
  if (!lock.held()) log::warning(lock.why() + "; a second copy of the game could not be kept out");
  if (!log::openFile(dataDir)) log::warning("cannot write the log file in " + dataDir);
  struct CloseLog {
    ~CloseLog() { log::closeFile(); }
  } closeLog;  // after the exit saves, which it keeps too
  // Ctrl+C and a session's SIGTERM end the run as quitting does: the exit saves run.
  QuitSignals quitSignals;

  Engine engine(contentDir);
  log::info("content: " + engine.content().root());
  installAudio(engine);
  installPhysics(engine);
  report::enable(engine, !o.reportFile.empty());
  engine.setDataDir(dataDir);
  engine.prefs().open(files::join(dataDir, "prefs.sqlite"));
  if (!o.replayFile.empty()) {
    restorePrefs(engine.prefs(), replay.setup["prefs"]);
    engine.prefs().flush();
  }
  const uint64_t seed = !o.replayFile.empty() ? replay.seed
                                              : o.seed.value_or(uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
  engine.random().seed(seed);

  // Remapped controls are remembered; the window host reads them when it opens.
  KeyMap map;
  map.load(engine.prefs());
  for (int pad = 0; pad < 2; ++pad)
    for (const std::string& binding : pad ? o.padBinds : o.keyBinds) {
      std::string err;
      if (!map.remap(engine.prefs(), binding, pad != 0, &err)) {
        return refuse(kExitUsage, std::string(pad ? "--bind-pad " : "--bind ") + binding + ": " + err);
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
    wo.width = replayed.width;
    wo.height = replayed.height;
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
  Options effective = replayed;
  effective.headless = !windowed;
  std::string scene = startScene(replayed);
  // The night scene is ridden with the night settings (headlights on), as the menus pair them.
  if (scene == sceneNames::kInGameNight) effective.night = true;
  applyGameOptions(effective, engine);
  // The recording starts from the preferences and files as the options left them.
  std::unique_ptr<RunRecorder> recorder;
  nlohmann::json recordSetup;
  if (!o.recordFile.empty())
    recordSetup = {{"options", commandOptions(effective, scene)},
                   {"settings", runSettings()},
                   {"prefs", prefsSnapshot(engine.prefs())},
                   {"files", dataFiles(dataDir)}};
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
  // Scripts may tap the screens' buttons by name.
  gui::installTapLocator(engine);
  try {
    engine.loadSceneNow(scene);
  } catch (const ContentError& e) {
    return refuse(kExitFailed, e.what());
  }

  if (!o.recordFile.empty()) recorder = std::make_unique<RunRecorder>(engine, gameVersion(), seed, recordSetup);
  long frames = 0;
  if (windowed) {
    WindowRunOptions wr;
    wr.seconds = o.seconds.value_or(0);
    wr.screenshotPath = o.screenshotFile;
    wr.script = &script;
    wr.replay = !o.replayFile.empty();
    wr.frames = replay.frames;
    frames = window->run(wr);
    if (!o.screenshotFile.empty() && !files::exists(o.screenshotFile)) shotFailed = true;
  } else {
    HeadlessHost host(engine);
    HeadlessOptions ho;
    ho.seconds = o.seconds.value_or(kDefaultHeadlessSeconds);
    ho.script = &script;
    ho.frames = replay.frames;
    // Offscreen, only the last frame is drawn: the same picture at a fraction of the cost.
    long total = ho.frames > 0 ? ho.frames : long(ho.seconds / ho.frameTime + 0.5);
    GlRenderer* gl = window ? window->renderer() : nullptr;
    if (gl) gl->setSkipping(total > 1);
    long run = 0;
    frames = host.run(ho, [&] {
      if (gl && ++run + 1 >= total) gl->setSkipping(false);
    });
    if (gl && !engine.renderer().screenshot(o.screenshotFile)) shotFailed = true;
  }
  if (shotFailed) std::fprintf(stderr, "skarnorid: cannot write the screenshot %s\n", o.screenshotFile.c_str());

  bool recordFailed = false;
  if (recorder) {
    std::string text = recorder->text();
    recorder.reset();
    if (files::writeAtomic(o.recordFile, text)) log::notice("run recorded in " + o.recordFile);
    else recordFailed = true;
  }
  // What the game does as it closes (the session's length) belongs in the report too.
  engine.applicationQuit();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (!o.reportFile.empty() && !writeReport(engine, o.reportFile, frames, engine.time().time, wall)) {
    return refuse(kExitFailed, "cannot write the report " + o.reportFile);
  }
  if (recordFailed) return refuse(kExitFailed, "cannot write the recording " + o.recordFile);
  return shotFailed ? 1 : 0;
}

}  // namespace sk
