// Steady riding in the shipped scene, with the autopilot on the player's motorcycle and the full
// traffic pool on the road. Prints where a riding frame's time goes on top of the library:
//   - a whole frame (game logic + one physics step) against our physics step of the same bodies,
//     which shows what the game and the engine layer cost on top of the physics;
//   - our physics step against Bullet stepping the same world alone, which shows what the
//     physics layer (syncing moved objects in, wheels, writing poses back, turning manifolds
//     into contact and trigger messages) costs on top of the library.
// The figures against the goals (a riding frame without the planning against Bullet alone, the
// planning's share of its frame) come from bench_ride_speed, which times real riding frames.
// Also counts heap allocations per frame and per physics step once settled (the goal is none):
// over all frames, and over the frames that create or destroy no object or component (building
// a road segment or a road block ahead and removing one behind allocate; riding and traffic
// should not). Those steady frames include the ones that put pooled vehicles back on the road,
// pass a checkpoint or start a sound; the allocation count mixes the sound through OpenAL's
// loopback device, as a player's machine would mix it.
// Every frame is 0.02 s, exactly one physics step, so the measures cover the same simulated time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/CountedAllocations.h"
#include "RidingScene.h"
#include "autopilot/AutopilotInstaller.h"
#include "core/Configuration.h"
#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/BulletWorld.h"
#include "motorcycle/CarController.h"
#include "run/Game.h"
#include "world/IACarController.h"
#include "world/IACarsPool.h"

namespace {

using bench::kFrame;

// One riding scene shared by the benchmarks, ridden until the run is in play with traffic about.
struct Ride : bench::RidingScene {
  Ride() : RidingScene("skarnorid-bench", true) {}

  // True when a pooled vehicle went back on the road since the last call.
  bool vehicleTakenFromPool() {
    sk::GameObject* o = engine.find(sk::names::kIACarPool);
    sk::IACarsPool* pool = o ? o->getComponent<sk::IACarsPool>() : nullptr;
    if (!pool) return false;
    onRoad.resize(size_t(pool->size()));
    bool taken = false;
    for (int i = 0; i < pool->size(); ++i) {
      sk::IACarController* c = pool->controller(i);
      bool now = c && c->getIsActive();
      taken |= now && !onRoad[size_t(i)];
      onRoad[size_t(i)] = now;
    }
    return taken;
  }
  std::vector<char> onRoad;
};

Ride& ride() {
  static Ride r;
  return r;
}

std::map<std::string, double> gNsPerIteration;

// First, on the ride as the scene made it: the step benchmarks below step the bodies for
// minutes with no game logic, and the ride they leave builds and meets nothing.
void BM_AllocationsPerRidingFrame(benchmark::State& state) {
  Ride& r = ride();
  // The sound mixed as on a device, frame by frame; what was heard is dropped after each frame.
  auto mixer = sk::OpenAlAudio::create({true, 44100});
  sk::OpenAlAudio* heard = mixer.get();
  if (mixer) {
    r.engine.setAudio(std::move(mixer));
    sk::AudioSource::prepareKnownClips(r.engine);
  }
  r.keepRiding();
  for (int i = 0; i < 100; ++i) r.engine.frame(kFrame);
  r.vehicleTakenFromPool();
  long frames = 0, allocations = 0, steadyFrames = 0, steadyAllocations = 0, reactivating = 0;
  for (auto _ : state) {
    // (A crash or the clock would turn this into counting the revive screen.)
    if ((frames & 255) == 255) {
      state.PauseTiming();
      r.keepRiding();
      state.ResumeTiming();
    }
    if (heard) heard->clearCaptured();
    uint64_t churn = r.engine.objectChurn();
    long before = sk::test::allocationCount();
    r.engine.frame(kFrame);
    long made = sk::test::allocationCount() - before;
    bool taken = r.vehicleTakenFromPool();
    ++frames;
    allocations += made;
    if (r.engine.objectChurn() == churn) {
      ++steadyFrames;
      steadyAllocations += made;
      reactivating += taken;
    }
  }
  state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
  state.counters["steady_frames"] = double(steadyFrames);
  state.counters["steady_frames_reactivating"] = double(reactivating);
  state.counters["allocs_per_steady_frame"] = steadyFrames ? double(steadyAllocations) / double(steadyFrames) : 0;
  state.counters["riding"] = r.riding() ? 1 : 0;
  r.engine.setAudio(std::make_unique<sk::NullAudio>());
}
BENCHMARK(BM_AllocationsPerRidingFrame)->Iterations(1000);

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

void BM_EnginePhysicsStep(benchmark::State& state) {
  Ride& r = ride();
  r.keepRiding();
  for (auto _ : state) r.physics->step(r.engine, kFrame);
  state.counters["bodies"] = r.physics->bodyCount();
  state.counters["colliders"] = r.physics->colliderCount();
}
BENCHMARK(BM_EnginePhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_BareBulletStep(benchmark::State& state) {
  Ride& r = ride();
  btDiscreteDynamicsWorld& w = r.physics->world().dynamics();
  for (auto _ : state) w.stepSimulation(kFrame, 0, kFrame);
  // Put the objects back in step with their bodies for whatever runs next.
  r.physics->step(r.engine, kFrame);
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Steps alone, the world's objects standing still around the bodies: a trigger met during them
// may still build a road segment, so those steps are counted apart.
void BM_AllocationsPerPhysicsStep(benchmark::State& state) {
  Ride& r = ride();
  for (int i = 0; i < 100; ++i) r.physics->step(r.engine, kFrame);
  long steps = 0, allocations = 0, steadySteps = 0, steadyAllocations = 0;
  for (auto _ : state) {
    uint64_t churn = r.engine.objectChurn();
    long before = sk::test::allocationCount();
    r.physics->step(r.engine, kFrame);
    long made = sk::test::allocationCount() - before;
    ++steps;
    allocations += made;
    if (r.engine.objectChurn() == churn) {
      ++steadySteps;
      steadyAllocations += made;
    }
  }
  state.counters["allocs_per_step"] = steps ? double(allocations) / double(steps) : 0;
  state.counters["allocs_per_steady_step"] = steadySteps ? double(steadyAllocations) / double(steadySteps) : 0;
}
BENCHMARK(BM_AllocationsPerPhysicsStep)->Iterations(1000);

// Collects the mean times so the ratios can be printed after the run.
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

void printRatio(const char* what, const char* a, const char* b) {
  auto x = gNsPerIteration.find(a);
  auto y = gNsPerIteration.find(b);
  if (x != gNsPerIteration.end() && y != gNsPerIteration.end() && y->second > 0)
    std::printf("%s: %.2f\n", what, x->second / y->second);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatio("riding frame / engine physics step of the same bodies", "BM_RidingFrame", "BM_EnginePhysicsStep");
  printRatio("engine physics step / bare Bullet step of the same world", "BM_EnginePhysicsStep", "BM_BareBulletStep");
  benchmark::Shutdown();
  return 0;
}
