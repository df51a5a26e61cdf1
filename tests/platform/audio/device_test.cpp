// The OpenAL back end: what is heard. The tests mix through OpenAL's loopback device, which
// renders exactly one frame's worth of sound per engine frame, so what is heard depends on the
// engine's clock alone; real drivers are opened in a child process (OpenAL reads its
// configuration once).
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "AudioTestUtil.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenAlAudio.h"

extern char** environ;

namespace sk::test {
namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kRate = 22050;

class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    dir.put("sounds/tone.wav", wavBytes({1, kRate, 16, 1, 1.0, 441, 0.5}));
    dir.put("sounds/short.wav", wavBytes({1, kRate, 16, 1, 0.1, 441, 0.5}));
    engine = std::make_unique<Engine>(dir.root());
    auto b = OpenAlAudio::create({true, kRate});
    ASSERT_TRUE(b) << "OpenAL loopback device";
    audio = b.get();
    engine->setAudio(std::move(b));
  }
  void TearDown() override {
    engine.reset();
    audio::clearClipCache();
    log::setQuiet(false);
  }
  AudioSource* make(const std::string& clip, Vec3 at = {}, float blend = 0.f) {
    GameObject* o = engine->createObject("Sound");
    o->setActive(false);
    o->transform().setPosition(at);
    auto* s = o->addComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    s->spatialBlend = blend;
    s->minDistance = 1;
    s->maxDistance = 50;
    o->setActive(true);
    return s;
  }
  AudioListener* listener(Vec3 at = {}, float yaw = 0) {
    GameObject* o = engine->createObject("Ears");
    o->transform().setPosition(at);
    o->transform().setEulerAngles({0, yaw, 0});
    return o->addComponent<AudioListener>();
  }
  // Renders n frames and returns the RMS of each channel over them.
  std::pair<double, double> hear(int n = 20) {
    audio->clearCaptured();
    for (int i = 0; i < n; ++i) engine->frame(kFrame);
    // Skip the first frame: OpenAL fades a new or changed sound in over a few milliseconds.
    size_t skip = size_t(kRate * kFrame);
    return {rms(audio->captured(), 2, 0, skip), rms(audio->captured(), 2, 1, skip)};
  }

  TempContent dir;
  std::unique_ptr<Engine> engine;
  OpenAlAudio* audio = nullptr;
};

TEST_F(Device, AFlatSourceIsHeardInBothEarsAtItsPitch) {
  AudioSource* s = make("tone.wav");
  s->play();
  auto [l, r] = hear();
  EXPECT_GT(l, 0.1);
  EXPECT_NEAR(l, r, l * 0.05);
  EXPECT_NEAR(crossingRate(audio->captured(), 2, kRate, 1000), 441, 15);
  s->pitch = 2;
  hear(1);
  hear();
  EXPECT_NEAR(crossingRate(audio->captured(), 2, kRate), 882, 30);
  EXPECT_EQ(audio->activeVoices(), 1);
}

TEST_F(Device, ListenerVolumeScalesEverythingButTheSourcesThatIgnoreIt) {
  AudioSource* fx = make("tone.wav");
  fx->play();
  double full = hear().first;
  engine->audio().setListenerVolume(0.3f);
  hear(1);
  EXPECT_NEAR(hear().first, 0.3 * full, 0.03 * full);
  engine->audio().setListenerVolume(0.f);
  hear(1);
  EXPECT_LT(hear().first, 1e-4);
  EXPECT_TRUE(fx->isPlaying()) << "silenced, not stopped";

  AudioSource* music = make("tone.wav");
  music->ignoreListenerVolume = true;
  music->volume = 0.5f;
  music->play();
  hear(1);
  EXPECT_NEAR(hear().first, 0.5 * full, 0.05 * full);
  music->volume = 0.f;  // the music switch works through its own volume
  hear(1);
  EXPECT_LT(hear().first, 1e-4);
  music->volume = 1.f;
  music->mute = true;
  hear(1);
  EXPECT_LT(hear().first, 1e-4);
}

