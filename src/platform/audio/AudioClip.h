// Decoded sound clips: 16-bit PCM, interleaved, mono or stereo. Files are decoded once and kept
// in a process-wide cache shared by every engine and back end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class AudioClip {
 public:
  std::string name;  // the file it came from
  int channels = 1;
  int sampleRate = 22050;
  std::vector<int16_t> samples;  // interleaved

  size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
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

// Loads and decodes a file once; later calls return the same clip. Null when the file is missing
// or cannot be decoded: the reason goes to `error` and, once per file, to the log.
std::shared_ptr<const AudioClip> loadClip(const std::string& path, std::string* error = nullptr);
// Forgets every cached clip and failure (tests; a designer reloading content).
void clearClipCache();

}  // namespace audio
}  // namespace sk
