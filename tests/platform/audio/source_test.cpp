// The playback state of AudioSource: the same with or without a sound device.
#include <gtest/gtest.h>

#include <functional>

#include "AudioTestUtil.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenAlAudio.h"

namespace sk::test {
namespace {

// Sixty of these steps make one second, so 30 frames are 0.5 s. Summed floats may land on either
// side of an exact end, which is why the tests look one frame before it and one after.
constexpr float kFrame = 1.f / 60.f;

}  // namespace

// Runs a test's code inside the frame, where game code runs.
class OnUpdate : public Component {
  SK_COMPONENT(OnUpdate)
 public:
  // It stays set and runs again on each frame until replaced. While empty it is skipped, so the
  // component can be attached before there is anything to run.
  std::function<void()> fn;
  void update() override {
    if (fn) fn();
  }
};
SK_REGISTER_COMPONENT(OnUpdate)

namespace {

// Gives each test its own engine over a temporary content folder with three generated clips.
class Source : public ::testing::Test {
 protected:
  // The clip files are written before the engine is built on the folder that holds them.
  void SetUp() override {
    log::setQuiet(true);
    // The fifth value is the length in seconds: 1, 0.25 and 0.5 for the three clips. The frame
    // counts below depend on these lengths.
    dir.put("sounds/tone1s.wav", wavBytes({1, 22050, 16, 1, 1.0, 440, 0.5}));
    dir.put("sounds/short.wav", wavBytes({1, 22050, 16, 1, 0.25, 880, 0.5}));
    dir.put("sounds/stereo.wav", wavBytes({2, 44100, 16, 1, 0.5, 440, 0.5}));
    engine = std::make_unique<Engine>(dir.root());
  }
  // The engine goes first, taking its sources with it, and then the clip cache is emptied. That
  // cache is reached through a free function rather than the engine, so clips would otherwise
  // outlast the test.
  void TearDown() override {
    engine.reset();
    audio::clearClipCache();
    log::setQuiet(false);
  }
  // Builds a source on an object that is inactive while its fields are set. With playOnAwake the
  // final activation starts the sound, so the caller can expect isPlaying() without running a
  // frame. The engine owns the object; the returned pointer is only borrowed.
  AudioSource* make(const std::string& clip, bool loop = false, bool playOnAwake = false) {
    GameObject* o = engine->createObject("Sound");
    o->setActive(false);  // fields first, as the loader does
    auto* s = o->addComponent<AudioSource>();
    s->clip = clip;
    s->loop = loop;
    s->playOnAwake = playOnAwake;
    o->setActive(true);
    return s;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(kFrame);
  }

  // Declared before the engine, so it is also destroyed after it.
  TempContent dir;
  std::unique_ptr<Engine> engine;
};

TEST_F(Source, PlaysToTheEndOfItsClipInRealTimeEvenWithTheWorldFrozen) {
  engine->time().timeScale = 0.00001f;  // the countdown's freeze: sound still runs
  AudioSource* s = make("tone1s.wav");
  EXPECT_FALSE(s->isPlaying());
  EXPECT_NEAR(s->clipLength(), 1.f, 1e-3);
  s->play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.f);
  frames(30);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3);
  // 59 frames are 0.983 s, just short of the end; the two that follow reach 1.017 s. A finished
  // clip reads time 0, not its length.
  frames(29);
  EXPECT_TRUE(s->isPlaying());
  frames(2);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.f);
}