TEST_F(Device, A3dSourceIsPlacedAroundTheEnabledListener) {
  AudioListener* ears = listener();
  AudioSource* s = make("tone.wav", {5, 0, 0}, 1.f);  // to the right (+x), 5 units away
  s->play();
  auto [l, r] = hear();
  EXPECT_GT(r, 2 * l);
  double near = r;

  ears->transform().setEulerAngles({0, 180, 0});  // turn round: now it is on the left
  hear(1);
  auto [l2, r2] = hear();
  EXPECT_GT(l2, 2 * r2);

  ears->transform().setPosition({-5, 0, 0});  // twice as far
  hear(1);
  EXPECT_NEAR(hear().first, near / 2, near * 0.1);

  s->transform().setPosition({60, 0, 0});  // beyond maxDistance
  hear(1);
  EXPECT_LT(hear().first, 1e-4);

  // A second listener enabled later hears instead; disabling it hands back.
  AudioListener* other = listener({60, 0, -2});  // 2 units behind it
  hear(1);
  EXPECT_GT(hear().first, 0.1);
  EXPECT_EQ(AudioListener::active(*engine), other);
  other->setEnabled(false);
  EXPECT_EQ(AudioListener::active(*engine), ears);
  hear(1);
  EXPECT_LT(hear().first, 1e-4);
}

TEST_F(Device, DistanceGainFollowsTheDocumentedRule) {
  struct Case {
    float d, min, max, gain;
  };
  for (Case c : {Case{0, 1, 50, 1}, Case{1, 1, 50, 1}, Case{4, 1, 50, 0.25f}, Case{40, 1, 50, 0.025f},
                 Case{45, 1, 50, 0.5f / 45}, Case{50, 1, 50, 0}, Case{80, 1, 50, 0}, Case{3, 5, 50, 1},
                 Case{10, 0, 50, 0.001f}}) {
    SCOPED_TRACE(c.d);
    EXPECT_NEAR(OpenAlAudio::distanceGain(c.d, c.min, c.max), c.gain, 1e-4);
  }
}

TEST_F(Device, PausedAndHeldSourcesAreSilentAndResumeWhereTheyWere) {
  AudioSource* s = make("tone.wav");
  s->play();
  hear();
  s->pause();
  hear(1);
  EXPECT_LT(hear().first, 1e-4);
  s->unPause();
  EXPECT_GT(hear().first, 0.1);
  engine->setApplicationPaused(true);
  hear(1);
  EXPECT_LT(hear().first, 1e-4);
  engine->setApplicationPaused(false);
  EXPECT_GT(hear().first, 0.1);
  s->pitch = 0;
  hear(1);
  EXPECT_LT(hear().first, 1e-4);
}

TEST_F(Device, EndedStoppedAndDestroyedSoundsGiveTheirVoicesBack) {
  AudioSource* a = make("tone.wav");
  AudioSource* b = make("tone.wav");
  a->play();
  b->play();
  b->playOneShot("short.wav");
  b->playOneShot("short.wav");
  hear(1);
  EXPECT_EQ(audio->activeVoices(), 4);
  hear(10);  // the one-shots (0.1 s) are over
  EXPECT_EQ(audio->activeVoices(), 2);
  a->stop();
  hear(1);
  EXPECT_EQ(audio->activeVoices(), 1);
  engine->destroy(&b->gameObject());
  hear(2);
  EXPECT_EQ(audio->activeVoices(), 0);
  EXPECT_LT(hear().first, 1e-4);
}

