// Start-up: from an empty engine to the first frame of the riding scene (content read, templates
// built, the run set up), against reading the same scene file alone; and the peak memory of the
// process after a minute of riding with the full traffic pool.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "autopilot/AutopilotInstaller.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/physics/BulletPhysics.h"
#include "core/Configuration.h"

namespace {

std::string dataDir() {
  auto dir = std::filesystem::temp_directory_path() / "skarnorid-bench";
  std::filesystem::create_directories(dir);
  return dir.string();
}

void setUp(sk::Engine& engine) {
  engine.setDataDir(dataDir());
  sk::installPhysics(engine);
  engine.random().seed(3);
  sk::Configuration& cfg = sk::Configuration::Instance();
  cfg.setGameMode(sk::eGameMode::OneWay);
  cfg.setTutorialShowed();
}

void BM_StartToFirstFrame(benchmark::State& state) {
  sk::log::setQuiet(true);
  for (auto _ : state) {
    auto engine = std::make_unique<sk::Engine>();
    setUp(*engine);
    engine->loadSceneNow("SceneInGame");
    engine->frame(1.f / 60.f);
    state.PauseTiming();
    engine.reset();  // tearing the scene down is not start-up
    state.ResumeTiming();
  }
}

// Reference: reading and parsing the scene's own file, the least any start-up must do.
void BM_ReadSceneFile(benchmark::State& state) {
  std::string path = std::string(SK_CONTENT_DIR) + "/scenes/SceneInGame.json";
  for (auto _ : state) {
    auto text = sk::files::read(path);
    benchmark::DoNotOptimize(text);
  }
}

void BM_PeakMemoryAfterAMinuteOfRiding(benchmark::State& state) {
  sk::log::setQuiet(true);
  for (auto _ : state) {
    sk::Engine engine;
    setUp(engine);
    sk::AutopilotInstaller::install(engine);
    engine.loadSceneNow("SceneInGame");
    for (int i = 0; i < 60 * 60; ++i) engine.frame(1.f / 60.f);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MiB"] = double(ru.ru_maxrss) / 1024.0;
}

}  // namespace

BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadSceneFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeakMemoryAfterAMinuteOfRiding)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
