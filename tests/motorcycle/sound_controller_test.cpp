// The run's continuous sound: the two engine loops mixed and pitched by rpm and throttle, the
// ambience of each road kind, one beep per countdown step, and what is heard through OpenAL's
// loopback device.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <memory>
#include <string>
#include <vector>

#include "motorcycle/CarController.h"
#include "motorcycle/MusicController.h"
#include "motorcycle/SoundController.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/audio/OpenAlAudio.h"
#include "core/Configuration.h"
#include "run/CountDown.h"
#include "core/Enums.h"

extern char** environ;

namespace sk::test {
namespace {

constexpr float kSoundFrame = 1.f / 60.f;
constexpr int kMixRate = 22050;

class RunSound : public ::testing::Test {
 protected:
  void SetUp() override {
    Configuration::Reset();
    log::setQuiet(true);
    dir.put("sounds/engine.wav", wavBytes({1, kMixRate, 16, 1, 1.0, 200, 0.5}));
    dir.put("sounds/beep.wav", wavBytes({1, kMixRate, 16, 1, 0.1, 900, 0.6}));
    for (const char* a : {"field", "city", "tunnel", "mountain", "desert"})
      dir.put(std::string("sounds/") + a + ".wav", wavBytes({1, kMixRate, 16, 1, 0.5, 300, 0.2}));
    engine = std::make_unique<Engine>(dir.root());
  }
  void TearDown() override {
    engine.reset();
    audio::clearClipCache();
    Configuration::Reset();
    log::setQuiet(false);
  }
  // The sound object as the scene has it; `withBike` gives it a player motorcycle whose engine
  // the test sets by hand (the motorcycle itself stays switched off).
  SoundController* make(bool withBike, bool beeps = true) {
    if (withBike) {
      GameObject* b = engine->createObject("Bike");
      b->setActive(false);
      car = b->addComponent<CarController>();
      car->engine._maxRPM = 8000;
    }
    GameObject* o = engine->createObject("SoundController");
    o->setActive(false);
    auto* s = o->addComponent<SoundController>();
    s->engineThrottle = "engine.wav";
    if (beeps) s->count_1Sound = s->count_2Sound = s->count_3Sound = s->count_goSound = "beep.wav";
    s->FieldSound = "field.wav";
    s->CitySound = "city.wav";
    s->TunnelSound = "tunnel.wav";
    s->MountainSound = "mountain.wav";
    s->DesertSound = "desert.wav";
    if (car) s->_car = car;
    o->setActive(true);
    engine->frame(kSoundFrame);
    return s;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(kSoundFrame);
  }

