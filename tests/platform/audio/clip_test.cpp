/*
 * Checks sound decoding from bytes in memory up to the clip cache. WAV input is built by wavBytes,
 * then cut or altered, so a case differs from a good file in a known way; Ogg input comes from
 * fixture files. Decoded clips are judged by layout, length and the tone they should hold, refused
 * ones by the text left in the error. The cache test goes through real files in a temporary
 * folder, and it empties the cache and restores logging at its end, since both outlive the test.
 */
#include <gtest/gtest.h>

#include "AudioTestUtil.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/audio/AudioClip.h"

namespace sk::test {
namespace {

bool decode(const std::string& bytes, AudioClip& clip, std::string& err) {
  return audio::decodeClip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), clip, err);
}

struct GoodWav {
  const char* name;
  WavFormat format;
  std::string extra;  // chunk placed between fmt and data
};

TEST(AudioClipWav, DecodesPcmLayouts) {
  std::string oddList = "LIST";
  // The size says 3 though 4 bytes follow, as RIFF leaves the pad out of the size. A reader that
  // steps by 3 lands on the pad and misses "data".
  put32(oddList, 3);
  oddList += std::string("abc\0", 4);  // odd length: one pad byte follows
  const GoodWav cases[] = {
      {"mono 16-bit", {1, 22050, 16, 1, 1.0, 440, 0.5}, ""},
      {"stereo 16-bit", {2, 44100, 16, 1, 0.5, 440, 0.5}, ""},
      {"mono 8-bit", {1, 11025, 8, 1, 0.3, 440, 0.5}, ""},
      {"extensible stereo", {2, 48000, 16, 0xFFFE, 0.2, 440, 0.5}, ""},
      {"odd chunk before data", {1, 22050, 16, 1, 0.1, 440, 0.5}, oddList},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioClip clip;
    std::string err;
    // Stops the test on failure, as the checks below would read samples that are not there.
    ASSERT_TRUE(decode(wavBytes(c.format, c.extra), clip, err)) << err;
    EXPECT_EQ(clip.channels, c.format.channels);
    EXPECT_EQ(clip.sampleRate, c.format.rate);
    EXPECT_EQ(clip.frames(), size_t(c.format.seconds * c.format.rate));
    EXPECT_NEAR(clip.length(), c.format.seconds, 1e-3);
    // The samples are the tone: a quarter period in, the first channel is near its peak.
    size_t quarter = size_t(c.format.rate / c.format.freq / 4);
    // At 22050 Hz a quarter period of 440 Hz is 12.5 frames, cut to 12, where the sine is still
    // 0.998 of its peak. The index is multiplied by the channels because samples are interleaved.
    EXPECT_NEAR(clip.samples[quarter * size_t(clip.channels)] / 32768.0, 0.5, 0.05);
  }
}