TEST_F(Device, MusicOnASurvivingObjectPlaysOnThroughASceneLoad) {
  dir.put("scenes/Garage.json", R"({ "objects": [
    { "name": "Radio", "components": [ { "type": "AudioSource", "clip": "tone.wav", "loop": true } ] } ] })");
  dir.put("scenes/Road.json", R"({ "objects": [ { "name": "Road" } ] })");
  engine->loadSceneNow("Garage");
  GameObject* main = engine->createObject("Main");
  GameObject* musicObj = engine->createObject("MusicSource", &main->transform());
  auto* music = musicObj->addComponent<AudioSource>();
  music->clip = "tone.wav";
  music->loop = true;
  music->ignoreListenerVolume = true;
  music->play();
  engine->dontDestroyOnLoad(main);
  Handle<AudioSource> radio(engine->find("Radio")->getComponent<AudioSource>());
  ASSERT_TRUE(radio && radio->isPlaying());
  hear(30);
  EXPECT_EQ(audio->activeVoices(), 2);

  engine->loadScene("Road");
  hear(1);
  EXPECT_EQ(engine->sceneName(), "Road");
  EXPECT_FALSE(radio);
  ASSERT_EQ(engine->find("MusicSource"), musicObj);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 31 * kFrame, 1e-3) << "went on, not restarted";
  hear(1);
  EXPECT_EQ(audio->activeVoices(), 1);
  EXPECT_GT(hear().first, 0.1);
}

TEST_F(Device, AClipHandedToTheDeviceLetsItsSamplesGoAndANewDeviceStillHearsIt) {
  AudioSource* s = make("tone.wav");
  s->play();
  EXPECT_GT(hear().first, 0.1);
  auto clip = audio::loadClip(dir.path("sounds/tone.wav"));
  ASSERT_TRUE(clip);
  EXPECT_FALSE(audio::holdsSamples(*clip)) << "OpenAL holds the only copy";
  EXPECT_TRUE(clip->samples.empty());
  EXPECT_NEAR(clip->length(), 1.0, 1e-3) << "its length is kept";

  // Another engine's device takes the same cached clip: decoded again from the file.
  Engine second(dir.root());
  auto b = OpenAlAudio::create({true, kRate});
  ASSERT_TRUE(b);
  OpenAlAudio* heard = b.get();
  second.setAudio(std::move(b));
  auto* t = second.createObject("Tone")->addComponent<AudioSource>();
  t->clip = "tone.wav";
  t->loop = true;
  t->play();
  for (int i = 0; i < 20; ++i) second.frame(kFrame);
  EXPECT_GT(rms(heard->captured(), 2, 0, size_t(kRate * kFrame)), 0.1);
  EXPECT_NEAR(crossingRate(heard->captured(), 2, kRate, 1000), 441, 15);
}

TEST_F(Device, AClipNotFromTheCacheKeepsItsSamples) {
  auto own = std::make_shared<AudioClip>();
  std::string bytes = wavBytes({1, kRate, 16, 1, 0.1, 441, 0.5}), err;
  ASSERT_TRUE(audio::decodeClip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), *own, err));
  engine->audio().prepare(own);
  EXPECT_TRUE(audio::holdsSamples(*own));
  EXPECT_EQ(own->samples.size(), own->frames());
}

