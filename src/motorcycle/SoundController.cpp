/*
 * Creates audio sources as child objects and drives them from engine figures, collisions and
 * outside calls. start() makes the beeps and the ambience at once, while the vehicle sources wait
 * in a routine until a motorcycle is found, because its ConfigCar may replace the engine clips.
 * update() copies the engine figures and fixedUpdate() turns them into volume and pitch. Starting
 * and stopping work on a list shared by the controllers of one engine and filtered by tag. Source
 * handles are tested at each use, as a sound may be asked for before its source exists.
 */
#include "motorcycle/SoundController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Names.h"
#include "motorcycle/CarController.h"
#include "motorcycle/ConfigCar.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "core/Configuration.h"
#include "core/Enums.h"

namespace sk {

void SoundController::describe(Fields<SoundController>& f) {
  f.field("engineThrottle", &SoundController::engineThrottle)
      .field("engineNoThrottle", &SoundController::engineNoThrottle)
      .field("startEngine", &SoundController::startEngine)
      .field("engineThrottleVolume", &SoundController::engineThrottleVolume)
      .field("engineThrottlePitchFactor", &SoundController::engineThrottlePitchFactor)
      .field("engineNoThrottleVolume", &SoundController::engineNoThrottleVolume)
      .field("engineNoThrottlePitchFactor", &SoundController::engineNoThrottlePitchFactor)
      .field("startEngineVolume", &SoundController::startEngineVolume)
      .field("startEnginePitch", &SoundController::startEnginePitch)
      .field("enginePosition", &SoundController::enginePosition)
      .field("transmission", &SoundController::transmission)
      .field("brakeNoise", &SoundController::brakeNoise)
      .field("skid", &SoundController::skid)
      .field("crashHiSpeed", &SoundController::crashHiSpeed)
      .field("crashLowSpeed", &SoundController::crashLowSpeed)
      .field("scrapeNoise", &SoundController::scrapeNoise)
      .field("shiftTrigger", &SoundController::shiftTrigger)
      .field("wind", &SoundController::wind)
      .field("transmissionVolume", &SoundController::transmissionVolume)
      .field("transmissionVolumeReverse", &SoundController::transmissionVolumeReverse)
      .field("transmissionSourcePitch", &SoundController::transmissionSourcePitch)
      .field("brakeNoiseVolume", &SoundController::brakeNoiseVolume)
      .field("skidVolume", &SoundController::skidVolume)
      .field("skidPitchFactor", &SoundController::skidPitchFactor)
      .field("crashHighVolume", &SoundController::crashHighVolume)
      .field("crashLowVolume", &SoundController::crashLowVolume)
      .field("scrapeNoiseVolume", &SoundController::scrapeNoiseVolume)
      .field("shiftTriggerVolume", &SoundController::shiftTriggerVolume)
      .field("windVolume", &SoundController::windVolume)
      .field("count_1Sound", &SoundController::count_1Sound)
      .field("count_2Sound", &SoundController::count_2Sound)
      .field("count_3Sound", &SoundController::count_3Sound)
      .field("count_goSound", &SoundController::count_goSound)
      .field("CitySound", &SoundController::CitySound)
      .field("FieldSound", &SoundController::FieldSound)
      .field("TunnelSound", &SoundController::TunnelSound)
      .field("MountainSound", &SoundController::MountainSound)
      .field("DesertSound", &SoundController::DesertSound)
      .field("isSoundPlay", &SoundController::isSoundPlay)
      .message("init", &SoundController::init)
      .message("playAllSound", &SoundController::playAllSound)
      .message("stopAllSound", &SoundController::stopAllSound)
      .message("isPlaying", &SoundController::isPlaySound)
      .message("isPlaySound", &SoundController::isPlaySound)
      .message("playAmbientSound", &SoundController::playAmbientSound)
      .message("playContDown", &SoundController::playContDown);
}

namespace {
// The sources the controllers of this engine made, in the order made: nothing else carries their
// tag, so stopping and starting them need not search the scene.
struct MadeSources {
  // Handles rather than pointers, so an object destroyed elsewhere shows up as empty and can be
  // pruned.
  std::vector<Handle<GameObject>> list;
};
}  // namespace

AudioSource* SoundController::CreateAudioSource(const std::string& clip, bool loop, bool playImmediately,
                                                Vec3 position) {
  GameObject* o = engine().createObject("audio", &transform());
  o->tag = kSourceTag;
  engine().local<MadeSources>().list.push_back(o);
  o->transform().setLocalPosition(position);
  o->transform().setLocalRotation({});
  o->setActive(false);  // fields first, as a designer's source would have them
  auto* s = o->addComponent<AudioSource>();
  s->clip = clip;
  s->playOnAwake = false;
  s->loop = loop;
  // A loop may start playing right away, so it begins silent until its volume is set, as
  // fixedUpdate does for the engine loops. One-shots begin at full volume.
  s->volume = loop ? 0.f : 1.f;
  o->setActive(true);
  if (playImmediately) s->play();
  return s;
}

void SoundController::start() {
  // init() leads here too, and a second pass would create the sources again.
  if (started_) return;
  started_ = true;
  camera = engine().find(names::kMainCamera);
  startRoutine(setUpMotorcycle());
  Vec3 at = camera ? camera->transform().position() : Vec3{};
  count_1SoundSource = CreateAudioSource(count_1Sound, false, false, at);
  count_2SoundSource = CreateAudioSource(count_2Sound, false, false, at);
  count_3SoundSource = CreateAudioSource(count_3Sound, false, false, at);
  count_goSoundSource = CreateAudioSource(count_goSound, false, false, at);
  ambientSoundSource = CreateAudioSource(FieldSound, true, true, {});
  // Beeps and ambience are not vehicle sounds: stopping and starting those leaves them alone.
  for (auto* h : {&count_1SoundSource, &count_2SoundSource, &count_3SoundSource, &count_goSoundSource,
                  &ambientSoundSource})
    if (AudioSource* s = h->get()) s->gameObject().tag = tags::kUntagged;
  // The source already holds the FieldSound clip; this call also lifts its volume from 0 when
  // sound is switched on.
  playAmbientSound(int(eRoadType::RoadNewField));
}

void SoundController::findCar() {
  if (GameObject* p = engine().findWithTag(tags::kPlayerCar)) _car = p->getComponent<CarController>();
}

Routine SoundController::setUpMotorcycle() {
  while (!_car) {
    findCar();
    // The wait follows a successful lookup too, so set-up happens at the earliest one frame after
    // the motorcycle is found.
    co_await nextFrame();
  }
  CarController* car = _car.get();
  // setUp_ keeps a second run of the routine from making a second set of sources.
  if (!car || setUp_) co_return;
  setUp_ = true;
  Vec3 p = enginePosition ? enginePosition->transform().position() : Vec3{};
  // The clip names are read once, by the CreateAudioSource calls below, so the replacement has to
  // come before them. The single configured volume serves both engine loops.
  if (auto* config = car->gameObject().getComponent<ConfigCar>()) {
    engineThrottle = config->EngineThrottle();
    engineNoThrottle = config->EngineNoThrottle();
    engineThrottleVolume = engineNoThrottleVolume = config->VolumeSound();
  }
  engineThrottleSource = CreateAudioSource(engineThrottle, true, true, p);
  engineNoThrottleSource = CreateAudioSource(engineNoThrottle, true, true, p);
  transmissionSource = CreateAudioSource(transmission, true, true, {});
  brakeNoiseSource = CreateAudioSource(brakeNoise, true, true, {});
  // A loop that is not started here: it carries the vehicle tag, so playAllSound starts it along
  // with the others.
  startEngineSource = CreateAudioSource(startEngine, true, false, p);
  if (AudioSource* s = startEngineSource.get()) {
    s->volume = startEngineVolume;
    s->pitch = startEnginePitch;
  }
  crashHiSpeedSource = CreateAudioSource(crashHiSpeed, false, false, {});
  crashLowSpeedSource = CreateAudioSource(crashLowSpeed, false, false, {});
  scrapeNoiseSource = CreateAudioSource(scrapeNoise, false, false, {});
  shiftTriggerSource = CreateAudioSource(shiftTrigger, false, false, {});
  if (AudioSource* s = shiftTriggerSource.get())
    s->volume = shiftTriggerVolume;
  windSource = CreateAudioSource(wind, true, true, {});
}

// With a motorcycle this only refreshes the engine copy. Without one it searches each frame and
// keeps the vehicle sources stopped, which also clears isSoundPlay; finding a motorcycle does not
// set that flag again, playAllSound does.
void SoundController::update() {
  if (CarController* car = _car.get()) {
    _engine = car->engine;
    return;
  }
  findCar();
  if (!_car) stopAllSound();
}

// Throttle moves loudness from one loop to the other while rpm sets both pitches. With r = 0.5, u
// = 1, volumes 0.35 and factors 1, the throttle loop gets 0.5 * 0.35 * 2 + 0.5 = 0.85, the other
// stays at the floor of 0.5, and both pitches are 1.5. With u = -1 the two volumes swap.
SoundController::EngineMix SoundController::engineMix(float r, float u) const {
  EngineMix m;
  m.noThrottleVolume = clamp01(r * (1 - u) * engineNoThrottleVolume + kEngineFloor);
  m.noThrottlePitch = std::clamp(kMaxPitch * r * engineNoThrottlePitchFactor, 0.f, kMaxPitch);
  m.throttleVolume = clamp01(r * engineThrottleVolume * (1 + u) + kEngineFloor);
  m.throttlePitch = std::clamp(kMaxPitch * r * engineThrottlePitchFactor, 0.f, kMaxPitch);
  return m;
}

void SoundController::fixedUpdate() {
  // The lower bound of 1 avoids dividing by zero while the figures are still 0; r is then 0 and
  // both loops sit at the floor volume.
  float r = _engine.RPM / std::max(_engine.maxRPM(), 1.f);
  CarController* car = _car.get();
  float u = car ? car->getInputerVertical() : 0.f;
  EngineMix m = engineMix(r, u);
  if (AudioSource* s = engineNoThrottleSource.get()) {
    s->volume = m.noThrottleVolume;
    s->pitch = m.noThrottlePitch;
  }
  if (AudioSource* s = engineThrottleSource.get()) {
    s->volume = m.throttleVolume;
    s->pitch = m.throttlePitch;
  }
}

// The returned list is the member sources_, so the next call overwrites it; callers should not
// keep it.
const std::vector<GameObject*>& SoundController::taggedSources() {
  sources_.clear();
  auto& made = engine().local<MadeSources>().list;
  // Pruning first keeps the shared list from growing with dead entries, and means get() below
  // yields an object.
  made.erase(std::remove_if(made.begin(), made.end(), [](const Handle<GameObject>& h) { return !h; }), made.end());
  for (const Handle<GameObject>& h : made) {
    GameObject* o = h.get();
    // The tag is tested again because start() retags the beeps and the ambience after they have
    // entered the list.
    if (!o->destroying() && o->activeInHierarchy() && o->tag == kSourceTag) sources_.push_back(o);
  }
  return sources_;
}

void SoundController::playAllSound() {
  isSoundPlay = true;
  for (GameObject* o : taggedSources())
    if (auto* s = o->getComponent<AudioSource>())
      // A one-shot waits for its contact; starting it here would crash-bang every ride start.
      if (s->loop) s->play();
}

// Stops one-shots as well, although playAllSound restarts only loops.
void SoundController::stopAllSound() {
  isSoundPlay = false;
  for (GameObject* o : taggedSources())
    if (auto* s = o->getComponent<AudioSource>()) s->stop();
}

// Returns a reference to a clip field or to a static empty string, so the result outlives the
// call. Changing a clip field shows through a reference already held.
const std::string& SoundController::ambienceFor(int roadType) const {
  static const std::string none;
  switch (eRoadType(roadType)) {
    case eRoadType::RoadNewField: return FieldSound;
    case eRoadType::RoadsMontainIn:
    case eRoadType::RoadsMontainOut:
    case eRoadType::RoadsMontain: return MountainSound;
    case eRoadType::RoadsCityIn:
    case eRoadType::RoadsCity: return CitySound;
    case eRoadType::RoadsTunnelIn:
    case eRoadType::RoadsTunnel:
    case eRoadType::RoadsTunnelOut: return TunnelSound;
    case eRoadType::RoadDesertIn:
    case eRoadType::RoadDesertOut:
    case eRoadType::RoadDesert:
    case eRoadType::RoadsDesertBridgeIn:
    case eRoadType::RoadsDesertBridgeOut:
    case eRoadType::RoadsDesertBridge:
    case eRoadType::RoadsBridgeIn:
    case eRoadType::RoadsBridgeOut:
    case eRoadType::RoadsBridge: return DesertSound;
  }
  return none;
}

void SoundController::playAmbientSound(int val) {
  AudioSource* s = ambientSoundSource.get();
  if (!s) return;
  // Set before the range check, so a call with a kind out of range still applies the sound setting
  // and leaves the clip as it is.
  s->volume = Configuration::Instance().getSound() ? kAmbienceVolume : 0.f;
  if (val < 0 || val > int(eRoadType::RoadsTunnelOut)) return;
  s->play(ambienceFor(val));  // from its beginning, also when the kind did not change
}

// contCount holds the last step reached, so repeating a number is silent. Calls with 1, 1, 2, 3, 4
// play four sounds, the last being count_go; a further 1 then starts over.
void SoundController::playContDown(int countVal) {
  Handle<AudioSource>* steps[] = {&count_1SoundSource, &count_2SoundSource, &count_3SoundSource, &count_goSoundSource};
  auto play = [&](int step) {
    if (step >= 1 && step <= 4)
      if (AudioSource* s = steps[step - 1]->get()) s->play();
  };
  if (contCount < countVal) {
    contCount = countVal;
    play(countVal);
  } else if (countVal == 1 && contCount == 4) {
    contCount = 1;  // a new countdown after a finished one
    play(1);
  }
}

// across is 0 for a head-on hit and 1 for sliding along the surface; fabs makes the normal's sign
// irrelevant. Without contacts the volume is 0.
float SoundController::scrapeVolume(const Collision& c, float factor) const {
  float speed = c.relativeVelocity.length();
  float across = 0;
  if (!c.contacts.empty()) across = 1 - std::fabs(dot(c.contacts[0].normal, c.relativeVelocity.normalized()));
  return clamp01(speed / factor * across * scrapeNoiseVolume);
}

// The wheels touch the road all the time; only the body makes contact noise.
static bool onWheel(const ContactPoint& cp) {
  int wheelLayer = LayerMask::nameToLayer("Wheel");
  // When the layer is unknown or the contact has no collider of its own, it is treated as body
  // contact and may make noise.
  return cp.thisCollider && wheelLayer >= 0 && cp.thisCollider->gameObject().layer == wheelLayer;
}

void SoundController::onCollisionEnter(const Collision& c) {
  if (c.contacts.empty()) return;
  const ContactPoint& cp = c.contacts[0];
  if (onWheel(cp)) return;
  Vec3 rv = c.relativeVelocity;
  // Speed counts fully from 10 upwards, and the added 0.3 keeps glancing hits audible. A speed of
  // 5 with a cosine of 0.5 gives 0.5 * 0.8 = 0.4.
  volumeFactor = clamp01(rv.length() * 0.1f) * clamp01(std::fabs(dot(rv.normalized(), cp.normal)) + 0.3f);
  // Passing 0.9 takes a speed above 9 and a fairly direct hit. The low-speed crash below is not an
  // alternative: it plays on hard hits too. Testing isPlaying keeps new contacts from restarting a
  // clip that is still sounding.
  if (AudioSource* s = crashHiSpeedSource.get(); s && volumeFactor > 0.9f && !s->isPlaying()) {
    s->volume = clamp01(volumeFactor * crashHighVolume);
    s->play();
  }
  if (AudioSource* s = crashLowSpeedSource.get(); s && !s->isPlaying()) {
    s->volume = clamp01(volumeFactor * crashLowVolume);
    s->play();
  }
  if (AudioSource* s = scrapeNoiseSource.get(); s && !s->isPlaying()) {
    s->volume = scrapeVolume(c, 1);
    s->loop = false;
    s->play();
  }
}

void SoundController::onCollisionStay(const Collision& c) {
  if (c.contacts.empty()) return;
  const ContactPoint& cp = c.contacts[0];
  if (onWheel(cp)) return;
  if (AudioSource* s = scrapeNoiseSource.get()) {
    // The factor of 10 makes lasting contact quieter than first touch: sliding fully sideways at
    // speed 4 with scrapeNoiseVolume 1 gives 0.4 here, while the factor of 1 on entry clamps to 1.
    s->volume = scrapeVolume(c, 10);
    s->loop = true;
    // The volume follows the contact on each call, but a running clip is left to play on, as
    // restarting it would stutter.
    if (!s->isPlaying()) s->play();
  }
}

SK_REGISTER_COMPONENT(SoundController)

}  // namespace sk
