// Steady riding in the shipped scene, with the autopilot on the player's motorcycle and the full
// traffic pool on the road. Measures
//   - a whole frame (game logic + one physics step) against the physics step of the same bodies
//     alone, so the ratio shows what the engine layer and the game cost on top of the physics;
//   - heap allocations per frame while riding (the goal is none: the pool exists for that).
// Every frame is 0.02 s, one physics step, so both measures cover the same simulated time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>

#include "motorcycle/AutopilotInstaller.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BulletPhysics.h"
#include "run/Configuration.h"
#include "run/Game.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// Counting allocator: every operator new in the program goes through here. GCC sees malloc and
// free behind new and delete once they inline and calls that a mismatch; here it is the point.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr float kFrame = 0.02f;

// One riding scene shared by the benchmarks, ridden until the run is in play with traffic about.
struct Ride {
  sk::Engine engine;
  sk::BulletPhysics* physics = nullptr;

  Ride() {
    sk::log::setQuiet(true);
    auto dir = std::filesystem::temp_directory_path() / "skarnorid-bench";
    std::filesystem::create_directories(dir);
    engine.setDataDir(dir.string());
    physics = &sk::installPhysics(engine);
    physics->setSleepingAllowed(false);
    engine.random().seed(7);
    sk::Configuration& cfg = sk::Configuration::Instance();
    cfg.setGameMode(sk::eGameMode::OneWay);
    cfg.setTutorialShowed();
    sk::AutopilotInstaller::install(engine);
    engine.loadSceneNow("SceneInGame");
    // Countdown, then a few seconds of riding so the pool is out on the road.
    for (int i = 0; i < int(10 / kFrame); ++i) engine.frame(kFrame);
  }

  // Keeps the run going: tops up the clock and, after a crash or the end, starts a new run and
  // rides through its countdown. Called with the timer paused.
  void keepRiding() {
    sk::Game* g = sk::Game::instance();
    if (!g) return;
    if (g->getGameState() != sk::eGameState::play) {
      g->init();
      for (int i = 0; i < int(6 / kFrame); ++i) engine.frame(kFrame);
    }
    if (g->getTimer() < 30) g->addTime();
  }

  bool riding() const {
    sk::Game* g = sk::Game::instance();
    return g && g->getGameState() == sk::eGameState::play;
  }
};

Ride& ride() {
  static Ride r;
  return r;
}

std::map<std::string, double> gNsPerIteration;

void BM_RidingFrame(benchmark::State& state) {
  Ride& r = ride();
  long n = 0;
  for (auto _ : state) {
    if ((++n & 255) == 0) {
      state.PauseTiming();
      r.keepRiding();
      state.ResumeTiming();
    }
    r.engine.frame(kFrame);
  }
  state.counters["bodies"] = r.physics->bodyCount();
  state.counters["riding"] = r.riding() ? 1 : 0;
}
BENCHMARK(BM_RidingFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PhysicsStepOfTheSameBodies(benchmark::State& state) {
  Ride& r = ride();
  r.keepRiding();
  for (auto _ : state) r.physics->step(r.engine, kFrame);
  state.counters["bodies"] = r.physics->bodyCount();
}
BENCHMARK(BM_PhysicsStepOfTheSameBodies)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_AllocationsPerRidingFrame(benchmark::State& state) {
  Ride& r = ride();
  r.keepRiding();
  // Settle first: containers grow to their working size in the first frames.
  for (int i = 0; i < 100; ++i) r.engine.frame(kFrame);
  long frames = 0;
  long before = gAllocations.load();
  for (auto _ : state) {
    r.engine.frame(kFrame);
    ++frames;
  }
  long allocations = gAllocations.load() - before;
  state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
  state.counters["riding"] = r.riding() ? 1 : 0;
}
BENCHMARK(BM_AllocationsPerRidingFrame)->Iterations(1000);

// Collects the mean times so the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        gNsPerIteration[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto frame = gNsPerIteration.find("BM_RidingFrame");
  auto step = gNsPerIteration.find("BM_PhysicsStepOfTheSameBodies");
  if (frame != gNsPerIteration.end() && step != gNsPerIteration.end() && step->second > 0)
    std::printf("riding frame / physics step of the same bodies: %.2f\n", frame->second / step->second);
  benchmark::Shutdown();
  return 0;
}