// Long clips (music, ambience) are streamed from their files through a few short buffers.
TEST_F(Device, ALongClipIsStreamedFromItsFileAndHeardThroughItsLengthAndLoops) {
  // 6.5 s of mono 16-bit at 22.05 kHz: above the size that is decoded whole.
  dir.put("sounds/long.wav", wavBytes({1, kRate, 16, 1, 6.5, 441, 0.5}));
  dir.put("sounds/long8.wav", wavBytes({1, kRate, 8, 1, 12.0, 441, 0.5}));
  for (const char* name : {"long.wav", "long8.wav"}) {
    SCOPED_TRACE(name);
    auto clip = audio::loadClip(dir.path(std::string("sounds/") + name));
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->streamed);
    EXPECT_TRUE(clip->samples.empty()) << "nothing decoded ahead";
    EXPECT_GT(clip->length(), 6.0);
  }
  // The same tone decoded whole, for the level it is heard at.
  AudioSource* ref = make("tone.wav");
  ref->play();
  double level = hear().first;
  ref->stop();
  hear(2);
  ASSERT_GT(level, 0.1);

  AudioSource* s = make("long.wav");
  s->play();
  // Two seconds: twice what is queued at once, so the buffers were refilled from the file.
  for (int second = 0; second < 2; ++second) {
    auto [l, r] = hear(60);
    EXPECT_NEAR(l, level, 0.05 * level) << "second " << second;
    EXPECT_NEAR(l, r, l * 0.05);
    EXPECT_NEAR(crossingRate(audio->captured(), 2, kRate, 1000), 441, 15);
  }
  EXPECT_EQ(audio->activeVoices(), 1);

  // A second before its end, looping: it goes on from its start without a gap.
  s->setTime(5.5f);
  hear(1);
  audio->clearCaptured();
  for (int i = 0; i < 120; ++i) engine->frame(kFrame);  // two seconds, across the end
  const auto& rec = audio->captured();
  for (size_t from = 0; from + kRate / 4 <= rec.size() / 2; from += kRate / 4)
    EXPECT_NEAR(rms(rec, 2, 0, from, from + kRate / 4), level, 0.05 * level) << "quarter second from frame " << from;
  EXPECT_TRUE(s->isPlaying());

  // Not looping, it ends with its clip and gives its voice back.
  s->loop = false;
  s->setTime(6.0f);
  hear(40);
  EXPECT_FALSE(s->isPlaying());
  hear(2);
  EXPECT_EQ(audio->activeVoices(), 0);
  EXPECT_LT(hear().first, 1e-4);

  // Pitched up, it is read faster than real time and still heard at its pitch.
  s->loop = true;
  s->pitch = 2;
  s->play();
  hear(1);
  EXPECT_NEAR(hear(60).first, level, 0.05 * level);
  EXPECT_NEAR(crossingRate(audio->captured(), 2, kRate, 1000), 882, 30);
}

TEST_F(Device, AnOggClipReadPieceByPieceGivesTheSamplesOfTheWholeDecode) {
  // The fixture is short (decoded whole when loaded); the reader is tried on it marked streamed.
  auto bytes = files::read(SK_TEST_DIR "/fixtures/tone440_stereo.ogg");
  ASSERT_TRUE(bytes);
  AudioClip whole;
  std::string err;
  ASSERT_TRUE(audio::decodeClip(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), whole, err)) << err;
  AudioClip streamed = whole;
  streamed.name = SK_TEST_DIR "/fixtures/tone440_stereo.ogg";
  streamed.samples.clear();
  streamed.streamed = true;
  auto reader = audio::ClipReader::open(streamed);
  ASSERT_TRUE(reader);
  std::vector<int16_t> read(whole.samples.size());
  size_t got = 0, n = 0;
  while ((n = reader->read(read.data() + got * 2, 1000)) > 0) got += n;
  EXPECT_EQ(got, whole.frames());
  EXPECT_EQ(read, whole.samples) << "the same samples as the whole decode";
  reader->seek(whole.frames() / 2);
  std::vector<int16_t> half(200);
  ASSERT_EQ(reader->read(half.data(), 100), 100u);
  EXPECT_TRUE(std::equal(half.begin(), half.end(), whole.samples.begin() + std::ptrdiff_t(whole.frames() / 2 * 2)));
}

// ---- real device drivers, in a child process (OpenAL reads its configuration once) ----

// Runs this test again in a child with `mode` in SK_AUDIO_CHILD and the extra environment.
int runChild(const std::string& test, const std::string& mode, std::vector<std::string> env) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "ALSOFT_", 7) != 0 && std::strncmp(*e, "SK_AUDIO_CHILD=", 15) != 0) vars.push_back(*e);
  vars.push_back("SK_AUDIO_CHILD=" + mode);
  for (auto& v : env) vars.push_back(v);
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

const char* childMode() { return std::getenv("SK_AUDIO_CHILD"); }

