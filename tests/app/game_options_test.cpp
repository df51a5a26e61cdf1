// The command line stands in for the menus: its choices reach the settings before the riding
// scene loads, and a run nobody can tap does not wait on the tutorial.
#include <gtest/gtest.h>

#include "App.h"
#include "run/RunWorld.h"

namespace sk::test {
namespace {

// EXPECT_TRUE marks the test failed on a refused command line but does not stop it, so the options
// come back as far as they were filled.
Options parsed(const std::vector<std::string>& args) {
  Options o;
  ParseResult r = parseCommandLine(args, o);
  EXPECT_TRUE(r.ok) << r.error;
  return o;
}

TEST(GameOptions, ModeLevelAndNightReachTheSettings) {
  struct Case {
    std::vector<std::string> args;
    eGameMode mode;
    eIALevel level;
    bool night;
  };
  // The first row pins the defaults: one-way, Basic, by day. The second gives no level and must
  // still get Basic.
  const std::vector<Case> table = {
      {{}, eGameMode::OneWay, eIALevel::Basic, false},
      {{"--mode", "twoway", "--night"}, eGameMode::TwoWay, eIALevel::Basic, true},
      {{"--mode", "race", "--level", "extreme"}, eGameMode::Race, eIALevel::Extreme, false},
      {{"--mode", "racet", "--level", "medium"}, eGameMode::RaceT, eIALevel::Medium, false},
      {{"--mode", "oneway", "--level", "hard"}, eGameMode::OneWay, eIALevel::Hard, false},
  };
  for (const Case& k : table) {
    SCOPED_TRACE(::testing::PrintToString(k.args));
    RunWorld w("");
    applyGameOptions(parsed(k.args), *w.engine);
    // Read back through Configuration, not from the Options, so each row shows that the choice got
    // through.
    EXPECT_EQ(Configuration::Instance().getGameMode(), k.mode);
    EXPECT_EQ(Configuration::Instance().getRaceModeDifficult(), k.level);
    EXPECT_EQ(Configuration::Instance().getNightMode(), k.night);
  }
}

TEST(GameOptions, OnlyARunWithoutInputSkipsTheTutorial) {
  struct Case {
    std::vector<std::string> args;
    bool seen;
  };
  // Headless alone marks the tutorial as seen; with an input script, which can tap it away, or in
  // a plain run it stays unseen.
  const std::vector<Case> table = {
      {{"--headless"}, true},
      {{"--headless", "--input", "touches.txt"}, false},
      {{}, false},
  };
  for (const Case& k : table) {
    SCOPED_TRACE(::testing::PrintToString(k.args));
    // With the stored key deleted the tutorial counts as unseen, so the true expected in the first
    // row has to come from applyGameOptions.
    RunWorld w("", [](Engine& e) { e.prefs().deleteKey(Configuration::kTutorialShow); });
    applyGameOptions(parsed(k.args), *w.engine);
    EXPECT_EQ(Configuration::Instance().getTutorialShowed(), k.seen);
  }
}

}  // namespace
}  // namespace sk::test
