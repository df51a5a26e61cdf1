// Helpers for the audio tests: WAV images built in memory, a throw-away content folder, and
// measurements of rendered sound.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace sk::test {

// Low byte first, as RIFF needs whatever the host's byte order: 0x1234 goes out as 34 12.
inline void put16(std::string& s, uint16_t v) {
  s += char(v & 0xff);
  s += char(v >> 8);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, uint16_t(v & 0xffff));
  put16(s, uint16_t(v >> 16));
}

struct WavFormat {
  int channels = 1;
  int rate = 22050;
  // Goes into the header as given, but samples are written as 8-bit or else 16-bit, so 24 and 32
  // only suit files to be refused by their header.
  int bits = 16;
  int format = 1;  // 1 PCM, 3 float, 0xFFFE extensible
  double seconds = 1.0;
  double freq = 440;
  double amplitude = 0.5;
};

inline std::string wavBytes(const WavFormat& w, const std::string& extraChunkBeforeData = {}) {
  // A part of a frame is dropped: 0.3 s at 11025 Hz gives 3307 frames. With 0 seconds the loop
  // never runs, so a rate of 0 is not divided by.
  size_t frames = size_t(w.seconds * w.rate);
  std::string data;
  for (size_t i = 0; i < frames; ++i) {
    double v = w.amplitude * std::sin(2 * M_PI * w.freq * double(i) / w.rate);
    for (int c = 0; c < w.channels; ++c) {
      // 8-bit WAV samples are unsigned around 128: a peak of 0.5 becomes 128 + 64 = 192.
      if (w.bits == 8) data += char(uint8_t(128 + int(std::lround(v * 127))));
      else put16(data, uint16_t(int16_t(std::lround(v * 32767))));
    }
  }
  std::string fmt;
  bool ext = w.format == 0xFFFE;
  put16(fmt, uint16_t(w.format));
  put16(fmt, uint16_t(w.channels));
  put32(fmt, uint32_t(w.rate));
  put32(fmt, uint32_t(w.rate * w.channels * w.bits / 8));
  put16(fmt, uint16_t(w.channels * w.bits / 8));
  put16(fmt, uint16_t(w.bits));
  if (ext) {
    // Bytes still to come in fmt: 2 for the valid bits, 4 for the channel mask, 16 for the GUID.
    put16(fmt, 22);
    put16(fmt, uint16_t(w.bits));
    put32(fmt, w.channels == 2 ? 3u : 4u);
    put16(fmt, 1);  // sub-format GUID starts with the PCM tag
    // The length is given because the bytes hold zeros, where a plain C string would end.
    fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  std::string body = "WAVE";
  body += "fmt ";
  put32(body, uint32_t(fmt.size()));
  body += fmt;
  body += extraChunkBeforeData;
  body += "data";
  put32(body, uint32_t(data.size()));
  body += data;
  std::string out = "RIFF";
  // Counts from "WAVE" on, without the 8 bytes of "RIFF" and the size itself.
  put32(out, uint32_t(body.size()));
  return out + body;
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A content folder under the temp dir, removed when the test ends.
class TempContent {
 public:
  TempContent() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "sk-audio-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy ending in zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    root_ = ::mkdtemp(buf.data()) ? std::string(buf.data()) : tmpl;
  }
  ~TempContent() {
    // A failed removal lands in ec and is dropped; a throw from a destructor would end the test
    // run.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return (std::filesystem::path(root_) / rel).string(); }
  void put(const std::string& rel, const std::string& bytes) const { writeFile(path(rel), bytes); }

 private:
  std::string root_;
};

// Root mean square of one channel of interleaved samples, full scale = 1.
inline double rms(const std::vector<int16_t>& s, int channels, int channel, size_t from = 0, size_t to = SIZE_MAX) {
  double sum = 0;
  size_t n = 0;
  size_t frames = s.size() / size_t(channels);
  // The range is in frames, without its end, and is cut to what was rendered. An empty one gives
  // 0.
  for (size_t i = from; i < std::min(to, frames); ++i, ++n) {
    double v = s[i * size_t(channels) + size_t(channel)] / 32768.0;
    sum += v * v;
  }
  return n ? std::sqrt(sum / double(n)) : 0;
}

// Upward zero crossings per second: about the frequency of a plain tone.
inline double crossingRate(const std::vector<int16_t>& s, int channels, int rate, size_t from = 0, size_t to = SIZE_MAX) {
  size_t frames = std::min(to, s.size() / size_t(channels));
  int crossings = 0;
  for (size_t i = from + 1; i < frames; ++i)
    if (s[(i - 1) * size_t(channels)] < 0 && s[i * size_t(channels)] >= 0) ++crossings;
  // Only the first channel is counted. 219 crossings in 22050 frames at 44100 Hz give 438.
  return frames > from ? crossings * double(rate) / double(frames - from) : 0;
}

}  // namespace sk::test
