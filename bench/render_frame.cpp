// Drawn frames of a run at 1280x720 offscreen (Mesa llvmpipe with two threads unless
// LP_NUM_THREADS says otherwise), by day and at night: the autopilot rides a seeded run and the
// frames are drawn in three places, the fields at the start, the first city and the first
// tunnel (the ride in between is not drawn). Each frame is timed to its end (glFinish: llvmpipe
// draws lazily), game logic included. Prints the median and 99th percentile in milliseconds,
// CPU time over all threads and on the game's thread, and what was drawn; also the frame-rate
// monitor's detail level and how many scenery objects it hid, which must be none: the figures
// are for full detail. The goal is 60 frames per second. A frame with drawing skipped is the
// reference: what the game and physics cost without the renderer.
// SK_BENCH_SIZE=WxH tells fill rate from per-draw cost; SK_BENCH_SHOTS=DIR keeps a picture of
// each place; SK_BENCH_FRAMES=PREFIX writes each timed frame (time, draws, uploads, still pictures) to PREFIX.day.csv
// and PREFIX.night.csv. The garage menu the game opens on is timed the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "autopilot/AutopilotInstaller.h"
#include "core/Configuration.h"
#include "market/ServiceObjects.h"
#include "motorcycle/DragMouseOrbit.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/WindowHost.h"
#include "run/Game.h"
#include "services/ServiceObjects.h"
#include "world/LODObject.h"
#include "world/PerformanceScript.h"

namespace {

using namespace sk;

constexpr float kFrame = 1.f / 60.f;
// Seconds into the seeded run (seed 5) where the frames are drawn: fields, a city, a tunnel.
constexpr double kPlaces[] = {6, 40, 114};
constexpr int kFramesPerPlace = 150;
constexpr int kSettleFrames = 10;

struct Ride {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<WindowHost> host;
  double simSeconds = 0;
  bool ok = false;

