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

}  // namespace
}  // namespace sk::test
