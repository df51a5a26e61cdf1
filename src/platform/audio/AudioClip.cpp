/*
 * Decodes WAV and Ogg Vorbis into interleaved 16-bit samples and shares the loaded clips through a
 * cache keyed by path. loadClip decodes short clips whole; for those above kStreamAboveBytes it
 * keeps only format and length, and a ClipReader later reads them from the file piece by piece.
 * releaseSamples frees the samples of a cached clip, after which useSamples decodes the file again
 * for each call. g_mutex guards the cache and the release of samples.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "platform/Files.h"
#include "platform/Log.h"

namespace sk::audio {

namespace {

// Built byte by byte, so neither the machine's byte order nor the alignment of p matters.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Longest clip we accept: an hour of stereo 48 kHz; anything larger is a broken header.
constexpr size_t kMaxSamples = size_t(48000) * 2 * 3600;

}  // namespace

namespace {
// Where a WAVE file's samples are and how they are laid out.
struct WavLayout {
  int channels = 0, bits = 0;
  uint32_t rate = 0;
  size_t offset = 0, frames = 0;  // of the data chunk's body
};
bool parseWav(const uint8_t* data, size_t size, WavLayout& out, std::string& error);

// count is in samples over all channels, not in frames. 8-bit WAVE data is unsigned with silence
// at 128, so 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
void convertPcm(const uint8_t* s, size_t count, int bits, int16_t* out) {
  if (bits == 16) {
    for (size_t i = 0; i < count; ++i) out[i] = int16_t(le16(s + 2 * i));
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = int16_t((int(s[i]) - 128) << 8);
  }
}
}  // namespace

bool decodeWav(const uint8_t* data, size_t size, AudioClip& out, std::string& error) {
  WavLayout w;
  if (!parseWav(data, size, w, error)) return false;
  out.channels = w.channels;
  out.sampleRate = int(w.rate);
  out.samples.resize(w.frames * size_t(w.channels));
  out.frameCount = w.frames;
  convertPcm(data + w.offset, out.samples.size(), w.bits, out.samples.data());
  return true;
}

namespace {
// Walks the chunks after the 12-byte header and stops at the first data chunk, which must come
// after a fmt chunk. It copies no samples, and out is written only on success, so a caller can
// look at a long file cheaply.
bool parseWav(const uint8_t* data, size_t size, WavLayout& out, std::string& error) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  bool haveFmt = false;
  int channels = 0, bits = 0;
  uint32_t rate = 0;
  size_t pos = 12;
  while (true) {
    // pos never passes size, because each skip is checked against the bytes left, so this
    // subtraction cannot wrap.
    if (size - pos < 8) {
      error = haveFmt ? "truncated: no data chunk" : "truncated: no fmt chunk";
      return false;
    }
    const uint8_t* h = data + pos;
    // The length is the file's own claim; avail is what is really there, and each branch checks
    // one against the other before using the body.
    size_t len = le32(h + 4);
    size_t body = pos + 8;
    size_t avail = size - body;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (len < 16 || avail < 16) {
        error = "truncated fmt chunk";
        return false;
      }
      const uint8_t* f = data + body;
      unsigned format = le16(f);
      // The real format code is the first two bytes of that GUID, at byte 24 of the body. A chunk
      // too short to hold it keeps 0xFFFE and is turned down below as unsupported.
      if (format == 0xFFFE && len >= 40 && avail >= 40) format = le16(f + 24);  // extensible: sub-format GUID
      channels = le16(f + 2);
      rate = le32(f + 4);
      bits = le16(f + 14);
      if (format != 1) {
        error = "unsupported WAVE encoding " + std::to_string(format) + " (only PCM)";
        return false;
      }
      if (channels != 1 && channels != 2) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
      }
      if (bits != 8 && bits != 16) {
        error = "unsupported sample size " + std::to_string(bits) + " bits (8 or 16)";
        return false;
      }
      if (rate < 1000 || rate > 192000) {
        error = "implausible sample rate " + std::to_string(rate);
        return false;
      }
      haveFmt = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      if (!haveFmt) {
        error = "data chunk before the fmt chunk";
        return false;
      }
      if (len > avail) {
        error = "truncated: data chunk says " + std::to_string(len) + " bytes, file has " + std::to_string(avail);
        return false;
      }
      // Cannot be zero, since the fmt branch let only 1 or 2 channels and 8 or 16 bits through.
      // For 16-bit stereo it is 4, so a 10-byte body gives 2 frames and the last 2 bytes are
      // ignored.
      size_t bytesPerFrame = size_t(channels) * size_t(bits / 8);
      size_t frames = len / bytesPerFrame;
      if (frames * size_t(channels) > kMaxSamples) {
        error = "clip too long";
        return false;
      }
      out.channels = channels;
      out.bits = bits;
      out.rate = rate;
      out.offset = body;
      out.frames = frames;
      return true;
    }
    // Skip any other chunk; bodies are padded to an even length.
    size_t skip = len + (len & 1);
    // A chunk of 5 bytes takes 6 in the file, and the padding byte must be present too.
    if (skip > avail) {
      error = "truncated chunk";
      return false;
    }
    pos = body + skip;
  }
}
}  // namespace

bool decodeOgg(const uint8_t* data, size_t size, AudioClip& out, std::string& error) {
  // The decoder takes the length as an int.
  if (size > size_t(INT32_MAX)) {
    error = "file too large";
    return false;
  }
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_memory(data, int(size), &err, nullptr);
  if (!v) {
    error = "broken Ogg Vorbis stream (decoder error " + std::to_string(err) + ")";
    return false;
  }
  stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels != 1 && info.channels != 2) {
    stb_vorbis_close(v);
    // info is a copy, so it can still be read after the decoder is closed.
    error = "unsupported channel count " + std::to_string(info.channels);
    return false;
  }
  out.channels = info.channels;
  out.sampleRate = int(info.sample_rate);
  out.samples.clear();
  short buf[4096];
  while (true) {
    // The size passed is in shorts, but the result is in frames: a full buffer of 4096 shorts is
    // 2048 stereo frames, hence the multiplication below.
    int n = stb_vorbis_get_samples_short_interleaved(v, info.channels, buf, 4096);
    if (n <= 0) break;
    out.samples.insert(out.samples.end(), buf, buf + size_t(n) * size_t(info.channels));
    // Checked inside the loop, so an endless or huge stream is dropped before it fills the memory.
    if (out.samples.size() > kMaxSamples) {
      stb_vorbis_close(v);
      error = "clip too long";
      return false;
    }
  }
  stb_vorbis_close(v);
  out.frameCount = out.samples.size() / size_t(info.channels);
  if (out.samples.empty()) {
    error = "Ogg Vorbis stream holds no audio";
    return false;
  }
  return true;
}

// The first four bytes choose the decoder; the file's name plays no part.
bool decodeClip(const uint8_t* data, size_t size, AudioClip& out, std::string& error) {
  if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return decodeOgg(data, size, out, error);
  if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return decodeWav(data, size, out, error);
  error = "unknown sound format (expects WAV or Ogg Vorbis)";
  return false;
}

namespace {
// Holds either a clip or an error. Failures are kept as well, so a missing file is not read again
// until clearClipCache.
struct Entry {
  std::shared_ptr<const AudioClip> clip;
  std::string error;
};

std::mutex g_mutex;
// Callers hold g_mutex for as long as they use the map or an iterator into it.
std::map<std::string, Entry>& cache() {
  static std::map<std::string, Entry> c;
  return c;
}
}  // namespace

namespace {
// A long clip: its format and length only, for streaming. False when it is short (or broken:
// the whole decode then says why).
bool lookAtLongClip(const uint8_t* data, size_t size, AudioClip& out) {
  if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) {
    WavLayout w;
    std::string ignored;
    // Measures the clip as it would be in memory, at 2 bytes a sample, so an 8-bit file counts
    // double its data size.
    if (!parseWav(data, size, w, ignored) || w.frames * size_t(w.channels) * 2 <= kStreamAboveBytes) return false;
    out.channels = w.channels;
    out.sampleRate = int(w.rate);
    out.frameCount = w.frames;
    // Past the headers and so never 0 for a WAV, which is how ClipReader::open tells it from Ogg
    // Vorbis.
    out.streamOffset = w.offset;
    out.streamBits = w.bits;
    out.streamed = true;
    return true;
  }
  if (size >= 4 && std::memcmp(data, "OggS", 4) == 0 && size <= size_t(INT32_MAX)) {
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(data, int(size), &err, nullptr);
    if (!v) return false;
    stb_vorbis_info info = stb_vorbis_get_info(v);
    size_t frames = stb_vorbis_stream_length_in_samples(v);
    stb_vorbis_close(v);
    // An unsupported channel count or a clip that is too long also counts as not streamable;
    // decodeOgg then runs and reports the reason.
    if ((info.channels != 1 && info.channels != 2) || frames * size_t(info.channels) * 2 <= kStreamAboveBytes ||
        frames * size_t(info.channels) > kMaxSamples)
      return false;
    out.channels = info.channels;
    out.sampleRate = int(info.sample_rate);
    out.frameCount = frames;
    out.streamed = true;
    return true;
  }
  return false;
}
}  // namespace

// The reader keeps a pointer to the clip, so the clip must outlive it. clip.name has to be the
// path of the file, as loadClip sets it.
std::unique_ptr<ClipReader> ClipReader::open(const AudioClip& clip) {
  std::unique_ptr<ClipReader> r(new ClipReader());
  r->clip_ = &clip;
  if (clip.streamOffset > 0) {
    r->file_ = std::fopen(clip.name.c_str(), "rb");
  } else {
    int err = 0;
    r->vorbis_ = stb_vorbis_open_filename(clip.name.c_str(), &err, nullptr);
  }
  if (!r->file_ && !r->vorbis_) {
    log::error("sound " + clip.name + " cannot be opened to stream it");
    return nullptr;
  }
  r->seek(0);
  return r;
}

ClipReader::~ClipReader() {
  if (file_) std::fclose(file_);
  if (vorbis_) stb_vorbis_close(static_cast<stb_vorbis*>(vorbis_));
}

void ClipReader::seek(size_t frame) {
  // A frame past the end lands on the end, where read returns 0.
  at_ = std::min(frame, clip_->frameCount);
  if (file_) {
    size_t bytesPerFrame = size_t(clip_->channels) * size_t(clip_->streamBits / 8);
    // For 16-bit stereo with samples starting at byte 44, frame 100 is at 44 + 100 * 4 = 444.
    std::fseek(file_, long(clip_->streamOffset + at_ * bytesPerFrame), SEEK_SET);
  } else {
    stb_vorbis_seek(static_cast<stb_vorbis*>(vorbis_), unsigned(at_));
  }
}

// out needs room for frames times channels samples. The result is smaller than asked only near the
// end of the clip, and 0 at the end.
size_t ClipReader::read(int16_t* out, size_t frames) {
  frames = std::min(frames, clip_->frameCount - at_);
  if (frames == 0) return 0;
  size_t got = 0;
  int ch = clip_->channels;
  if (file_) {
    size_t bytesPerSample = size_t(clip_->streamBits / 8);
    raw_.resize(frames * size_t(ch) * bytesPerSample);
    // One item is a whole frame, so a frame cut in half at the end of the file is not counted.
    got = std::fread(raw_.data(), size_t(ch) * bytesPerSample, frames, file_);
    convertPcm(raw_.data(), got * size_t(ch), clip_->streamBits, out);
  } else {
    while (got < frames) {
      int n = stb_vorbis_get_samples_short_interleaved(static_cast<stb_vorbis*>(vorbis_), ch, out + got * size_t(ch),
                                                       int((frames - got) * size_t(ch)));
      if (n <= 0) break;
      got += size_t(n);
    }
  }
  // A file cut short since it was loaded reads as silence to the length it had.
  if (got < frames) std::fill(out + got * size_t(ch), out + frames * size_t(ch), int16_t(0));
  // Moves on by the full count, silence included, so the position still reaches frameCount in a
  // shortened file.
  at_ += frames;
  return frames;
}

std::shared_ptr<const AudioClip> loadClip(const std::string& path, std::string* error) {
  // Held through reading and decoding, so two threads asking for one path decode it once; a
  // request for another path waits as well.
  std::lock_guard lock(g_mutex);
  auto& c = cache();
  if (auto it = c.find(path); it != c.end()) {
    if (error) *error = it->second.error;
    return it->second.clip;
  }
  Entry e;
  auto bytes = files::read(path);
  if (!bytes) {
    e.error = "cannot read sound " + path;
  } else {
    auto clip = std::make_shared<AudioClip>();
    std::string why;
    if (lookAtLongClip(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), *clip)) {
      clip->name = path;
      e.clip = std::move(clip);
    } else if (decodeClip(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), *clip, why)) {
      clip->name = path;
      e.clip = std::move(clip);
    } else {
      e.error = "sound " + path + ": " + why;
    }
  }
  // Cached failures return earlier, so an error is logged once per path until the cache is
  // cleared.
  if (!e.clip) log::error(e.error);
  if (error) *error = e.error;
  return c.emplace(path, std::move(e)).first->second.clip;
}

// Samples still in memory are handed out under g_mutex, so releaseSamples cannot free them
// meanwhile. For that reason use must not call loadClip or another function that takes this lock.
// Otherwise the file is decoded into a temporary without the lock; in both cases the vector is
// valid only during the call.
bool useSamples(const AudioClip& clip, const std::function<void(const std::vector<int16_t>&)>& use) {
  {
    std::lock_guard lock(g_mutex);
    if (!clip.released && !clip.streamed) {
      use(clip.samples);
      return true;
    }
  }
  AudioClip again;
  std::string why = "cannot be read";
  auto bytes = files::read(clip.name);
  // The file may have been replaced since loading, so its frame count and channels must match what
  // the clip's users were told.
  if (!bytes || !decodeClip(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), again, why) ||
      again.frameCount != clip.frameCount || again.channels != clip.channels) {
    log::error("sound " + clip.name + " changed or went away since it was loaded: " + why);
    return false;
  }
  use(again.samples);
  return true;
}

void releaseSamples(const AudioClip& clip) {
  std::lock_guard lock(g_mutex);
  auto it = cache().find(clip.name);
  // Compares the object and not just the name, so a clip loaded before clearClipCache is left
  // alone.
  if (it == cache().end() || it->second.clip.get() != &clip) return;  // not one of ours
  // Made non-const by loadClip; only the cache's own clips get here.
  auto& own = const_cast<AudioClip&>(clip);
  own.released = true;
  // Swapping with an empty vector gives the memory back, where clear would keep the capacity. The
  // format and frameCount stay for useSamples to compare.
  std::vector<int16_t>().swap(own.samples);
}

bool holdsSamples(const AudioClip& clip) {
  std::lock_guard lock(g_mutex);
  return !clip.released;
}

void clearClipCache() {
  std::lock_guard lock(g_mutex);
  // Clips still held elsewhere live on through their shared_ptr; the next loadClip of the path
  // reads the file anew.
  cache().clear();
}

}  // namespace sk::audio
