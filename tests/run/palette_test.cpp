// The palette file: what a designer may write and what is refused, and the shipped safe
// palette's pairs that must stay apart for colour-blind players.
#include <gtest/gtest.h>

#include "ColourVision.h"
#include "core/Palette.h"
#include "platform/Engine.h"
#include "platform/Files.h"

namespace sk::test {
namespace {

TEST(Palette, ReadsRolesAndNamesWhatIsWrong) {
  std::string problems;
  Palette p = Palette::parse(R"(// comments are fine
    { "a": { "designed": [1, 0, 0], "safe": [0, 0, 1, 0.5], "safeTexture": "gui/stop.png" },
      "b": { "designed": [0.5, 0.5, 0.5] },
      "c": { "designed": [2, 0, 0] },
      "d": { "safe": [1, 1, 1] },
      "e": { "designed": [1, 1], "safe": [1, 1, 1] },
      "f": { "designed": [1, 1, 1], "safeTexture": 3 } })",
                             problems);
  ASSERT_NE(p.entry("a"), nullptr);
  EXPECT_EQ(p.colour("a", false), (Color{1, 0, 0, 1}));
  EXPECT_EQ(p.colour("a", true), (Color{0, 0, 1, 0.5f}));
  EXPECT_EQ(p.entry("a")->safeTexture, "gui/stop.png");
  EXPECT_EQ(p.colour("b", true), p.colour("b", false)) << "no safe colour: the designed one";
  for (const char* bad : {"c", "d", "e", "f"}) {
    EXPECT_EQ(p.entry(bad), nullptr) << bad;
    EXPECT_NE(problems.find(std::string("'") + bad + "'"), std::string::npos) << problems;
  }
  EXPECT_EQ(p.colour("unknown", true), (Color{1, 1, 1, 1}));
  Palette::parse("[1, 2]", problems);
  EXPECT_FALSE(problems.empty());
}

Srgb rgb(Color c) { return {c.r, c.g, c.b}; }

TEST(Palette, TheShippedSafePaletteKeepsItsPairsApartUnderEachDeficiency) {
  std::string problems;
  auto text = files::read(files::join(files::shippedContentDir(), Palette::kFile));
  ASSERT_TRUE(text);
  Palette p = Palette::parse(*text, problems);
  EXPECT_EQ(problems, "");
  // The clock's states against each other, and what a player must tell apart at a glance.
  struct Pair {
    const char* a;
    const char* b;
    double apart;
  } pairs[] = {{"clock.normal", "clock.warning", 20}, {"clock.warning", "clock.danger", 20},
               {"clock.normal", "clock.danger", 20},  {"brake", "accelerate", 40},
               {"brake.area", "accelerate.area", 40}, {"health", "nitro", 40},
               {"end.coins", "end.bonus", 40}};
  for (const Pair& pr : pairs) {
    ASSERT_NE(p.entry(pr.a), nullptr) << pr.a;
    ASSERT_NE(p.entry(pr.b), nullptr) << pr.b;
    for (Vision v : kDeficiencies)
      EXPECT_GT(deltaE(simulate(rgb(p.colour(pr.a, true)), v), simulate(rgb(p.colour(pr.b, true)), v)), pr.apart)
          << pr.a << " and " << pr.b << " under " << visionName(v);
  }
  // The brake also differs by shape.
  EXPECT_FALSE(p.entry("brake")->safeTexture.empty());
}

}  // namespace
}  // namespace sk::test
