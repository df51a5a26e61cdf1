// The simulation's speed against its goals, each figure as min / median / max of a few
// repetitions measured side by side in one run:
//   - the riding frame (game logic and physics, full traffic pool) without the autopilot's
//     planning, against Bullet stepping the same bodies alone (goal: at most 2x). "The same
//     bodies" moved as they moved: while the frames are timed, Bullet's pre-tick hook records
//     what each step was handed (the pose of every object that is not static; for dynamic
//     bodies also their speeds and the forces on them), and Bullet alone then steps the world
//     once per recorded frame with those set before each step. So Bullet alone pays what it
//     pays in the ride for the traffic moving (bounds, broadphase updates, new pairs as cars
//     pass) and the replay adds only the setting of transforms. The older figure, Bullet stepping
//     with every kinematic body standing still (no bounds change, no new pairs), is printed
//     beneath for comparison; it made the game look dearer than it is;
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

namespace {

using bench::Clock;
using bench::since;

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

  std::vector<double> frameMs, bulletMs, stillMs, withoutPlanning, withoutPlanningStill, planningShare, headless;
  {
    bench::RidingScene r("skarnorid-bench-ride-speed", false);
    for (int rep = 0; rep < reps; ++rep) {
      bench::RidingTimes t = r.timeRiding(framesPerRep);
      if (t.frames == 0 || t.bullet <= 0) continue;
      frameMs.push_back(t.frame * 1e3);
      bulletMs.push_back(t.bullet * 1e3);
      stillMs.push_back(t.bulletStill * 1e3);
      withoutPlanning.push_back(t.withoutPlanning());
      withoutPlanningStill.push_back(t.bulletStill > 0 ? (t.frame - t.planning) / t.bulletStill : 0);
      planningShare.push_back(t.planningShare());
      // One line per repetition, for tables that gather their own figures (bench/run).
      std::printf("repetition %d: frame %.4f ms, planning %.4f ms, Bullet alone %.4f ms, without planning / Bullet %.3f, "
                  "planning share %.3f, Bullet alone with the traffic still %.4f ms (%.3fx), objects moved per step %.1f\n",
                  rep + 1, t.frame * 1e3, t.planning * 1e3, t.bullet * 1e3, t.withoutPlanning(), t.planningShare(),
                  t.bulletStill * 1e3, withoutPlanningStill.back(), t.movedPerStep);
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
  row("Bullet stepping the same bodies alone, as they moved", bulletMs, "ms", "", true);
  row("  the same with the traffic standing still", stillMs, "ms", "", true);
  row("riding frame without planning / Bullet alone", withoutPlanning, "x", "at most 2x",
      stats(withoutPlanning).median <= 2.0);
  row("  against Bullet with the traffic standing still", withoutPlanningStill, "x", "", true);
  row("autopilot planning / its frame", planningShare, "", "at most 0.33",
      stats(planningShare).median <= 1.0 / 3.0);
  row("headless --autopilot --seconds 600 / real time", headless, "x", "at least 250x",
      stats(headless).median >= 250.0);
  return 0;
}
