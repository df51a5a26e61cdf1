// A run recorded with --record and ridden again with --replay ends with the same figures; a
// recording that was changed, cut short or made by another version is refused.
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

struct Ran {
  int status = -1;
  std::string console;
};

// The game with these arguments, headless; its exit status and its console.
Ran game(const std::string& args) {
  std::string cmd = std::string(SK_GAME_BINARY) + " --headless " + args + " 2>&1";
  Ran r;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.console.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return r;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

struct Folder {
  fs::path path;
  explicit Folder(const std::string& name)
      : path(fs::temp_directory_path() / ("sk_rec_" + name + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
};

// Rides the tutorial away, steers, uses nitro, pauses with the screen's button and comes back.
constexpr const char* kPlayed =
    "0.2 control confirm down\n0.3 control confirm up\n0.5 control accelerate down\n"
    "5 control left down\n5.4 control left up\n6 control nitro down\n7 control nitro up\n"
    "9 control right down\n9.5 control right up\n12 tap btn_pause\n13 back\n";

// The figures a replay must give again: the run's own keys, the states with their times, the
// frames and the simulated time.
nlohmann::json figures(const nlohmann::json& r) {
  nlohmann::json f;
  for (const char* k : {"score", "distance", "overtakes", "checkpoints", "health", "timer", "multiplier",
                        "high_speed_time", "opposite_distance", "coins_credited", "states", "frames", "sim_seconds"})
    f[k] = r.value(k, nlohmann::json());
  f["crashes"] = r.value("crash", nlohmann::json());
  return f;
}

TEST(RecordedRun, AReplayEndsWithTheRecordedRunsFigures) {
  struct Case {
    const char* name;
    const char* options;  // how the recorded run was started
    bool script;
  } cases[] = {
      {"two-way, played", "--mode twoway --seed 7 --seconds 40", true},
      {"race, autopilot", "--mode race --level medium --autopilot --seed 11 --seconds 45", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir("replay");
    spit(dir.path / "in.txt", kPlayed);
    std::string input = c.script ? " --input " + (dir.path / "in.txt").string() : "";
    Ran played = game(std::string(c.options) + input + " --data-dir " + (dir.path / "data").string() + " --record " +
                      (dir.path / "run.rec").string() + " --report " + (dir.path / "played.json").string());
    ASSERT_EQ(played.status, 0) << played.console;
    EXPECT_NE(played.console.find("run recorded in"), std::string::npos) << played.console;
    // The player's folder is not where a replay plays: nothing it earns is kept.
    std::string coinsBefore = slurp(dir.path / "data" / "inventory.json");
    Ran replayed = game("--replay " + (dir.path / "run.rec").string() + " --report " + (dir.path / "replayed.json").string());
    ASSERT_EQ(replayed.status, 0) << replayed.console;
    nlohmann::json a = nlohmann::json::parse(slurp(dir.path / "played.json"));
    nlohmann::json b = nlohmann::json::parse(slurp(dir.path / "replayed.json"));
    // A run that went nowhere would prove nothing.
    ASSERT_GT(a["distance"].get<double>(), 100) << a.dump();
    ASSERT_GE(a["states"].size(), 2u);
    EXPECT_EQ(figures(a), figures(b));
    EXPECT_EQ(slurp(dir.path / "data" / "inventory.json"), coinsBefore);
  }
}

TEST(RecordedRun, AChangedCutOrForeignRecordingIsRefused) {
  Folder dir("refused");
  spit(dir.path / "in.txt", kPlayed);
  Ran played = game("--mode oneway --seed 3 --seconds 8 --input " + (dir.path / "in.txt").string() + " --data-dir " +
                    (dir.path / "data").string() + " --record " + (dir.path / "run.rec").string());
  ASSERT_EQ(played.status, 0) << played.console;
  const std::string good = slurp(dir.path / "run.rec");
  auto replace = [&](std::string from, std::string to) {
    std::string t = good;
    size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"an input changed", replace("control left down", "control right down"), "is damaged"},
      {"cut short", good.substr(0, good.size() / 2), "is damaged"},
      {"the end line gone", good.substr(0, good.rfind("#! end")), "is damaged"},
      {"a newer format", replace("#! skarnorid-recording 1", "#! skarnorid-recording 2"), "format version 2"},
      {"another game", replace("#! game Skarnorid", "#! game Othergame"), "was recorded by Othergame"},
      {"an input script", kPlayed, "is not a recorded run"},
      {"empty", "", "is not a recorded run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spit(dir.path / "bad.rec", c.text);
    Ran r = game("--replay " + (dir.path / "bad.rec").string());
    EXPECT_EQ(r.status, 2) << r.console;
    EXPECT_NE(r.console.find(c.says), std::string::npos) << r.console;
  }
  // A replay takes its set-up from the recording alone.
  Ran mixed = game("--replay " + (dir.path / "run.rec").string() + " --seed 4");
  EXPECT_EQ(mixed.status, 2);
  EXPECT_NE(mixed.console.find("drop --seed"), std::string::npos) << mixed.console;
}

}  // namespace
}  // namespace sk::test
