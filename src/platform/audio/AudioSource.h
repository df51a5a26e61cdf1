// A sound on a scene object, Unity-like. The playback state (playing, paused, stopped, the
// position in the clip) lives here and advances with real (unscaled) time times the pitch, so
// game logic sees the same isPlaying()/time() with or without a sound device. The audio back
// end only mirrors this state onto the device once per frame.
//
// Designer fields (content: { "type": "AudioSource", "clip": "engine/MotoDucati_throttle.wav", ... }):
//   clip          file under content/sounds ("fx/horn_moto.wav"; without an extension .wav, then .ogg)
//   loop          repeat the clip
//   volume        0..1
//   pitch         playback speed and pitch, 1 = as recorded; 0 holds the sound where it is
//   playOnAwake   play when the source becomes enabled (creation, or enabling it later)
//   spatialBlend  0 = flat 2D (music, HUD beeps), 1 = fully 3D from the object's position
//   minDistance   full volume up to this distance from the listener
//   maxDistance   silent beyond this distance (the "audible distance")
//   mute          silent, but keeps playing
//   ignoreListenerVolume  not scaled by AudioBackend::setListenerVolume (the music source)
//
// isPlaying() is true while the main clip plays and also while a one-shot started on this source
// still sounds; stop() ends both. Changing `clip` while it plays stops the source (call play()).
// Disabling the source (or its object) stops it; enabling it again plays it if playOnAwake.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Fields.h"

namespace sk {

class AudioClip;

class AudioSource : public Component {
  SK_COMPONENT(AudioSource)
 public:
  std::string clip;
  bool loop = false;
  float volume = 1.f;
  float pitch = 1.f;
  bool playOnAwake = true;
  float spatialBlend = 0.f;
  float minDistance = 1.f;
  float maxDistance = 500.f;
  bool mute = false;
  bool ignoreListenerVolume = false;

  static void describe(Fields<AudioSource>& f);

  AudioSource();
  ~AudioSource() override;

  // Starts the clip from the beginning (restarts it when already playing; resumes nothing).
  void play();
  void stop();
  // Holds every sound of this source where it is; play() restarts, unPause() continues.
  void pause();
  void unPause();
  bool isPlaying() const;
  bool isPaused() const;
  // Plays `clipName` once on top of whatever plays here, at volume × `volumeScale`.
  void playOneShot(const std::string& clipName, float volumeScale = 1.f);

  // Position of the main clip in seconds (0 when stopped); setting it seeks.
  float time() const;
  void setTime(float seconds);
  // Length of `clip` in seconds; 0 when it is empty or cannot be read.
  float clipLength() const;
  // Finds and decodes a clip now (`clip`, or a one-shot's), so that its first play mid-ride
  // reads no file.
  void preload(const std::string& clipName) const;
  // Hands every clip found so far to the engine's audio back end: one put on after the scene
  // loaded then takes none of them mid-ride.
  static void prepareKnownClips(Engine& engine);
  // Convenience for code: sets the clip (stopping the source when it changes) and plays it.
  void play(const std::string& clipName);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onApplicationPause(bool paused) override;
  void lateUpdate() override;

  // ---- for the audio back ends ----
  // One sound of this source: the main clip or a one-shot. A new id means "start at position".
  struct Voice {
    uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // seconds into the clip, as of the last refresh
    float volumeScale = 1.f;
    bool oneShot = false;
  };
  // Brings the state up to the engine's current real time; returns the sounding voices.
  const std::vector<Voice>& voices();
  bool paused() const { return state_ == State::Paused; }
  uint64_t serial() const { return serial_; }
  // Every awake source of every engine, in creation order.
  static const std::vector<AudioSource*>& all();

 private:
  enum class State { Stopped, Playing, Paused };
  void refresh() const;
  double now() const;
  std::shared_ptr<const AudioClip> resolve(const std::string& name) const;

  mutable State state_ = State::Stopped;
  mutable std::vector<Voice> voices_;  // voices_[0] is the main clip when it plays
  mutable bool mainPlaying_ = false;
  mutable std::string playingClip_;
  mutable double anchor_ = 0;      // real time of the last refresh
  mutable float anchorPitch_ = 1;  // pitch in effect since then
  float startOffset_ = 0;  // set by setTime() while stopped
  bool pausedByApp_ = false;
  bool registered_ = false;
  uint64_t serial_;
};

}  // namespace sk