  TempContent dir;
  std::unique_ptr<Engine> engine;
  CarController* car = nullptr;
};

TEST_F(RunSound, EngineLoopsMixAndPitchByRpmAndThrottle) {
  SoundController s;
  struct Case {
    float r, u;
    SoundController::EngineMix m;
  } cases[] = {
      // At standstill with 1000 of 8000 rpm under full throttle.
      {0.125f, 1, {0.5f + 0.25f * 0.35f, 0.375f, 0.5f, 0.375f}},
      {0.125f, 0, {0.5f + 0.125f * 0.35f, 0.375f, 0.5f + 0.125f * 0.35f, 0.375f}},
      {0.5f, -1, {0.5f, 1.5f, 0.5f + 0.5f * 2 * 0.35f, 1.5f}},
      // At the cap both loops play three times faster; full throttle cannot pass full volume.
      {1, 1, {1, 3, 0.5f, 3}},
      {0, 0, {0.5f, 0, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SoundController::EngineMix m = s.engineMix(c.r, c.u);
    EXPECT_NEAR(m.throttleVolume, c.m.throttleVolume, 1e-5f) << c.r << " " << c.u;
    EXPECT_NEAR(m.throttlePitch, c.m.throttlePitch, 1e-5f) << c.r << " " << c.u;
    EXPECT_NEAR(m.noThrottleVolume, c.m.noThrottleVolume, 1e-5f) << c.r << " " << c.u;
    EXPECT_NEAR(m.noThrottlePitch, c.m.noThrottlePitch, 1e-5f) << c.r << " " << c.u;
  }
  s.engineThrottlePitchFactor = 2;
  EXPECT_FLOAT_EQ(s.engineMix(0.75f, 0).throttlePitch, 3) << "never beyond three times";
}

TEST_F(RunSound, TheEngineSourcesFollowTheMotorcycle) {
  SoundController* s = make(true);
  ASSERT_NE(s->engineThrottleSource.get(), nullptr);
  car->engine.RPM = 4000;
  car->inputer.vertical = 1;
  frames(3);
  AudioSource* t = s->engineThrottleSource.get();
  EXPECT_NEAR(t->pitch, 1.5f, 1e-4f);
  EXPECT_NEAR(t->volume, 0.5f + 0.5f * 0.35f * 2, 1e-4f);
  EXPECT_TRUE(t->isPlaying());
  EXPECT_TRUE(t->loop);
}

TEST_F(RunSound, EachRoadKindHasItsAmbienceAndUnknownKindsOnlySetTheVolume) {
  SoundController* s = make(false);
  AudioSource* a = s->ambientSoundSource.get();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->clip, "field.wav");
  EXPECT_TRUE(a->isPlaying());
  struct Case {
    eRoadType kind;
    const char* clip;
  } cases[] = {
      {eRoadType::RoadsCity, "city.wav"},         {eRoadType::RoadsCityIn, "city.wav"},
      {eRoadType::RoadsTunnelIn, "tunnel.wav"},   {eRoadType::RoadsTunnelOut, "tunnel.wav"},
      {eRoadType::RoadsMontainOut, "mountain.wav"}, {eRoadType::RoadDesertIn, "desert.wav"},
      {eRoadType::RoadsBridge, "desert.wav"},     {eRoadType::RoadsDesertBridgeOut, "desert.wav"},
      {eRoadType::RoadNewField, "field.wav"},
  };
  for (const Case& c : cases) {
    s->playAmbientSound(int(c.kind));
    EXPECT_EQ(a->clip, c.clip) << int(c.kind);
    EXPECT_NEAR(a->time(), 0, 1e-4f) << "restarted from its beginning";
  }
  frames(6);
  ASSERT_TRUE(Configuration::Instance().getSound());
  Configuration::Instance().changeSound();  // off
  s->playAmbientSound(18);
  EXPECT_EQ(a->clip, "field.wav");
  EXPECT_GT(a->time(), 0.05f) << "kept playing";
  EXPECT_EQ(a->volume, 0) << "the sound switch is off";
  Configuration::Instance().changeSound();  // on again
  s->playAmbientSound(18);
  EXPECT_FLOAT_EQ(a->volume, 0.8f);
}

// The countdown display asks every frame; each beep sounds once per countdown.
TEST_F(RunSound, OneBeepPerCountdownStep) {
  SoundController* s = make(false);
  AudioSource* steps[] = {s->count_1SoundSource.get(), s->count_2SoundSource.get(), s->count_3SoundSource.get(),
                          s->count_goSoundSource.get()};
  for (AudioSource* a : steps) ASSERT_NE(a, nullptr);
  s->playContDown(1);
  EXPECT_TRUE(steps[0]->isPlaying());
  s->playContDown(2);
  frames(2);
  float t = steps[1]->time();
  EXPECT_GT(t, 0);
  s->playContDown(2);
  EXPECT_GE(steps[1]->time(), t) << "asking again does not restart it";
  s->playContDown(1);
  EXPECT_EQ(s->contCount, 2) << "nor does going back";
  s->playContDown(3);
  s->playContDown(4);
  EXPECT_EQ(s->contCount, 4);
  frames(12);
  for (AudioSource* a : steps) EXPECT_FALSE(a->isPlaying());
  s->playContDown(1);  // the next countdown, after a finished one
  EXPECT_EQ(s->contCount, 1);
  EXPECT_TRUE(steps[0]->isPlaying());
}

TEST_F(RunSound, StartingAndStoppingLeavesTheBeepsAndAmbienceAlone) {
  SoundController* s = make(true);
  ASSERT_NE(s->windSource.get(), nullptr);
  s->stopAllSound();
  EXPECT_FALSE(s->isPlaySound());
  EXPECT_FALSE(s->engineThrottleSource->isPlaying());
  EXPECT_TRUE(s->ambientSoundSource->isPlaying());
  s->playAllSound();
  EXPECT_TRUE(s->isPlaySound());
  EXPECT_TRUE(s->engineThrottleSource->isPlaying());
  EXPECT_FALSE(s->crashHiSpeedSource->isPlaying()) << "no crash noise at the start of a ride";
  EXPECT_FALSE(s->count_1SoundSource->isPlaying());
}

// Heard as a player's machine plays it, through OpenAL's wave driver (in a child process, as
// OpenAL reads its configuration once): the engine's pitch rises with rpm, and the countdown
// display, asking for its step every frame, makes exactly one beep per step.
int runSoundChild(const std::string& test, const std::string& mode, const std::string& conf) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "ALSOFT_", 7) != 0 && std::strncmp(*e, "SK_SOUND_CHILD=", 15) != 0) vars.push_back(*e);
  vars.push_back("SK_SOUND_CHILD=" + mode);
  vars.push_back("ALSOFT_CONF=" + conf);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=" + test;
  std::string exe = "/proc/self/exe";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr double kEngineLow = 0.6, kEngineHigh = 0.6, kStep = 0.3;  // seconds of each part

TEST_F(RunSound, WhatIsHeardFollowsTheRpmAndTheCountdown) {
  if (const char* mode = std::getenv("SK_SOUND_CHILD")) {
    // Child: ride the engine low, then high, then count down, in real time.
    ASSERT_TRUE(installAudio(*engine));
    SoundController* s = make(true);
    CountDown* countDown = engine->createObject("CountDown")->addComponent<CountDown>();
    car->inputer.vertical = 1;
    using clock = std::chrono::steady_clock;
    auto start = clock::now(), last = start;
    auto elapsed = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
    // Every step is counted, in turn and apart, even when a loaded machine stalls a frame past
    // a step's start; the ride goes on a step past the last one so its beep is heard.
    int next = 0;
    double lastStep = -1;
    for (double t = 0; t < kEngineLow + kEngineHigh + 5 * kStep || next < 4 || t < lastStep + kStep; t = elapsed()) {
      car->engine.RPM = t < kEngineLow ? 2000 : 6000;
      if (t >= kEngineLow + kEngineHigh) {
        if (s->isPlaySound()) {
          s->stopAllSound();
          s->ambientSoundSource->stop();  // only the beeps from here on
        }
        int step = int((t - kEngineLow - kEngineHigh) / kStep);
        if (next < 4 && step >= next && t - lastStep >= kStep * 0.5) {
          countDown->setCount(next++);
          lastStep = t;
        }
      }
      auto now = clock::now();
      engine->frame(float(std::chrono::duration<double>(now - last).count()));
      last = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    (void)mode;
    return;  // closing the device completes the file
  }
  std::string out = dir.path("heard.wav");
  dir.put("alsoft.conf", "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=22050\n[wave]\nfile=" +
                             out + "\n");
  ASSERT_EQ(runSoundChild("RunSound.WhatIsHeardFollowsTheRpmAndTheCountdown", "wave", dir.path("alsoft.conf")), 0);
  auto bytes = files::read(out);
  ASSERT_TRUE(bytes) << "the wave driver wrote nothing";
  AudioClip rec;
  std::string err;
  ASSERT_TRUE(audio::decodeWav(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), rec, err)) << err;
  const int rate = rec.sampleRate;
  auto at = [&](double seconds) { return size_t(seconds * rate); };
  ASSERT_GT(rec.frames(), at(kEngineLow + kEngineHigh + 4 * kStep));
  // The middle of each engine part: 200 Hz at pitch 3 x 2000 / 8000 and 3 x 6000 / 8000.
  double low = crossingRate(rec.samples, 2, rate, at(0.15), at(kEngineLow - 0.1));
  double high = crossingRate(rec.samples, 2, rate, at(kEngineLow + 0.15), at(kEngineLow + kEngineHigh - 0.1));
  EXPECT_NEAR(low, 200 * 0.75, 15);
  EXPECT_NEAR(high, 200 * 2.25, 25);
  EXPECT_GT(high, 2.5 * low);
  // The beeps: 0.1 s of tone each, one per step.
  size_t window = size_t(rate / 100);  // 10 ms
  int onsets = 0;
  bool loud = false;
  for (size_t w = at(kEngineLow + kEngineHigh + 0.05); w + window <= rec.frames(); w += window) {
    bool now = rms(rec.samples, 2, 0, w, w + window) > 0.05;
    if (now && !loud) ++onsets;
    loud = now;
  }
  EXPECT_EQ(onsets, 4);
}

TEST(Music, InRunTracksTakeTurnsAndTheSwitchSilencesWithoutStoppingTheOrder) {
  Configuration::Reset();
  log::setQuiet(true);
  TempContent dir;
  for (const char* t : {"menu", "one", "two"}) dir.put(std::string("sounds/") + t + ".wav", wavBytes({1, kMixRate, 16, 1, 0.5, 300, 0.2}));
  {
    Engine engine(dir.root());
    engine.prefs().setInt(Configuration::kMusicInGame, 0);
    GameObject* o = engine.createObject("MusicSource");
    o->setActive(false);
    auto* m = o->addComponent<MusicController>();
    m->MenuMusic = "menu.wav";
    m->IngameMusic = {"one.wav", "two.wav"};
    o->setActive(true);
    AudioSource* a = m->audio.get();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->ignoreListenerVolume);
    EXPECT_EQ(a->volume, 0) << "music switched off";
    std::vector<std::string> played;
    for (int i = 0; i < 3; ++i) {
      m->setInGameMusic();
      played.push_back(a->clip);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"one.wav", "two.wav", "one.wav"}));
    m->setMenuMusic();
    EXPECT_EQ(a->clip, "menu.wav");
    EXPECT_TRUE(a->isPlaying());

    // A scene load keeps it, and the scene's own copy goes.
    engine.loadScene("Empty");
    dir.put("scenes/Empty.json", R"({ "objects": [ { "name": "MusicSource", "components": [ { "type": "MusicController" } ] } ] })");
    engine.frame(kSoundFrame);
    engine.frame(kSoundFrame);
    EXPECT_EQ(MusicController::Instance(), m);
    EXPECT_TRUE(a->isPlaying());
    int copies = 0;
    engine.visit([&](GameObject& g) {
      copies += g.name == "MusicSource";
      return true;
    });
    EXPECT_EQ(copies, 1);
  }
  audio::clearClipCache();
  Configuration::Reset();
  log::setQuiet(false);
}

}  // namespace
}  // namespace sk::test
