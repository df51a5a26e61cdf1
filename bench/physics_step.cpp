// The physics step of a riding scene (the shipped in-game scene, autopilot on, traffic out on
// the road) against Bullet's own step of the same world, so the ratio shows what the engine
// layer costs on top of the physics library: syncing moved objects in, wheels, writing poses
// back, and turning manifolds into contact and trigger messages. Also counts heap allocations
// per step once the scene is settled (the goal is none).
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
#include "platform/physics/BulletWorld.h"
#include "run/Configuration.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// GCC cannot tell that these free what the operator new above took from malloc.
#pragma GCC diagnostic push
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
#pragma GCC diagnostic pop

namespace {

constexpr float kStep = 0.02f;

struct Scene {
  sk::Engine engine;
  sk::BulletPhysics* physics = nullptr;

  Scene() {
    sk::log::setQuiet(true);
    auto dir = std::filesystem::temp_directory_path() / "skarnorid-bench-physics";
    std::filesystem::create_directories(dir);
    engine.setDataDir(dir.string());
    physics = &sk::installPhysics(engine);
    physics->setSleepingAllowed(false);  // sleeping would make the step cheaper by chance
    engine.random().seed(7);
    sk::Configuration::Instance().setGameMode(sk::eGameMode::OneWay);
    sk::Configuration::Instance().setTutorialShowed();
    sk::AutopilotInstaller::install(engine);
    engine.loadSceneNow("SceneInGame");
    for (int i = 0; i < int(10 / kStep); ++i) engine.frame(kStep);
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

std::map<std::string, double> gNs;

void BM_EnginePhysicsStep(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) s.physics->step(s.engine, kStep);
  state.counters["bodies"] = s.physics->bodyCount();
  state.counters["colliders"] = s.physics->colliderCount();
}
BENCHMARK(BM_EnginePhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_BareBulletStep(benchmark::State& state) {
  Scene& s = scene();
  btDiscreteDynamicsWorld& w = s.physics->world().dynamics();
  for (auto _ : state) w.stepSimulation(kStep, 0, kStep);
  // Put the objects back in step with their bodies for whatever runs next.
  s.physics->step(s.engine, kStep);
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_AllocationsPerPhysicsStep(benchmark::State& state) {
  Scene& s = scene();
  for (int i = 0; i < 100; ++i) s.physics->step(s.engine, kStep);
  long steps = 0;
  long before = gAllocations.load();
  for (auto _ : state) {
    s.physics->step(s.engine, kStep);
    ++steps;
  }
  state.counters["allocs_per_step"] = steps ? double(gAllocations.load() - before) / double(steps) : 0;
}
BENCHMARK(BM_AllocationsPerPhysicsStep)->Iterations(1000);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        gNs[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ours = gNs.find("BM_EnginePhysicsStep");
  auto bare = gNs.find("BM_BareBulletStep");
  if (ours != gNs.end() && bare != gNs.end() && bare->second > 0)
    std::printf("engine physics step / bare Bullet step of the same world: %.2f\n", ours->second / bare->second);
  benchmark::Shutdown();
  return 0;
}
