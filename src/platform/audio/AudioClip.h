// Decoded sound clips: 16-bit PCM, interleaved, mono or stereo. Files are decoded once and kept
// in a process-wide cache shared by every engine and back end. A back end that keeps its own
// copy of the samples (OpenAL's buffers) lets the clip's go: the music alone is megabytes, and
// a later back end that needs them has them decoded again from the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class AudioClip {
 public:
  std::string name;  // the file it came from
  int channels = 1;
  int sampleRate = 22050;
  std::vector<int16_t> samples;  // interleaved; empty once released (see audio::releaseSamples)
  size_t frameCount = 0;         // kept when the samples are released
  bool released = false;         // set by audio::releaseSamples
  // A long clip (music, ambience) is not decoded whole: a back end reads it from its file while
  // it plays (audio::ClipReader), and `samples` stays empty.
  bool streamed = false;
  size_t streamOffset = 0;  // WAVE: where the samples start in the file
  int streamBits = 16;      // WAVE: 8 or 16

  size_t frames() const { return frameCount; }
  double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
};

namespace audio {

// RIFF WAVE with 8- or 16-bit PCM, 1 or 2 channels. False, with the reason in `error`, for
// anything else or a broken or truncated file; never reads past `size`.
bool decodeWav(const uint8_t* data, size_t size, AudioClip& out, std::string& error);
// Ogg Vorbis, 1 or 2 channels.
bool decodeOgg(const uint8_t* data, size_t size, AudioClip& out, std::string& error);
// Picks the decoder from the file's first bytes.
bool decodeClip(const uint8_t* data, size_t size, AudioClip& out, std::string& error);

// Clips longer than this (decoded bytes) are streamed from their files instead of decoded whole.
constexpr size_t kStreamAboveBytes = size_t(256) << 10;

// Reads a clip from its file a piece at a time: what a back end streams a long clip with.
class ClipReader {
 public:
  // Null (with a log line) when the clip's file cannot be opened as the clip it was.
  static std::unique_ptr<ClipReader> open(const AudioClip& clip);
  ~ClipReader();
  ClipReader(const ClipReader&) = delete;
  ClipReader& operator=(const ClipReader&) = delete;
  // Up to `frames` frames, interleaved, into `out`; fewer only at the end of the clip.
  size_t read(int16_t* out, size_t frames);
  void seek(size_t frame);

 private:
  ClipReader() = default;
  const AudioClip* clip_ = nullptr;
  std::FILE* file_ = nullptr;  // WAVE
  void* vorbis_ = nullptr;     // stb_vorbis
  size_t at_ = 0;              // frame
  std::vector<uint8_t> raw_;
};

// Loads and decodes a file once (a long one is only looked at: see kStreamAboveBytes); later
// calls return the same clip. Null when the file is missing
// or cannot be decoded: the reason goes to `error` and, once per file, to the log.
std::shared_ptr<const AudioClip> loadClip(const std::string& path, std::string* error = nullptr);
// Hands `use` the clip's samples: its own, or decoded again from its file when they were
// released. False (with a log line) when they are gone and the file cannot be decoded.
bool useSamples(const AudioClip& clip, const std::function<void(const std::vector<int16_t>&)>& use);
// Lets a clip loaded by loadClip drop its samples, once a back end holds a copy of its own. A clip
// made any other way keeps them (there is no file to decode them from again).
void releaseSamples(const AudioClip& clip);
// Whether the clip still holds its samples in memory.
bool holdsSamples(const AudioClip& clip);
// Forgets every cached clip and failure (tests; a designer reloading content).
void clearClipCache();

}  // namespace audio
}  // namespace sk