// A player's device mixes at its own rate, seldom the clip's: the mix at 44.1 kHz of a
// 22.05 kHz clip still has the clip's pitch, at full level in both ears.
TEST(AudioDevice, AClipIsHeardAtItsOwnPitchWhateverRateTheDeviceMixesAt) {
  if (childMode()) GTEST_SKIP();
  log::setQuiet(true);
  TempContent dir;
  dir.put("sounds/tone.wav", wavBytes({1, kRate, 16, 1, 1.0, 441, 0.5}));
  {
    Engine engine(dir.root());
    auto mixer = OpenAlAudio::create({true, 44100});
    ASSERT_TRUE(mixer) << "OpenAL loopback device";
    OpenAlAudio* heard = mixer.get();
    engine.setAudio(std::move(mixer));
    auto* s = engine.createObject("Tone")->addComponent<AudioSource>();
    s->clip = "tone.wav";
    s->loop = true;
    s->play();
    for (int i = 0; i < 30; ++i) engine.frame(kFrame);
    const auto& rec = heard->captured();
    ASSERT_EQ(rec.size(), size_t(2 * 44100 / 2)) << "half a second, stereo";
    size_t from = 44100 / 4;
    EXPECT_GT(rms(rec, 2, 0, from), 0.1);
    EXPECT_GT(rms(rec, 2, 1, from), 0.1);
    EXPECT_NEAR(crossingRate(rec, 2, 44100, from), 441, 15);
  }
  audio::clearClipCache();
  log::setQuiet(false);
}

TEST(AudioDevice, WithoutADeviceTheGameRunsSilentlyWithOneLogLine) {
  const char* mode = childMode();
  if (mode && std::string(mode).rfind("nodevice:", 0) == 0) {
    std::string root = std::string(mode).substr(9);
    LogCapture logs;
    Engine engine(root);
    engine.audio().setListenerVolume(0.3f);
    EXPECT_FALSE(installAudio(engine));
    EXPECT_EQ(logs.count("audio:"), 1);
    EXPECT_TRUE(logs.contains("playing silently"));
    EXPECT_FLOAT_EQ(engine.audio().listenerVolume(), 0.3f);
    auto* s = engine.createObject("Tone")->addComponent<AudioSource>();
    s->clip = "tone.wav";
    s->play();
    for (int i = 0; i < 30; ++i) engine.frame(kFrame);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-3);
    return;
  }
  if (mode) GTEST_SKIP();
  TempContent dir;
  dir.put("sounds/tone.wav", wavBytes({1, kRate, 16, 1, 1.0, 441, 0.5}));
  // A driver list naming no real driver: no device can be opened.
  EXPECT_EQ(runChild("AudioDevice.WithoutADeviceTheGameRunsSilentlyWithOneLogLine", "nodevice:" + dir.root(),
                     {"ALSOFT_DRIVERS=nosuchdriver"}),
            0);
}

TEST(AudioDevice, TheNullDriverOpensAsADevice) {
  if (childMode()) GTEST_SKIP();
  // Tests run with ALSOFT_DRIVERS=null: a real OpenAL device that plays to nowhere.
  if (std::string(std::getenv("ALSOFT_DRIVERS") ? std::getenv("ALSOFT_DRIVERS") : "") != "null") GTEST_SKIP();
  TempContent dir;
  dir.put("sounds/tone.wav", wavBytes({1, kRate, 16, 1, 1.0, 441, 0.5}));
  dir.put("sounds/short.wav", wavBytes({1, kRate, 16, 1, 0.1, 441, 0.5}));
  {
    Engine engine(dir.root());
    EXPECT_TRUE(installAudio(engine));
    auto* device = dynamic_cast<OpenAlAudio*>(&engine.audio());
    ASSERT_NE(device, nullptr);
    EXPECT_GT(device->sampleRate(), 0) << "the rate the device mixes at";
    // What plays is handed to the device voice by voice, as on the loopback mix.
    auto* s = engine.createObject("Tone")->addComponent<AudioSource>();
    s->clip = "tone.wav";
    s->loop = true;
    s->play();
    s->playOneShot("short.wav");
    engine.frame(kFrame);
    EXPECT_EQ(device->activeVoices(), 2);
    for (int i = 0; i < 10; ++i) engine.frame(kFrame);
    EXPECT_EQ(device->activeVoices(), 1) << "the one-shot is over";
    s->stop();
    engine.frame(kFrame);
    EXPECT_EQ(device->activeVoices(), 0);
  }
  audio::clearClipCache();
}

}  // namespace
}  // namespace sk::test