TEST(AudioClipWav, BrokenFilesAreRefusedWithTheReason) {
  // The cuts below rely on this layout: RIFF header to byte 12, fmt chunk to 36, data header to
  // 44, then samples. So 30 ends inside fmt and 36 right after it.
  std::string good = wavBytes({1, 22050, 16, 1, 0.1, 440, 0.5});
  std::string dataBeforeFmt = "RIFF";
  put32(dataBeforeFmt, 16);
  dataBeforeFmt += "WAVEdata";
  put32(dataBeforeFmt, 0);
  std::string hugeChunk = good.substr(0, 12) + "junk";
  // Close to the 32-bit limit, so that an end worked out in 32 bits would wrap: 20 + 0xFFFFFFF0
  // comes to 4, which looks well inside the file.
  put32(hugeChunk, 0xFFFFFFF0u);
  struct Bad {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Bad cases[] = {
      {"empty", "", "unknown sound format"},
      {"other format", "GIF89a..........", "unknown sound format"},
      {"RIFF but not WAVE", "RIFF\x04\0\0\0AVI ", "not a RIFF WAVE"},
      {"header only", good.substr(0, 12), "no fmt chunk"},
      {"cut inside fmt", good.substr(0, 30), "truncated fmt"},
      {"no data chunk", good.substr(0, 36), "no data chunk"},
      {"cut inside data", good.substr(0, good.size() - 100), "truncated: data chunk says"},
      {"float samples", wavBytes({1, 22050, 32, 3, 0.1, 440, 0.5}), "only PCM"},
      {"24-bit", wavBytes({1, 22050, 24, 1, 0.0, 440, 0.5}), "24 bits"},
      {"three channels", wavBytes({3, 22050, 16, 1, 0.0, 440, 0.5}), "channel count 3"},
      {"zero rate", wavBytes({1, 0, 16, 1, 0.0, 440, 0.5}), "sample rate"},
      {"data before fmt", dataBeforeFmt, "before the fmt"},
      {"chunk longer than the file", hugeChunk, "truncated chunk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioClip clip;
    std::string err;
    EXPECT_FALSE(decode(c.bytes, clip, err));
    // Matches a part of the message, so its wording may grow around the reason; the whole message
    // is printed on a mismatch.
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
}

TEST(AudioClipWav, EveryTruncationOfAGoodFileIsRefusedCleanly) {
  // 220 stereo frames take 880 bytes, 924 with the headers, which is short enough to try each cut
  // length from 0 to 923.
  std::string good = wavBytes({2, 22050, 16, 1, 0.01, 440, 0.5});
  for (size_t n = 0; n < good.size(); ++n) {
    AudioClip clip;
    std::string err;
    // Copied so that a read past the cut shows under the sanitizer.
    std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
    // Calls the WAV decoder directly: through decodeClip the shortest cuts could be turned away as
    // an unknown format before reaching it.
    EXPECT_FALSE(audio::decodeWav(cut.data(), cut.size(), clip, err)) << n;
    EXPECT_FALSE(err.empty());
  }
}

TEST(AudioClipOgg, DecodesVorbisFixtures) {
  struct Case {
    const char* file;
    int channels, rate;
    double seconds;
    double freq;
  };
  for (const Case& c : {Case{"tone440_stereo.ogg", 2, 44100, 0.5, 440}, Case{"tone660_mono.ogg", 1, 22050, 0.25, 660}}) {
    SCOPED_TRACE(c.file);
    auto bytes = files::read(std::string(SK_TEST_DIR "/fixtures/") + c.file);
    ASSERT_TRUE(bytes);
    AudioClip clip;
    std::string err;
    ASSERT_TRUE(decode(*bytes, clip, err)) << err;
    EXPECT_EQ(clip.channels, c.channels);
    EXPECT_EQ(clip.sampleRate, c.rate);
    EXPECT_NEAR(clip.length(), c.seconds, 0.01);
    // A sine's RMS is its peak over the square root of 2, so a peak of 0.5 gives about 0.354.
    EXPECT_NEAR(rms(clip.samples, clip.channels, 0), 0.5 / std::sqrt(2.0), 0.05);
    // 3% leaves room for a crossing lost at either end: in 0.25 s one crossing is worth 4 Hz, and
    // the 660 Hz tone is allowed 19.8.
    EXPECT_NEAR(crossingRate(clip.samples, clip.channels, clip.sampleRate), c.freq, c.freq * 0.03);
  }
}

TEST(AudioClipOgg, BrokenStreamsAreRefused) {
  auto bytes = files::read(SK_TEST_DIR "/fixtures/tone440_stereo.ogg");
  ASSERT_TRUE(bytes);
  std::string garbled = *bytes;
  // Starting at byte 40 keeps the "OggS" mark at the front, so the damage reaches the Ogg decoder
  // instead of failing as an unknown format.
  for (size_t i = 40; i < garbled.size(); i += 7) garbled[i] = char(garbled[i] ^ 0x5a);
  for (const std::string& b : {bytes->substr(0, 20), bytes->substr(0, 200), std::string("OggS"), garbled}) {
    AudioClip clip;
    std::string err;
    bool ok = decode(b, clip, err);
    // A garbled stream may still yield some audio; it must never crash and a failure says why.
    if (!ok) {
      EXPECT_FALSE(err.empty());
    }
  }
  AudioClip clip;
  std::string err;
  // Unlike the garbled stream, this cut has to fail, and the message has to name the format.
  EXPECT_FALSE(decode(bytes->substr(0, 200), clip, err));
  EXPECT_NE(err.find("Ogg"), std::string::npos) << err;
}

TEST(AudioClipCache, LoadsOnceAndLogsAFailureOnce) {
  log::setQuiet(true);
  TempContent dir;
  dir.put("a.wav", wavBytes({1, 22050, 16, 1, 0.2, 440, 0.5}));
  dir.put("bad.wav", "RIFF");
  auto a1 = audio::loadClip(dir.path("a.wav"));
  auto a2 = audio::loadClip(dir.path("a.wav"));
  ASSERT_TRUE(a1);
  // Compares the pointers: the second load hands back the same clip, not an equal copy.
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(a1->name, dir.path("a.wav"));

  // Capture begins after the good loads, so the counts below cover the failures alone.
  LogCapture logs;
  std::string err;
  EXPECT_FALSE(audio::loadClip(dir.path("bad.wav"), &err));
  // Same path again, this time without an error string: it still fails, but adds no second log
  // line.
  EXPECT_FALSE(audio::loadClip(dir.path("bad.wav")));
  EXPECT_FALSE(audio::loadClip(dir.path("missing.wav")));
  EXPECT_NE(err.find("bad.wav"), std::string::npos);
  EXPECT_EQ(logs.count("bad.wav"), 1);
  EXPECT_EQ(logs.count("cannot read sound"), 1);
  // The clips came from a folder that is about to be removed, so they are not left for later
  // tests.
  audio::clearClipCache();
  log::setQuiet(false);
}

}  // namespace
}  // namespace sk::test
