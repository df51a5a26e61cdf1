// A TTF font with a glyph atlas of signed distance fields, baked on demand, so one atlas draws
// crisp text at every size. CPU only: the renderer uploads the atlas when it changes.
#pragma once
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sk {

class Font {
 public:
  struct Glyph {
    // Quad corners relative to the pen on the baseline, in bake pixels, y up.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Atlas coordinates 0..1, v growing downwards through the bitmap rows.
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
    bool visible = false;  // false for spaces and glyphs the font lacks
  };

  // The font at `path`, cached; null with a log line when it cannot be read.
  static std::shared_ptr<Font> load(const std::string& path);
  // The default font (DejaVu Sans).
  static std::string defaultPath();
  // Loads the font and starts baking the printable ASCII glyphs on another thread, so the
  // first frame with text does not wait for them (call it early, at start-up).
  static void prewarm(const std::string& path);

  ~Font();
  const Glyph& glyph(uint32_t codepoint);
  float kerning(uint32_t a, uint32_t b) const;
  float bakePixels() const { return kBake; }
  float ascent() const { return ascent_; }   // bake pixels above the baseline
  float descent() const { return descent_; } // negative: below the baseline
  float lineGap() const { return lineGap_; }
  // Distance field: 0.5 is the glyph's edge; one bake pixel spans kSpread.
  static constexpr float kSpread = 1.f / 16.f;

  int atlasSize() const { return kAtlas; }
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  uint64_t atlasRevision() const { return revision_; }

 private:
  static constexpr float kBake = 48;
  static constexpr int kPad = 6;
  static constexpr int kAtlas = 1024;
  Font() = default;
  // A glyph's distance field, made without touching the atlas (any thread).
  struct Baked {
    uint32_t cp = 0;
    bool found = false;
    float advance = 0;
    int w = 0, h = 0, xo = 0, yo = 0;
    std::vector<uint8_t> sdf;
  };
  Baked render(uint32_t cp) const;
  bool place(const Baked& b, Glyph& g);
  void takePrewarmed();
  std::future<std::vector<Baked>> prewarmed_;
  std::vector<uint8_t> ttf_;
  void* info_ = nullptr;  // stbtt_fontinfo
  float scale_ = 1, ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::vector<uint8_t> atlas_;
  int penX_ = 1, penY_ = 1, rowH_ = 0;
  bool full_ = false;
  uint64_t revision_ = 1;
};

// Splits UTF-8 into code points; bad bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);

}  // namespace sk