TEST_F(Source, ALoopWrapsAndKeepsPlaying) {
  AudioSource* s = make("tone1s.wav", true);
  s->play();
  // 150 frames are 2.5 s: two full passes and 0.5 s into the third.
  frames(150);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5f, 1e-3);
  // Looping switched off mid-clip: it plays to the end of this pass.
  s->loop = false;
  frames(29);
  EXPECT_TRUE(s->isPlaying());
  frames(2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Source, PitchScalesTheClockFromTheFrameItChanges) {
  struct Case {
    float pitch;
    int stillPlayingAt, stoppedAt;  // frames
  };
  // A one-second clip lasts 60 / pitch frames: 30 at pitch 2, 120 at 0.5 and 20 at 3. Each case
  // checks one frame before that and one after.
  for (Case c : {Case{2.f, 29, 31}, Case{0.5f, 119, 121}, Case{3.f, 19, 21}}) {
    SCOPED_TRACE(c.pitch);
    AudioSource* s = make("tone1s.wav");
    s->pitch = c.pitch;
    s->play();
    frames(c.stillPlayingAt);
    EXPECT_TRUE(s->isPlaying());
    frames(c.stoppedAt - c.stillPlayingAt);
    EXPECT_FALSE(s->isPlaying());
  }
  // Game code changes the pitch inside a frame; the time up to that frame ran at the old pitch,
  // the time after it at the new one, as the device hears it (the back end applies it in the
  // same frame).
  AudioSource* s = make("tone1s.wav");
  auto* script = s->gameObject().addComponent<OnUpdate>();
  s->play();
  frames(29);
  script->fn = [&] { s->pitch = 2.f; };
  // The 30th frame still counts at pitch 1, giving 30/60 = 0.5. Applying pitch 2 to it would give
  // 31/60 = 0.517, outside the tolerance.
  frames(1);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3);
  frames(12);  // 0.2 s at pitch 2
  EXPECT_NEAR(s->time(), 0.9f, 1e-3);
  script->fn = [&] { s->pitch = 0.f; };
  // The frame that sets pitch 0 is still counted at pitch 2, hence the two extra frame lengths:
  // 0.9 + 2/60 = 0.933.
  frames(1);
  EXPECT_NEAR(s->time(), 0.9f + 2 * kFrame, 1e-3);
  frames(100);  // held where it is, still playing
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.9f + 2 * kFrame, 1e-3);
  script->fn = [&] { s->pitch = 1.f; };
  // The first of these four frames still runs at pitch 0, so only three advance the clock: 0.933 +
  // 3/60 = 0.983, which is 0.9 + 5/60. Two more pass the end.
  frames(4);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.9f + 5 * kFrame, 1e-3);
  frames(2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Source, PauseHoldsUnpauseContinuesAndPlayRestarts) {
  AudioSource* s = make("tone1s.wav");
  s->play();
  frames(30);
  s->pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  // Five seconds, far longer than the clip, so a clock that kept running in a pause would show.
  frames(300);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3);
  s->unPause();
  frames(6);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.6f, 1e-3);
  // Unlike unPause(), play() on a source that is already running goes back to 0.
  s->play();
  EXPECT_EQ(s->time(), 0.f);
  s->unPause();  // nothing to continue
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(Source, SeekingMovesThePositionAndAStoppedSeekIsWhereTheNextPlayStarts) {
  AudioSource* s = make("tone1s.wav");
  // Seeking a stopped source stores the position without starting it.
  s->setTime(0.75f);
  EXPECT_FALSE(s->isPlaying());
  s->play();
  EXPECT_NEAR(s->time(), 0.75f, 1e-6);
  s->setTime(0.1f);
  frames(6);
  EXPECT_NEAR(s->time(), 0.2f, 1e-3);
  s->setTime(5.f);  // past the end: clamped, the clip ends at once
  frames(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Source, OneShotsKeepTheSourcePlayingUntilTheyEndAndStopEndsThem) {
  AudioSource* s = make("");
  s->playOneShot("short.wav", 0.5f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.f);  // time is the main clip's
  // The short clip lasts 0.25 s, or 15 frames: still heard after 14, over after 16.
  frames(14);
  EXPECT_TRUE(s->isPlaying());
  frames(2);
  EXPECT_FALSE(s->isPlaying());

  // Overlapping one-shots and a main clip; the one-shots outlive the short main clip.
  s->clip = "short.wav";
  s->play();
  s->playOneShot("tone1s.wav");
  s->playOneShot("tone1s.wav");
  // One voice for the main clip and one for each one-shot. After 20 frames (0.333 s) the main clip
  // has ended and the two one-second voices remain.
  EXPECT_EQ(s->voices().size(), 3u);
  frames(20);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->voices().size(), 2u);
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->voices().empty());
  s->playOneShot("missing.wav");
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Source, PlayOnAwakeFollowsEnablingAndDisablingStops) {
  AudioSource* quiet = make("tone1s.wav", true, false);
  EXPECT_FALSE(quiet->isPlaying());
  AudioSource* s = make("tone1s.wav", true, true);
  EXPECT_TRUE(s->isPlaying());
  frames(10);
  // Deactivating stops the sound rather than pausing it, so reactivating starts again from 0, not
  // from 10 frames in.
  s->gameObject().setActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->gameObject().setActive(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.f);
  s->setEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  // A traffic car's engine: a disabled source with play-on-awake starts when enabled.
  s->setEnabled(true);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(Source, ChangingTheClipWhilePlayingStops) {
  AudioSource* s = make("tone1s.wav", true);
  s->play();
  frames(3);
  // Assigning the field is enough: isPlaying() answers false at once, with no frame run in
  // between.
  s->clip = "short.wav";
  EXPECT_FALSE(s->isPlaying());
  s->play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->clipLength(), 0.25f, 1e-3);
  // This form also switches the clip. Its 0.5 s are 30 frames, and the source is still playing
  // after 31 because the loop flag set in make() is kept.
  s->play("stereo.wav");
  EXPECT_NEAR(s->clipLength(), 0.5f, 1e-3);
  frames(29);
  EXPECT_TRUE(s->isPlaying());
  frames(2);
  EXPECT_TRUE(s->isPlaying()) << "loops";
}

