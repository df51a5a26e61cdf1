/*
 * Keeps a sound source's playback state as a list of voices, moved on by the engine's unscaled
 * clock rather than by a device. play() and playOneShot() turn a file name into a cached clip and
 * add a voice for it. refresh() then advances the voices and drops finished ones; commands such as
 * play() and pause() run it first, so that they act on current positions. The main clip's voice
 * sits at the front of the list while mainPlaying_ is set, with one-shots behind it. Back ends
 * find the sources through the list that awake() fills.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/StringHash.h"
#include "platform/audio/AudioClip.h"

namespace sk {

SK_REGISTER_COMPONENT(AudioSource)

namespace {
// Clips already found by name under the content root in use: playing a sound during a ride
// should neither build paths nor ask the disk which file it is.
using ResolvedClips = std::unordered_map<std::string, std::shared_ptr<const AudioClip>, StringViewHash, std::equal_to<>>;
ResolvedClips& resolvedUnder(const std::string& root) {
  static std::string cachedRoot;
  static ResolvedClips clips;
  if (root != cachedRoot) {
    cachedRoot = root;
    clips.clear();
  }
  return clips;
}

std::vector<AudioSource*>& registry() {
  static std::vector<AudioSource*> r = [] {
    std::vector<AudioSource*> v;
    v.reserve(512);  // a riding scene's sources, so a source woken mid-ride finds room
    return v;
  }();
  return r;
}
std::atomic<uint64_t> g_nextSerial{1};
// Ids only rise and are shared by all sources, so one id names one sound in the process; a restart
// or a seek takes a new one.
std::atomic<uint64_t> g_nextVoice{1};
}  // namespace

void AudioSource::describe(Fields<AudioSource>& f) {
  f.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .field("mute", &AudioSource::mute)
      .field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume);
}

AudioSource::AudioSource() : serial_(g_nextSerial++) {
  // A pooled vehicle's source first plays long after it was made: the room it needs is taken now.
  voices_.reserve(4);
  playingClip_.reserve(64);
}

AudioSource::~AudioSource() {
  if (registered_) {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
  }
}

const std::vector<AudioSource*>& AudioSource::all() { return registry(); }

double AudioSource::now() const { return engine().time().unscaledTime; }

std::shared_ptr<const AudioClip> AudioSource::resolve(const std::string& name) const {
  if (name.empty()) return nullptr;
  ResolvedClips& known = resolvedUnder(engine().content().root());
  if (auto it = known.find(std::string_view(name)); it != known.end()) return it->second;
  std::string path = engine().content().path("sounds/" + name);
  size_t slash = name.find_last_of('/');
  // Only a dot after the last slash counts as an extension: "v1.2/horn" has none and gets .wav,
  // then .ogg tried, while "v1.2/horn.ogg" is used as given.
  bool hasExtension = name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
  if (!hasExtension) {
    if (files::exists(path + ".wav")) path += ".wav";
    else if (files::exists(path + ".ogg")) path += ".ogg";
  }
  auto found = audio::loadClip(path);
  // A failed load is kept as null too, so a missing sound costs one disk search and is not looked
  // for again until the content root changes.
  known.emplace(name, found);
  return found;
}

// Advances every voice by the real time since the last refresh at the pitch that was in effect,
// and drops what has finished. Called by every query, by lateUpdate and by the back end, so a
// pitch change is accounted from the frame it was made in.
void AudioSource::refresh() const {
  // Before awake() the clock is not asked: dt is 0 and nothing moves.
  double t = registered_ ? now() : anchor_;
  double dt = t - anchor_;
  anchor_ = t;
  // The elapsed time belongs to the pitch stored at the last refresh: after 0.5 s at pitch 2 the
  // voices move 1 s, even if pitch has just been set to 1. A negative pitch is stored as 0 and
  // holds the sound.
  float p = anchorPitch_;
  anchorPitch_ = std::max(pitch, 0.f);
  // Only the main voice goes when the clip name was changed; one-shots play on.
  if (mainPlaying_ && clip != playingClip_) {
    voices_.erase(voices_.begin());
    mainPlaying_ = false;
  }
  if (state_ == State::Playing && dt > 0 && p > 0) {
    for (size_t i = 0; i < voices_.size();) {
      Voice& v = voices_[i];
      double len = v.clip->length();
      v.position += dt * p;
      bool isMain = mainPlaying_ && i == 0;
      if (isMain && loop && len > 0) {
        // The remainder keeps the loop in step: in a 2 s clip, 1.9 s plus 0.3 s lands at 0.2 s,
        // and a step longer than the clip wraps as well.
        v.position = std::fmod(v.position, len);
      } else if (v.position >= len) {
        if (isMain) mainPlaying_ = false;
        // The next voice moves into place i, so i must not advance.
        voices_.erase(voices_.begin() + std::ptrdiff_t(i));
        continue;
      }
      ++i;
    }
  }
  if (voices_.empty()) state_ = State::Stopped;
}

void AudioSource::play() {
  refresh();
  if (mainPlaying_) {
    voices_.erase(voices_.begin());
    mainPlaying_ = false;
  }
  auto c = resolve(clip);
  if (c) {
    double start = std::clamp(double(startOffset_), 0.0, c->length());
    // Goes in front of any one-shots still sounding, because voices_[0] has to be the main clip.
    voices_.insert(voices_.begin(), Voice{g_nextVoice++, std::move(c), start, 1.f, false});
    mainPlaying_ = true;
    playingClip_ = clip;
    state_ = State::Playing;
  }
  startOffset_ = 0;
  if (voices_.empty()) state_ = State::Stopped;
}

void AudioSource::play(const std::string& clipName) {
  clip = clipName;
  play();
}

void AudioSource::stop() {
  voices_.clear();
  mainPlaying_ = false;
  state_ = State::Stopped;
  startOffset_ = 0;
}

void AudioSource::pause() {
  refresh();
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::unPause() {
  refresh();
  if (state_ == State::Paused) state_ = State::Playing;
}

bool AudioSource::isPlaying() const {
  refresh();
  return state_ == State::Playing;
}

bool AudioSource::isPaused() const {
  refresh();
  return state_ == State::Paused;
}

void AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
  refresh();
  auto c = resolve(clipName);
  if (!c || c->frames() == 0) return;
  voices_.push_back(Voice{g_nextVoice++, std::move(c), 0.0, std::max(volumeScale, 0.f), true});
  // On a paused source the state is left alone, so the one-shot is held with the rest while the
  // pause lasts.
  if (state_ == State::Stopped) state_ = State::Playing;
}

float AudioSource::time() const {
  refresh();
  return mainPlaying_ ? float(voices_[0].position) : 0.f;
}

void AudioSource::setTime(float seconds) {
  refresh();
  if (!mainPlaying_) {
    startOffset_ = std::max(seconds, 0.f);  // taken by the next play()
    return;
  }
  Voice& v = voices_[0];
  v.position = std::clamp(double(seconds), 0.0, v.clip->length());
  v.id = g_nextVoice++;  // the back end restarts it at the new position
}

void AudioSource::preload(const std::string& clipName) const {
  if (auto c = resolve(clipName)) engine().audio().prepare(c);
}

void AudioSource::prepareKnownClips(Engine& engine) {
  for (auto& [name, c] : resolvedUnder(engine.content().root()))
    if (c) engine.audio().prepare(c);
}

float AudioSource::clipLength() const {
  auto c = resolve(clip);
  return c ? float(c->length()) : 0.f;
}

const std::vector<AudioSource::Voice>& AudioSource::voices() {
  refresh();
  return voices_;
}

void AudioSource::awake() {
  if (!registered_) {
    registered_ = true;
    registry().push_back(this);
  }
  // Time counts from here, so the first refresh does not add what the engine's clock ran before.
  anchor_ = now();
  anchorPitch_ = std::max(pitch, 0.f);
}

void AudioSource::onEnable() {
  if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onApplicationPause(bool paused) {
  if (paused) {
    // Only a source that was playing is marked, so one the game had paused itself stays paused on
    // return.
    if (isPlaying()) {
      pause();
      pausedByApp_ = true;
    }
  } else if (pausedByApp_) {
    pausedByApp_ = false;
    unPause();
  }
}

void AudioSource::lateUpdate() { refresh(); }

}  // namespace sk
