// The run's continuous sound: the two engine loops mixed and pitched by rpm and throttle, the
// ambience of each road kind, one beep per countdown step, and what is heard through OpenAL's
// loopback device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "motorcycle/CarController.h"
#include "motorcycle/MusicController.h"
#include "motorcycle/SoundController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/audio/OpenAlAudio.h"
#include "core/Configuration.h"
#include "core/Enums.h"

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

// Heard through OpenAL's own mixer on its loopback device, which renders exactly each engine
// frame's time: the engine's pitch rises with rpm, and the countdown display, asking for its
// step every frame, makes exactly one beep per step, each when its step begins.
TEST_F(RunSound, WhatIsHeardFollowsTheRpmAndTheCountdown) {
  auto mixer = OpenAlAudio::create({true, kMixRate});
  ASSERT_TRUE(mixer) << "OpenAL loopback device";
  OpenAlAudio* heard = mixer.get();
  engine->setAudio(std::move(mixer));
  SoundController* s = make(true);
  car->inputer.vertical = 1;
  // Frames of each part: the engine low, the engine high, then each countdown step.
  constexpr int kLow = 36, kHigh = 36, kStep = 18;
  heard->clearCaptured();
  for (int f = 0; f < kLow + kHigh; ++f) {
    car->engine.RPM = f < kLow ? 2000 : 6000;
    frames(1);
  }
  s->stopAllSound();
  s->ambientSoundSource->stop();  // only the beeps from here on
  // As the countdown display does: steps 1 to 4, asked for every frame; the last step is held
  // a step longer so its beep is heard to the end.
  for (int f = 0; f < 5 * kStep; ++f) {
    s->gameObject().sendMessage("playContDown", std::min(f / kStep, 3) + 1);
    frames(1);
  }
  const std::vector<int16_t>& rec = heard->captured();
  const int rate = heard->sampleRate();
  auto at = [&](int frame) { return size_t(std::lround(frame * double(kSoundFrame) * rate)); };
  ASSERT_EQ(rec.size() / 2, at(kLow + kHigh + 5 * kStep)) << "exactly the frames' time is rendered";
  // The middle of each engine part: 200 Hz at pitch 3 x 2000 / 8000 and 3 x 6000 / 8000.
  double low = crossingRate(rec, 2, rate, at(9), at(kLow - 6));
  double high = crossingRate(rec, 2, rate, at(kLow + 9), at(kLow + kHigh - 6));
  EXPECT_NEAR(low, 200 * 0.75, 15);
  EXPECT_NEAR(high, 200 * 2.25, 25);
  // The beeps: 0.1 s of tone each, one per step, starting with it.
  size_t window = size_t(rate / 100);  // 10 ms
  std::vector<size_t> onsets;
  bool loud = false;
  for (size_t w = at(kLow + kHigh) + window; w + window <= rec.size() / 2; w += window) {
    bool now = rms(rec, 2, 0, w, w + window) > 0.05;
    if (now && !loud) onsets.push_back(w);
    loud = now;
  }
  ASSERT_EQ(onsets.size(), 4u);
  for (size_t k = 0; k < onsets.size(); ++k)
    EXPECT_NEAR(double(onsets[k]), double(at(kLow + kHigh + int(k) * kStep)), double(2 * window)) << "beep " << k + 1;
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
