// The OpenAL Soft back end. Once per frame it mirrors every AudioSource of the engine onto
// OpenAL sources: which voices sound, where (relative to the enabled AudioListener), how loud
// and how fast. Distance and 2D/3D blending are computed here and OpenAL only pans, so the
// rules are the same on every OpenAL driver:
//   gain = volume × (listener volume unless ignoreListenerVolume) × lerp(1, distance gain, spatialBlend)
//   distance gain = 1 up to minDistance, then minDistance / d, fading to 0 over the last fifth
//   before maxDistance, 0 beyond.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Backends.h"
#include "platform/Math.h"

namespace sk {

class AudioClip;
class AudioSource;
namespace audio {
class ClipReader;
}

class OpenAlAudio final : public AudioBackend {
 public:
  struct Options {
    // Mix into memory instead of a device (OpenAL's loopback device): every frame renders
    // exactly its real duration, so a test can look at what was heard frame by frame.
    bool loopback = false;
    int sampleRate = 44100;
  };
  // Null when no device can be opened; `why` says why.
  static std::unique_ptr<OpenAlAudio> create(const Options& options, std::string* why = nullptr);
  ~OpenAlAudio() override;

  void update(Engine& engine) override;
  void prepare(const std::shared_ptr<const AudioClip>& clip) override;

  const std::string& deviceName() const { return deviceName_; }
  int sampleRate() const { return rate_; }
  // Loopback only: everything rendered so far, stereo interleaved 16-bit.
  const std::vector<int16_t>& captured() const { return captured_; }
  void clearCaptured() { captured_.clear(); }
  // OpenAL sources currently in use (one per sounding voice).
  int activeVoices() const { return int(slots_.size()); }

  // The distance rule above, for a source at distance `d`.
  static float distanceGain(float d, float minDistance, float maxDistance);

 private:
  OpenAlAudio() = default;
  // A streamed clip's voice: a few short buffers, refilled from the file as OpenAL plays them.
  struct Stream {
    std::unique_ptr<audio::ClipReader> reader;
    std::vector<unsigned> queued;
    bool ended = false;  // the clip ran out (not looping): nothing more to queue
  };
  struct Slot {
    uint64_t voice = 0;  // AudioSource::Voice::id
    unsigned source = 0;
    uint64_t seenFrame = 0;
    std::unique_ptr<Stream> stream;
    // What the source was last given, so unchanged settings are not sent again (each call takes
    // the library's lock). -1: nothing sent yet.
    int looping = -1;
    float gain = -1, pitch = -1;
    std::optional<Vec3> at;  // in OpenAL's axes
  };
  void makeCurrent() const;
  unsigned bufferFor(const std::shared_ptr<const AudioClip>& clip);
  unsigned takeSource();
  bool startStream(Slot& slot, const AudioClip& clip, double position);
  void feedStream(Slot& slot, const AudioClip& clip, bool loop);
  bool fill(Stream& stream, const AudioClip& clip, bool loop, unsigned buffer);
  void releaseSlot(const Slot& s);

  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  bool loopback_ = false;
  int rate_ = 44100;
  std::string deviceName_;
  uint64_t frame_ = 0;
  double renderDebt_ = 0;  // loopback: fraction of a sample frame carried to the next frame
  // By voice id, ascending: ids only grow, so a new voice goes at the end of room kept from
  // the voices before it, and starting a sound mid-ride allocates nothing.
  std::vector<Slot> slots_;
  std::vector<unsigned> freeSources_;
  struct Buffer {
    std::shared_ptr<const AudioClip> clip;  // keeps the key alive
    unsigned buffer = 0;
  };
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  std::vector<unsigned> freeStreamBuffers_;
  std::vector<int16_t> streamScratch_;
  std::vector<int16_t> captured_;
  std::vector<int16_t> renderScratch_;
  bool sourceLimitLogged_ = false;
};

}  // namespace sk
