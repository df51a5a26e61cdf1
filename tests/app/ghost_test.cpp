// The best run's ghost: kept after a run, shown in the next run of the mode with the option on,
// and the run's figures are the same with the ghost on or off.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace sk::test {
namespace {

int game(const std::string& args) {
  std::string cmd = std::string(SK_GAME_BINARY) + " --headless " + args + " >/dev/null 2>&1";
  int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

nlohmann::json readJson(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return nlohmann::json::parse(s.str(), nullptr, false);
}

TEST(Ghost, TheBestRunIsKeptAndRiddenAgainWithoutChangingTheRunsFigures) {
  fs::path dir = fs::temp_directory_path() / ("sk_ghost_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "ride.txt") << "0.2 control confirm down\n0.3 control confirm up\n0.5 control accelerate down\n"
                                     "5 control left down\n5.4 control left up\n6 control nitro down\n7 control nitro up\n"
                                     "9 control right down\n9.5 control right up\n";
  std::ofstream(dir / "switch.txt") << "0.5 tap btn_ghost\n";
  const std::string data = " --data-dir " + (dir / "data").string();
  const std::string ride = "--mode oneway --seed 7 --seconds 30 --input " + (dir / "ride.txt").string() + data;
  auto toggle = [&] { return game("--scene SceneOptions --seconds 1.5 --input " + (dir / "switch.txt").string() + data); };

  // The first run has no ghost to show and keeps itself.
  ASSERT_EQ(game(ride + " --report " + (dir / "first.json").string()), 0);
  nlohmann::json first = readJson(dir / "first.json");
  ASSERT_TRUE(first.is_object());
  ASSERT_GT(first["distance"].get<double>(), 100);
  EXPECT_EQ(first["ghost"]["kept"], 1);
  EXPECT_TRUE(fs::exists(dir / "data" / "ghost_oneway.json"));

  // With the option on, the same ride shows the ghost...
  ASSERT_EQ(toggle(), 0);
  ASSERT_EQ(game(ride + " --report " + (dir / "on.json").string()), 0);
  nlohmann::json on = readJson(dir / "on.json");
  EXPECT_GT(on["ghost"]["shown_frames"].get<long>(), 600);
  // ...and off again, none.
  ASSERT_EQ(toggle(), 0);
  ASSERT_EQ(game(ride + " --report " + (dir / "off.json").string()), 0);
  nlohmann::json off = readJson(dir / "off.json");
  EXPECT_EQ(off["ghost"]["shown_frames"], 0);
  EXPECT_EQ(off["ghost"]["kept"], 0) << "the same score is no new best";

  // (The first run differs from them: its tutorial held the countdown until tapped away.)
  for (const char* k : {"score", "distance", "overtakes", "checkpoints", "health", "timer", "high_speed_time",
                        "opposite_distance", "states", "frames", "sim_seconds"})
    EXPECT_EQ(on[k], off[k]) << k;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sk::test
