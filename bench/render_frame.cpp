// A rendered frame of the in-run scene at 1280x720 offscreen (Mesa llvmpipe with two threads
// unless LP_NUM_THREADS says otherwise), against the same frame with drawing skipped: what the
// renderer costs on top of the game and physics. Prints milliseconds per frame (median and
// 99th percentile) and draw calls per frame. The goal is 60 frames per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/StaticBatch.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/SdlInput.h"
#include "platform/window/WindowHost.h"
#include "core/Configuration.h"
#include "run/Game.h"

namespace {

using namespace sk;

struct Ride {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<WindowHost> host;
  bool ok = false;

  explicit Ride(bool night) {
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
    engine->prefs().setInt(Configuration::kTutorialShow, 1);
    Configuration::Instance().setNightMode(night);
    host = std::make_unique<WindowHost>(*engine);
    WindowOptions o;
    // SK_BENCH_SIZE=WxH tells fill rate from per-draw cost.
    o.width = 1280;
    o.height = 720;
    if (const char* sz = getenv("SK_BENCH_SIZE")) std::sscanf(sz, "%dx%d", &o.width, &o.height);
    o.hidden = true;
    o.vsync = false;
    std::string err;
    if (!host->open(o, err)) return;
    engine->loadSceneNow(night ? "SceneInGameNight" : "SceneInGame");
    // Through the countdown and a few seconds of riding with nothing drawn.
    host->renderer()->setSkipping(true);
    host->input().setScripted(Control::Accelerate, true);
    Game* g = engine->find("Game") ? engine->find("Game")->getComponent<Game>() : nullptr;
    for (int i = 0; i < 600 && g && g->getGameState() != eGameState::play; ++i) host->step(1.f / 60.f);
    for (int i = 0; i < 180; ++i) host->step(1.f / 60.f);
    host->renderer()->setSkipping(false);
    ok = g && g->getGameState() == eGameState::play;
    summary();
  }
  // Where the draws come from: visible renderers outside static batches, by top object.
  void summary() {
    std::map<std::string, int> byRoot;
    int batched = 0;
    for (MeshRenderer* r : MeshRenderer::all()) {
      if (&r->engine() != engine.get() || !r->isActiveAndEnabled() || !r->visible) continue;
      if (StaticBatch::of(r->transform())) {
        ++batched;
        continue;
      }
      const Transform* t = &r->transform();
      while (t->parent()) t = t->parent();
      ++byRoot[t->gameObject().name];
    }
    int sprites = 0, texts = 0;
    for (SpriteRenderer* s : SpriteRenderer::all()) sprites += &s->engine() == engine.get() && s->isActiveAndEnabled();
    for (TextMesh* t : TextMesh::all()) texts += &t->engine() == engine.get() && t->isActiveAndEnabled();
    std::fprintf(stderr, "renderers in static batches %d, sprites %d, texts %d; unbatched by object:", batched, sprites, texts);
    for (auto& [name, n] : byRoot) std::fprintf(stderr, " %s %d;", name.c_str(), n);
    std::fprintf(stderr, "\n");
  }
  ~Ride() {
    host.reset();
    engine.reset();
    Configuration::Reset();
    std::filesystem::remove_all(dir);
  }
};

void runFrames(benchmark::State& state, bool night, bool draw) {
  Ride ride(night);
  if (!ride.ok) {
    state.SkipWithError("no GL context (SDL offscreen video driver) or the run did not start");
    return;
  }
  GlRenderer* r = ride.host->renderer();
  r->setSkipping(!draw);
  std::vector<double> ms, cpu, mainCpu;
  auto clockMs = [](clockid_t c) {
    timespec t{};
    clock_gettime(c, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  };
  auto cpuNow = [&] { return clockMs(CLOCK_PROCESS_CPUTIME_ID); };
  double drawCalls = 0, triangles = 0, culled = 0, rebuilds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = cpuNow(), m0 = clockMs(CLOCK_THREAD_CPUTIME_ID);
    ride.host->step(1.f / 60.f);
    gl::Finish();  // llvmpipe draws lazily: the frame is done only here
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    cpu.push_back(cpuNow() - c0);
    mainCpu.push_back(clockMs(CLOCK_THREAD_CPUTIME_ID) - m0);
    drawCalls += r->stats().drawCalls;
    triangles += r->stats().triangles;
    culled += r->stats().culled;
    rebuilds += r->stats().batchRebuilds;
  }
  std::sort(ms.begin(), ms.end());
  double n = double(ms.size());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(n * 0.99))];
  std::sort(cpu.begin(), cpu.end());
  state.counters["cpu_ms"] = cpu[cpu.size() / 2];  // all threads: steadier than wall time on a busy machine
  std::sort(mainCpu.begin(), mainCpu.end());
  state.counters["main_cpu_ms"] = mainCpu[mainCpu.size() / 2];  // the game's thread: logic, draw calls, vertices
  if (draw) {
    state.counters["draw_calls"] = drawCalls / n;
    state.counters["triangles"] = triangles / n;
    state.counters["culled"] = culled / n;
    state.counters["batch_rebuilds"] = rebuilds / n;
  }
}

void BM_RideFrameDrawn(benchmark::State& s) { runFrames(s, false, true); }
void BM_RideFrameNotDrawn(benchmark::State& s) { runFrames(s, false, false); }
void BM_NightRideFrameDrawn(benchmark::State& s) { runFrames(s, true, true); }

BENCHMARK(BM_RideFrameNotDrawn)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_RideFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_NightRideFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