TEST_F(Source, AMissingOrBrokenClipDoesNotPlayAndIsReportedOnce) {
  // 200 bytes are far too few for half a second of sound, so loading fails as truncated.
  dir.put("sounds/broken.wav", wavBytes({1, 22050, 16, 1, 0.5, 440, 0.5}).substr(0, 200));
  LogCapture logs;
  AudioSource* a = make("nothere.wav");
  AudioSource* b = make("broken.wav");
  // Three attempts on each source must give a single message per clip, so a failed load may not be
  // reported again on each play().
  for (int i = 0; i < 3; ++i) {
    a->play();
    b->play();
  }
  EXPECT_FALSE(a->isPlaying());
  EXPECT_FALSE(b->isPlaying());
  EXPECT_EQ(a->clipLength(), 0.f);
  EXPECT_EQ(logs.count("nothere.wav"), 1);
  EXPECT_EQ(logs.count("broken.wav: truncated"), 1);
}

TEST_F(Source, AClipNamedWithoutExtensionFindsTheWavOrOgg) {
  dir.put("sounds/music/theme.ogg", *files::read(SK_TEST_DIR "/fixtures/tone440_stereo.ogg"));
  AudioSource* s = make("music/theme");
  EXPECT_NEAR(s->clipLength(), 0.5f, 0.01);
  // The same lookup without an extension finds an .ogg above and a .wav here.
  s->clip = "tone1s";
  EXPECT_NEAR(s->clipLength(), 1.f, 1e-3);
}

TEST_F(Source, ApplicationPausePausesWhatPlaysAndResumesOnlyThat) {
  AudioSource* playing = make("tone1s.wav", true);
  AudioSource* pausedByGame = make("tone1s.wav", true);
  AudioSource* stopped = make("tone1s.wav", true);
  playing->play();
  pausedByGame->play();
  frames(6);
  pausedByGame->pause();
  // Sources that this call pauses must be told apart from those the game paused itself, because
  // only the former resume. The 60 frames in between add nothing: time stays at 6/60 = 0.1.
  engine->setApplicationPaused(true);
  EXPECT_FALSE(playing->isPlaying());
  frames(60);
  engine->setApplicationPaused(false);
  EXPECT_TRUE(playing->isPlaying());
  EXPECT_NEAR(playing->time(), 0.1f, 1e-3);
  EXPECT_TRUE(pausedByGame->isPaused());
  EXPECT_FALSE(stopped->isPlaying());
}

