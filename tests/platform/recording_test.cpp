// A recorded run's inputs come back in the very frames they were given in, with the frame times
// the run was played at: recording the replay gives the recording again, line for line.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Engine.h"
#include "platform/HeadlessHost.h"
#include "platform/Log.h"
#include "platform/Recording.h"

namespace sk::test {
namespace {

// Uneven frame times, as a window measures them: sums of these do not fall on round numbers.
float frameTime(int i) { return 1.f / 60.f + float((i * 7919) % 13) * 0.00037f; }

TEST(Recording, AReplayIsGivenTheSameInputInTheSameFramesAtTheSameFrameTimes) {
  log::setQuiet(true);
  Engine played{SK_TEST_DIR "/content"};
  std::string text;
  {
    RunRecorder rec(played, "Test 1", 42, {{"options", {{"scene", "x"}}}});
    Input& in = played.input();
    for (int i = 0; i < 240; ++i) {
      in.beginFrame();
      // What a window's devices give between frames, in an order that matters.
      if (i % 17 == 3) in.touchEvent(0, TouchPhase::Began, {100.25f + float(i), 200.5f});
      if (i % 17 == 4) in.touchEvent(0, TouchPhase::Moved, {101.f + float(i) / 3.f, 210.f});
      if (i % 17 == 5) in.touchEvent(0, TouchPhase::Ended, {102.f, 211.f});
      in.setControl(Control::Accelerate, i % 40 < 25);  // set every frame, recorded on change
      if (i % 29 == 0) in.setAcceleration({std::sin(float(i)), 0.1f, -0.9f});
      if (i == 100) in.pressBack();
      if (i == 150) played.setApplicationPaused(true);
      if (i == 160) played.setApplicationPaused(false);
      if (i == 200) in.setScreenSize(800, 600);
      played.frame(frameTime(i));
    }
    text = rec.text();
    EXPECT_EQ(rec.frames(), 240);
  }
  RecordedRun run;
  std::string err;
  ASSERT_TRUE(parseRecording(text, "Test 1", run, err)) << err;
  EXPECT_EQ(run.seed, 42u);
  EXPECT_EQ(run.frames, 240);
  EXPECT_EQ(run.setup["options"]["scene"], "x");

  Engine replayed{SK_TEST_DIR "/content"};
  std::string again;
  {
    RunRecorder rec(replayed, "Test 1", 42, {{"options", {{"scene", "x"}}}});
    HeadlessHost host(replayed);
    host.setScript(&run.script);
    HeadlessOptions o;
    o.frames = run.frames;
    o.script = &run.script;
    EXPECT_EQ(host.run(o), 240);
    again = rec.text();
  }
  EXPECT_EQ(again, text);
  EXPECT_DOUBLE_EQ(replayed.time().unscaledTime, played.time().unscaledTime);
  log::setQuiet(false);
}

TEST(Recording, PreferencesComeBackWithTheirTypes) {
  Prefs a, b;
  a.setInt("n", 3);
  a.setFloat("f", 0.1f);
  a.setFloat("whole", 2.f);
  a.setString("s", "text \"quoted\"\n");
  nlohmann::json snap = nlohmann::json::parse(prefsSnapshot(a).dump());
  ASSERT_TRUE(restorePrefs(b, snap));
  EXPECT_EQ(b.getInt("n", -1), 3);
  EXPECT_EQ(b.getFloat("f", -1), 0.1f);
  EXPECT_EQ(b.getFloat("whole", -1), 2.f);
  EXPECT_FALSE(b.hasKey("whole") && b.getInt("whole", -1) != -1);  // still a float
  EXPECT_EQ(b.getString("s"), "text \"quoted\"\n");
  Prefs c;
  EXPECT_FALSE(restorePrefs(c, nlohmann::json{{"n", 1}, {"bad", nlohmann::json::array()}}));
  EXPECT_FALSE(c.hasKey("n"));
}

}  // namespace
}  // namespace sk::test
