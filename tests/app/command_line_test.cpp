// The command line: what it accepts and what it refuses with a clear message.
#include <gtest/gtest.h>

#include "CommandLine.h"

namespace sk::test {
namespace {

TEST(CommandLineOptions, GoodAndBad) {
  Options o;
  ASSERT_TRUE(parseCommandLine({"--headless", "--mode", "racet", "--level", "extreme", "--seconds", "2.5", "--seed",
                                "42", "--night", "--report", "r.json"},
                               o)
                  .ok);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.mode, 4);  // RaceT's number
  EXPECT_EQ(o.level, 3);
  EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
  EXPECT_EQ(*o.seed, 42u);
  EXPECT_TRUE(o.night);

  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"--mode", "sideways"}, {"--mode"}, {"--seconds", "abc"}, {"--seconds", "-1"},
      {"--seconds", "inf"}, {"--seed", "-3"}, {"--seed", "12x"}, {"--level", "godlike"}, {"--report"},
      {"--size"}, {"--size", "800"}, {"--size", "800x"}, {"--size", "x600"}, {"--size", "10x10"}, {"--size", "-800x600"},
      {"--size", "800x600x2"},
      // Decimal numbers only, and a binding needs both its sides, for keys and pads alike.
      {"--seconds", "0x10"}, {"--seconds", " 5"}, {"--seed", "0x10"}, {"--seed", " 7"}, {"--seed", "+7"},
      {"--bind-pad", "Nitro="}, {"--bind", "Accelerate="}, {"--bind-pad", "=b"},
  };
  for (auto& args : bad) {
    Options x;
    ParseResult r = parseCommandLine(args, x);
    EXPECT_FALSE(r.ok) << args[0];
    EXPECT_FALSE(r.error.empty());
  }
}

// Without a scene or a ride asked for, the game starts at its first scene; a mode, a level, the
// night or the autopilot go straight to the ride, the night one by night.
TEST(CommandLineOptions, WhereTheGameStarts) {
  struct Case {
    std::vector<std::string> args;
    const char* scene;
  };
  for (const Case& c : std::vector<Case>{{{}, "ScenePreLoading"},
                                         {{"--headless", "--seconds", "5"}, "ScenePreLoading"},
                                         {{"--mode", "twoway"}, "SceneInGame"},
                                         {{"--level", "hard"}, "SceneInGame"},
                                         {{"--night"}, "SceneInGameNight"},
                                         {{"--autopilot"}, "SceneInGame"},
                                         {{"--scene", "SceneOptions", "--mode", "race"}, "SceneOptions"}}) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Options o;
    ASSERT_TRUE(parseCommandLine(c.args, o).ok);
    EXPECT_EQ(startScene(o), c.scene);
  }
  Options o;
  ASSERT_TRUE(parseCommandLine({"--size", "800x600"}, o).ok);
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
}

}  // namespace
}  // namespace sk::test
