// The simulation's speed against its goals, each figure as min / median / max of a few
// repetitions measured side by side in one run:
//   - the riding frame (game logic and physics, full traffic pool) without the autopilot's
//     planning, against Bullet stepping the same bodies alone (goal: at most 2x);
//   - the autopilot's planning as a share of its frame (goal: at most a third);
//   - the headless game, `--headless --autopilot --seconds 600`, as a multiple of real time
//     (goal: at least 250x), run as its own process.
// Pin it to one core, as the goals are stated for one: `taskset -c 3 build/bench_ride_speed`.
// Options: --reps N (riding repetitions, 5), --frames N (frames per repetition, 500),
// --headless-reps N (3; 0 skips it), --seconds S (600), --game PATH (the skarnorid next to
// this program).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RidingScene.h"
#include "autopilot/Autopilot.h"
#include "core/Configuration.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/BulletWorld.h"
#include "run/Game.h"

namespace sk {

// Hands the frame's driving to the motorcycle's Autopilot and keeps the time it took. It comes
// before the Autopilot on the motorcycle, so it is the driver the motorcycle asks.
class TimedAutopilot : public Component, public CarDriver {
  SK_COMPONENT(TimedAutopilot)
 public:
  double seconds = 0;
  void drive(CarController& car) override {
    Autopilot* a = gameObject().getComponent<Autopilot>();
    if (!a) return;
    auto t0 = std::chrono::steady_clock::now();
    a->drive(car);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};
SK_REGISTER_COMPONENT(TimedAutopilot)

}  // namespace sk

namespace {

using Clock = std::chrono::steady_clock;
using bench::kFrame;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Seats the timed autopilot on the run's motorcycle when it has none (a new run builds a new one).
sk::TimedAutopilot* seatTimedAutopilot() {
  sk::Game* g = sk::Game::instance();
  sk::GameObject* bike = g ? g->getPlayerCar() : nullptr;
  if (!bike || !bike->getComponent<sk::CarController>()) return nullptr;
  auto* d = bike->getComponent<sk::TimedAutopilot>();
  if (!d) {
    d = bike->addComponent<sk::TimedAutopilot>();
    bike->addComponent<sk::Autopilot>();
  }
  return d;
}

struct Ride : bench::RidingScene {
  Ride() : RidingScene("skarnorid-bench-ride-speed", false, [] { seatTimedAutopilot(); }) {}
  sk::TimedAutopilot* driver() { return seatTimedAutopilot(); }
};

struct Stats {
  double min, median, max;
};
Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return {0, 0, 0};
  size_t n = v.size();
  double med = n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
  return {v.front(), med, v.back()};
}

void row(const char* what, const std::vector<double>& v, const char* unit, const char* goal, bool met) {
  Stats s = stats(v);
  std::printf("%-52s %9.3f %9.3f %9.3f %-4s  %-14s %s\n", what, s.min, s.median, s.max, unit, goal,
              v.empty() ? "not measured" : !*goal ? "" : (met ? "met" : "NOT met"));
}

std::string argValue(int argc, char** argv, const char* name, const std::string& fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = std::max(1, std::atoi(argValue(argc, argv, "--reps", "5").c_str()));
  const int framesPerRep = std::max(10, std::atoi(argValue(argc, argv, "--frames", "500").c_str()));
  const int headlessReps = std::max(0, std::atoi(argValue(argc, argv, "--headless-reps", "3").c_str()));
  const double seconds = std::max(1.0, std::atof(argValue(argc, argv, "--seconds", "600").c_str()));
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string game = argValue(argc, argv, "--game", (self.parent_path() / "skarnorid").string());

  std::vector<double> frameMs, bulletMs, withoutPlanning, planningShare, headless;
  {
    Ride r;
    btDiscreteDynamicsWorld& world = r.physics->world().dynamics();
    // Bullet alone steps for as long as a fifth of the frames: long enough to time, short enough
    // that the motorcycle, riding on with no one at the controls, meets nothing much.
    const int bareSteps = std::max(10, framesPerRep / 5);
    for (int rep = 0; rep < reps; ++rep) {
      r.keepRiding();
      double frameTotal = 0, planning = 0;
      int counted = 0;
      for (int i = 0; i < framesPerRep; ++i) {
        if ((i & 127) == 127) r.keepRiding();
        sk::TimedAutopilot* d = r.driver();
        double before = d ? d->seconds : 0;
        auto t0 = Clock::now();
        r.engine.frame(kFrame);
        double took = since(t0);
        // (A frame that built the motorcycle anew has no planning time to take off.)
        if (!d) continue;
        frameTotal += took;
        planning += d->seconds - before;
        ++counted;
      }
      auto t0 = Clock::now();
      for (int i = 0; i < bareSteps; ++i) world.stepSimulation(kFrame, 0, kFrame);
      double bare = since(t0) / bareSteps;
      // Put the objects back in step with their bodies.
      r.physics->step(r.engine, kFrame);
      if (counted == 0 || bare <= 0) continue;
      double frame = frameTotal / counted, plan = planning / counted;
      frameMs.push_back(frame * 1e3);
      bulletMs.push_back(bare * 1e3);
      withoutPlanning.push_back((frame - plan) / bare);
      planningShare.push_back(frame > 0 ? plan / frame : 0);
    }
  }

  for (int rep = 0; rep < headlessReps; ++rep) {
    auto dir = std::filesystem::temp_directory_path() / ("skarnorid-bench-headless-" + std::to_string(rep));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null '" + game +
                      "' --headless --autopilot --seconds " + std::to_string(int(seconds)) + " --data-dir '" +
                      dir.string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
    auto t0 = Clock::now();
    int rc = std::system(cmd.c_str());
    double took = since(t0);
    std::filesystem::remove_all(dir);
    if (rc != 0) {
      std::fprintf(stderr, "the headless game failed (%d): %s\n", rc, cmd.c_str());
      break;
    }
    headless.push_back(seconds / took);
  }

  std::printf("%-52s %9s %9s %9s %-4s  %-14s %s\n", "figure", "min", "median", "max", "", "goal", "");
  row("riding frame, with the autopilot", frameMs, "ms", "", true);
  row("Bullet stepping the same bodies alone", bulletMs, "ms", "", true);
  row("riding frame without planning / Bullet alone", withoutPlanning, "x", "at most 2x",
      stats(withoutPlanning).median <= 2.0);
  row("autopilot planning / its frame", planningShare, "", "at most 0.33",
      stats(planningShare).median <= 1.0 / 3.0);
  row("headless --autopilot --seconds 600 / real time", headless, "x", "at least 250x",
      stats(headless).median >= 250.0);
  return 0;
}