  // `scene` empty: the run's scene (by day or at night) with the autopilot riding it.
  explicit Ride(bool night, const std::string& scene = "") {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    log::setQuiet(true);
    Configuration::Reset();
    dir = std::filesystem::temp_directory_path() / ("sk_bench_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine = std::make_unique<Engine>();
    installPhysics(*engine);
    engine->setDataDir(dir.string());
    engine->random().seed(5);
    Configuration& cfg = Configuration::Instance();
    cfg.setGameMode(eGameMode::OneWay);
    cfg.setTutorialShowed();
    cfg.setNightMode(night);
    if (scene.empty()) AutopilotInstaller::install(*engine);
    // A menu shows what the player owns: the inventory and the phone services, as the game makes them.
    if (!scene.empty()) {
      Market::createServiceObjects(*engine);
      Services::createServiceObjects(*engine);
    }
    host = std::make_unique<WindowHost>(*engine);
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    if (const char* sz = getenv("SK_BENCH_SIZE")) std::sscanf(sz, "%dx%d", &o.width, &o.height);
    o.hidden = true;
    o.vsync = false;
    // As the game's window does: variants drawn by earlier runs are built before they are needed.
    // The list is kept beside this build's binary, not in the user's cache: a build with other
    // shaders ignores a list made for others and writes its own over it, so two builds timed in
    // turn would each start cold (their p99s then measure the compiler).
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    o.variantCache = ec ? WindowHost::defaultVariantCache() : (exe.parent_path() / "bench-cache" / "skarnorid" / "render-variants.txt").string();
    std::string err;
    if (!host->open(o, err)) return;
    engine->loadSceneNow(!scene.empty() ? scene : night ? "SceneInGameNight" : "SceneInGame");
    ok = true;
  }
  // Rides on with nothing drawn until `seconds` into the run.
  void rideTo(double seconds) {
    host->renderer()->setSkipping(true);
    while (simSeconds < seconds) {
      host->step(kFrame);
      simSeconds += kFrame;
    }
    host->renderer()->setSkipping(false);
  }
  Game* game() const {
    GameObject* g = engine->find("Game");
    return g ? g->getComponent<Game>() : nullptr;
  }
  ~Ride() {
    host.reset();
    engine.reset();
    Configuration::Reset();
    std::filesystem::remove_all(dir);
  }
};

double clockMs(clockid_t c) {
  timespec t{};
  clock_gettime(c, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

void runFrames(benchmark::State& state, bool night, bool draw) {
  Ride ride(night);
  if (!ride.ok) {
    state.SkipWithError("no GL context (SDL offscreen video driver)");
    return;
  }
  GlRenderer* r = ride.host->renderer();
  std::vector<double> ms, cpu, mainCpu;
  double drawCalls = 0, triangles = 0, culled = 0;
  long frames = 0;
  size_t place = 0;
  // SK_BENCH_FRAMES=FILE: one line per timed frame, to find what makes the slow ones slow.
  FILE* frameLog = nullptr;
  if (const char* path = getenv("SK_BENCH_FRAMES")) {
    frameLog = std::fopen((std::string(path) + (night ? ".night" : ".day") + ".csv").c_str(), "w");
    if (frameLog) std::fprintf(frameLog, "place,frame,ms,cpu_ms,main_cpu_ms,draws,triangles,batch_rebuilds,programs_built,uploads,upload_bytes,texture_uploads,still_kept,still_copied\n");
  }
  for (auto _ : state) {
    if (frames % kFramesPerPlace == 0) {
      state.PauseTiming();
      ride.rideTo(kPlaces[place % std::size(kPlaces)]);
      r->setSkipping(!draw);
      // What the ride not drawn left to build (the batches of every segment passed) is built
      // in frames of its own: riding drawn, they come one at a time.
      for (int i = 0; i < kSettleFrames; ++i) {
        ride.host->step(kFrame);
        ride.simSeconds += kFrame;
      }
      gl::Finish();
      if (const char* shots = getenv("SK_BENCH_SHOTS"))
        ride.host->step(kFrame, nullptr, std::string(shots) + (night ? "/night_" : "/day_") + std::to_string(place) + ".png");
      ++place;
      state.ResumeTiming();
    }
    auto t0 = std::chrono::steady_clock::now();
    double c0 = clockMs(CLOCK_PROCESS_CPUTIME_ID), m0 = clockMs(CLOCK_THREAD_CPUTIME_ID);
    ride.host->step(kFrame);
    ride.simSeconds += kFrame;
    gl::Finish();  // llvmpipe draws lazily: the frame is done only here
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    cpu.push_back(clockMs(CLOCK_PROCESS_CPUTIME_ID) - c0);
    mainCpu.push_back(clockMs(CLOCK_THREAD_CPUTIME_ID) - m0);
    if (frameLog)
      std::fprintf(frameLog, "%zu,%ld,%.2f,%.2f,%.2f,%d,%d,%d,%d,%d,%ld,%d,%d,%d\n", place - 1, frames, ms.back(), cpu.back(),
                   mainCpu.back(), r->stats().drawCalls, r->stats().triangles, r->stats().batchRebuilds,
                   r->stats().programsBuilt, r->stats().uploads, r->stats().uploadBytes, r->stats().textureUploads,
                   r->stats().stillKept, r->stats().stillCopied);
    if (getenv("SK_BENCH_SLOW") && ms.back() > 50)
      std::fprintf(stderr, "slow frame %ld: %.0f ms, %d programs built, %d batch rebuilds, %d draws\n", frames, ms.back(),
                   r->stats().programsBuilt, r->stats().batchRebuilds, r->stats().drawCalls);
    drawCalls += r->stats().drawCalls;
    triangles += r->stats().triangles;
    culled += r->stats().culled;
    ++frames;
  }
  if (frameLog) std::fclose(frameLog);
  double n = double(std::max(frames, 1L));
  if (getenv("SK_BENCH_PLACES"))
    for (size_t p = 0; p * kFramesPerPlace < ms.size(); ++p) {
      std::vector<double> part(ms.begin() + long(p * kFramesPerPlace), ms.begin() + long(std::min(ms.size(), (p + 1) * kFramesPerPlace)));
      std::vector<double> partCpu(cpu.begin() + long(p * kFramesPerPlace), cpu.begin() + long(std::min(cpu.size(), (p + 1) * kFramesPerPlace)));
      std::fprintf(stderr, "%s place %zu: median %.1f ms, p99 %.1f ms, cpu %.1f ms\n", night ? "night" : "day", p, percentile(part, 0.5), percentile(part, 0.99), percentile(partCpu, 0.5));
    }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["cpu_ms"] = percentile(cpu, 0.5);          // all threads: steadier than wall time on a busy machine
  state.counters["main_cpu_ms"] = percentile(mainCpu, 0.5);  // the game's thread: logic, draw calls, vertices
  Game* g = ride.game();
  state.counters["riding"] = g && g->getGameState() == eGameState::play ? 1 : 0;
  if (draw) {
    state.counters["draw_calls"] = drawCalls / n;
    state.counters["triangles"] = triangles / n;
    state.counters["culled"] = culled / n;
    int hidden = 0;
    for (LODObject* o : LODObject::all())
      if (&o->engine() == ride.engine.get() && o->m_filterer) ++hidden;
    GameObject* fps = ride.engine->find("FPS");
    PerformanceScript* monitor = fps ? fps->getComponent<PerformanceScript>() : nullptr;
    state.counters["detail_level"] = monitor ? monitor->m_lod : -1;
    state.counters["hidden_detail"] = hidden;
  }
}

// The garage the game opens on (its main menu), drawn as the player sees it: the buttons pulse,
// and with `turning` the player drags the view round the motorcycle all the while (no frame can
// reuse the last one's picture). It must meet the same frame goal as the run.
void runMenuFrames(benchmark::State& state, const std::string& scene, bool turning) {
  Ride menu(false, scene);
  if (!menu.ok) {
    state.SkipWithError("no GL context (SDL offscreen video driver)");
    return;
  }
  GlRenderer* r = menu.host->renderer();
  // Half a second in, as a player sees the menu once it is up.
  for (int i = 0; i < 30; ++i) menu.host->step(kFrame);
  gl::Finish();
  std::vector<double> ms, cpu;
  double drawCalls = 0, triangles = 0, still = 0;
  // A drag over the garage lets the view turn, as a finger on the screen does.
  auto* orbit = menu.engine->findObjectOfType<DragMouseOrbit>();
  if (turning) {
    if (!orbit || !orbit->target.get()) {
      state.SkipWithError("the garage has no view to drag round");
      return;
    }
    orbit->setEnabled(true);
  }
  for (auto _ : state) {
    if (turning) orbit->velocityX = 0.4f;  // degrees a frame, as a slow drag
    auto t0 = std::chrono::steady_clock::now();
    double c0 = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    menu.host->step(kFrame);
    gl::Finish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    cpu.push_back(clockMs(CLOCK_PROCESS_CPUTIME_ID) - c0);
    drawCalls += r->stats().drawCalls;
    triangles += r->stats().triangles;
    still += r->stats().stillCopied;
  }
  if (const char* shots = getenv("SK_BENCH_SHOTS")) {
    if (turning) orbit->velocityX = 0.4f;
    menu.host->step(kFrame, nullptr, std::string(shots) + "/" + scene + (turning ? "_turning" : "") + ".png");
  }
  double n = double(std::max<size_t>(ms.size(), 1));
  state.counters["still_frames"] = still / n;  // share drawn over a kept still picture
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["cpu_ms"] = percentile(cpu, 0.5);
  state.counters["draw_calls"] = drawCalls / n;
  state.counters["triangles"] = triangles / n;
}

void BM_RideFrameNotDrawn(benchmark::State& s) { runFrames(s, false, false); }
void BM_RideFrameDrawn(benchmark::State& s) { runFrames(s, false, true); }
void BM_NightRideFrameDrawn(benchmark::State& s) { runFrames(s, true, true); }

constexpr int kFrames = kFramesPerPlace * int(std::size(kPlaces));
BENCHMARK(BM_RideFrameNotDrawn)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_RideFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_NightRideFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK_CAPTURE(runMenuFrames, Garage, std::string("SceneWorkShop"), false)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(runMenuFrames, GarageTurning, std::string("SceneWorkShop"), true)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
