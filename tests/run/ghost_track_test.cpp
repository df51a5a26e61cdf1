// The ghost's track file: what is written reads back, and a damaged or foreign one is refused.
#include <gtest/gtest.h>

#include "run/GhostTrack.h"

namespace sk::test {
namespace {

TEST(GhostTrack, WhatIsKeptReadsBackAndPlacesTheGhostBetweenSamples) {
  GhostTrack t;
  t.score = 1234.5f;
  // Sample i sits at z = 50 + 3i with lean i - 5, so every expected value below can be worked out
  // by hand: sample 7 gives z 71 and lean 2.
  for (int i = 0; i < 11; ++i) t.samples.push_back({{5.f + 0.1f * float(i), 0.05f, 50.f + 3.f * float(i)}, float(i) - 5});
  std::string why;
  auto back = GhostTrack::parse(t.toText(), why);
  ASSERT_TRUE(back) << why;
  EXPECT_FLOAT_EQ(back->score, 1234.5f);
  ASSERT_EQ(back->samples.size(), 11u);
  EXPECT_NEAR(back->samples[7].position.z, 71, 0.01);
  EXPECT_NEAR(back->samples[7].lean, 2, 0.1);
  // A quarter of the way from the third sample to the fourth.
  auto at = back->at(0.225);
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->position.z, 56.75, 0.02);
  EXPECT_NEAR(at->lean, -2.75, 0.1);
  // Eleven samples span ten steps of 0.1, so 1.0 is exactly the last sample and must still answer,
  // though no later one exists to blend towards.
  EXPECT_TRUE(back->at(1.0));
  EXPECT_FALSE(back->at(1.05)) << "past the best run's end there is no ghost";
  EXPECT_FALSE(back->at(-0.1));
}

TEST(GhostTrack, ADamagedOrForeignFileIsRefused) {
  // Most entries start from a well-formed track and spoil one thing: a step of 0.5, a quoted
  // number, a missing end. Three numbers cannot make a sample, which needs x, y, z and lean, and
  // 1e300 parses as a double but exceeds a float's range.
  const char* bad[] = {
      "",
      "[1, 2, 3]",
      R"({"version": 2, "score": 1, "step": 0.1, "samples": []})",
      R"({"version": 1, "score": 1, "step": 0.1, "samples": [1, 2, 3]})",
      R"({"version": 1, "score": 1, "step": 0.5, "samples": [1, 2, 3, 4]})",
      R"({"version": 1, "score": "x", "step": 0.1, "samples": [1, 2, 3, 4]})",
      R"({"version": 1, "score": 1, "step": 0.1, "samples": [1, 2, "3", 4]})",
      R"({"version": 1, "score": 1, "step": 0.1, "samples": [1, 2, 1e300, 4]})",
      R"({"version": 1, "score": 1, "step": 0.1, "samples": [1, 2, 3, 4)",
  };
  for (const char* text : bad) {
    std::string why;
    EXPECT_FALSE(GhostTrack::parse(text, why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
  EXPECT_EQ(GhostTrack::fileName(eGameMode::Race), "") << "races keep no ghost";
  // Equal names would make the two modes share one track file.
  EXPECT_NE(GhostTrack::fileName(eGameMode::OneWay), GhostTrack::fileName(eGameMode::TwoWay));
}

}  // namespace
}  // namespace sk::test