TEST_F(Source, DesignerFieldsLoadFromContent) {
  dir.put("templates/Radio.json", R"({
    "name": "Radio",
    "components": [ { "type": "AudioSource", "clip": "tone1s.wav", "loop": true, "volume": 0.4,
      "pitch": 1.5, "playOnAwake": true, "spatialBlend": 1, "minDistance": 2, "maxDistance": 40,
      "mute": true, "ignoreListenerVolume": true } ] })");
  dir.put("templates/BadRadio.json",
          R"({ "name": "BadRadio", "components": [ { "type": "AudioSource", "volume": "loud" } ] })");
  GameObject* o = engine->instantiate(TemplateRef{"Radio"});
  ASSERT_TRUE(o);
  auto* s = o->getComponent<AudioSource>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->clip, "tone1s.wav");
  EXPECT_TRUE(s->loop);
  EXPECT_FLOAT_EQ(s->volume, 0.4f);
  EXPECT_FLOAT_EQ(s->pitch, 1.5f);
  EXPECT_FLOAT_EQ(s->spatialBlend, 1.f);
  EXPECT_FLOAT_EQ(s->minDistance, 2.f);
  EXPECT_FLOAT_EQ(s->maxDistance, 40.f);
  EXPECT_TRUE(s->mute);
  EXPECT_TRUE(s->ignoreListenerVolume);
  EXPECT_TRUE(s->isPlaying()) << "played on awake";
  LogCapture logs;
  // Text where a number belongs makes the whole instantiation fail with null, and the log names
  // the field.
  EXPECT_FALSE(engine->instantiate(TemplateRef{"BadRadio"}));
  EXPECT_TRUE(logs.contains("volume"));
}

// The same script of calls gives the same answers with the silent back end and with OpenAL.
TEST_F(Source, StateIsTheSameWithAndWithoutADevice) {
  // Plays fixed calls at fixed frames and records both sources after each frame. Only engine
  // frames advance the clock, so two runs can be compared exactly.
  auto script = [&](std::vector<std::string>& trace) {
    AudioSource* a = make("tone1s.wav");
    AudioSource* b = make("short.wav", true);
    a->play();
    b->play();
    for (int f = 0; f < 140; ++f) {
      if (f == 20) a->pitch = 1.7f;
      if (f == 40) b->pause();
      if (f == 50) a->playOneShot("short.wav");
      if (f == 70) b->unPause();
      if (f == 90) a->play();
      if (f == 100) engine->setApplicationPaused(true);
      if (f == 105) engine->setApplicationPaused(false);
      engine->frame(kFrame);
      char line[96];
      // The frame number leads each line, so a mismatch shows when the two runs parted.
      std::snprintf(line, sizeof line, "%d %d %.4f %d %.4f", f, a->isPlaying(), a->time(), b->isPlaying(), b->time());
      trace.push_back(line);
    }
    engine->destroy(&a->gameObject());
    engine->destroy(&b->gameObject());
    // Destruction happens at the end of a frame; this one clears both objects before the next run.
    engine->frame(kFrame);
  };
  std::vector<std::string> silent, device;
  script(silent);
  auto backend = OpenAlAudio::create({true, 22050});
  ASSERT_TRUE(backend);
  // The engine takes ownership of the back end, and the second run uses the same engine and clips.
  engine->setAudio(std::move(backend));
  script(device);
  EXPECT_EQ(silent, device);
}

}  // namespace
}  // namespace sk::test
