// The run's continuous sound on "SoundController": the player's engine (a throttle loop and an
// off-throttle loop, pitched and mixed by rpm and throttle), the other vehicle sources, the
// ambience of the road kind, the countdown beeps and contact noises.
#pragma once
#include <string>
#include <vector>

#include "motorcycle/DriveModel.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class AudioSource;
class CarController;

class SoundController : public Component {
  SK_COMPONENT(SoundController)
 public:
  static constexpr const char* kSourceTag = "audio";
  static constexpr float kAmbienceVolume = 0.8f;
  static constexpr float kMaxPitch = 3.f;
  static constexpr float kEngineFloor = 0.5f;  // both loops always sound at least this loud

  // Engine.
  std::string engineThrottle, engineNoThrottle, startEngine;
  float engineThrottleVolume = 0.35f;
  float engineThrottlePitchFactor = 1;
  float engineNoThrottleVolume = 0.35f;
  float engineNoThrottlePitchFactor = 1;
  float startEngineVolume = 1;
  float startEnginePitch = 1;
  Handle<GameObject> enginePosition;
  // Other vehicle sounds.
  std::string transmission, brakeNoise, skid, crashHiSpeed, crashLowSpeed, scrapeNoise, shiftTrigger, wind;
  float transmissionVolume = 0.5f;
  float transmissionVolumeReverse = 0.5f;
  float transmissionSourcePitch = 1;
  float brakeNoiseVolume = 0.2f;
  float skidVolume = 1;
  float skidPitchFactor = 1;
  float crashHighVolume = 0.75f;
  float crashLowVolume = 0.7f;
  float scrapeNoiseVolume = 1;
  float shiftTriggerVolume = 1;
  float windVolume = 1;
  // Countdown.
  std::string count_1Sound, count_2Sound, count_3Sound, count_goSound;
  int contCount = 0;
  // Ambience.
  std::string CitySound, FieldSound, TunnelSound, MountainSound, DesertSound;

  Handle<AudioSource> engineThrottleSource, engineNoThrottleSource, startEngineSource, transmissionSource,
      brakeNoiseSource, crashHiSpeedSource, crashLowSpeedSource, scrapeNoiseSource, shiftTriggerSource, windSource;
  Handle<AudioSource> count_1SoundSource, count_2SoundSource, count_3SoundSource, count_goSoundSource;
  Handle<AudioSource> ambientSoundSource;

  Handle<CarController> _car;
  drive::Engine _engine;  // all figures 0 until a motorcycle is found
  float volumeFactor = 0;
  Handle<GameObject> camera;
  bool isSoundPlay = true;

  static void describe(Fields<SoundController>& f);
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onCollisionEnter(const Collision& c) override;
  void onCollisionStay(const Collision& c) override;

  void init() { start(); }
  void playAllSound();
  void stopAllSound();
  bool isPlaySound() const { return isSoundPlay; }
  void playAmbientSound(int val);  // eRoadType
  void playContDown(int countVal);
  AudioSource* CreateAudioSource(const std::string& clip, bool loop, bool playImmediately, Vec3 position);

  // The mix of the two engine loops for an rpm share r (0..1 of the cap) and throttle u (-1..1).
  struct EngineMix {
    float throttleVolume, throttlePitch, noThrottleVolume, noThrottlePitch;
  };
  EngineMix engineMix(float r, float u) const;
  // The ambience clip of a road kind; empty for kinds beyond the last.
  const std::string& ambienceFor(int roadType) const;

 private:
  Routine setUpMotorcycle();
  void findCar();
  float scrapeVolume(const Collision& c, float factor) const;
  // The sources playAllSound and stopAllSound act on, in a list kept between calls.
  const std::vector<GameObject*>& taggedSources();
  bool setUp_ = false;
  bool started_ = false;
  std::vector<GameObject*> sources_;  // stopping every frame with no motorcycle allocates nothing
};

}  // namespace sk
