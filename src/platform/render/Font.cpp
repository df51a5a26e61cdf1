/*
 * Bakes TrueType glyphs into one distance-field atlas and splits UTF-8 text into code points.
 * glyph drives the work: it takes in prewarmed glyphs, looks in the map, and otherwise calls
 * render for the bitmap and place to copy it into the atlas. render only reads the font data, so
 * it can run on the prewarm thread; the map, pen and atlas have no lock, so glyph must be called
 * by one thread at a time.
 */
#include "platform/render/Font.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include <stb_truetype.h>

#include "platform/Files.h"
#include "platform/Log.h"

namespace sk {

std::string Font::defaultPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

std::shared_ptr<Font> Font::load(const std::string& path) {
  static std::mutex mu;
  static std::map<std::string, std::shared_ptr<Font>> cache;
  std::lock_guard lock(mu);
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  std::shared_ptr<Font> f;
  auto bytes = files::read(path);
  if (!bytes) {
    log::error("font " + path + " cannot be read");
  } else {
    f.reset(new Font());
    // stb_truetype keeps a pointer into these bytes, so ttf_ must stay unchanged for as long as
    // info_ is used.
    f->ttf_.assign(bytes->begin(), bytes->end());
    auto* info = new stbtt_fontinfo{};
    int offset = stbtt_GetFontOffsetForIndex(f->ttf_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(info, f->ttf_.data(), offset)) {
      log::error("font " + path + " is not a TrueType font");
      delete info;
      f.reset();
    } else {
      f->info_ = info;
      f->scale_ = stbtt_ScaleForPixelHeight(info, kBake);
      int a, d, g;
      stbtt_GetFontVMetrics(info, &a, &d, &g);
      f->ascent_ = float(a) * f->scale_;
      f->descent_ = float(d) * f->scale_;
      f->lineGap_ = float(g) * f->scale_;
      f->atlas_.assign(size_t(kAtlas) * kAtlas, 0);
    }
  }
  // A failure is cached as null too, so a bad path is read and logged only once.
  cache[path] = f;
  return f;
}

Font::~Font() {
  if (prewarmed_.valid()) prewarmed_.wait();
  delete static_cast<stbtt_fontinfo*>(info_);
}

void Font::prewarm(const std::string& path) {
  std::shared_ptr<Font> f = load(path);
  if (!f || f->prewarmed_.valid() || !f->glyphs_.empty()) return;
  Font* font = f.get();  // the cache keeps it; its destructor waits for the thread
  f->prewarmed_ = std::async(std::launch::async, [font] {
    std::vector<Baked> out;
    for (uint32_t cp = 32; cp < 127; ++cp) out.push_back(font->render(cp));
    return out;
  });
}

Font::Baked Font::render(uint32_t cp) const {
  auto* info = static_cast<stbtt_fontinfo*>(info_);
  Baked b;
  b.cp = cp;
  int glyphIndex = stbtt_FindGlyphIndex(info, int(cp));
  int adv, lsb;
  stbtt_GetGlyphHMetrics(info, glyphIndex, &adv, &lsb);
  b.advance = float(adv) * scale_;
  // Index 0 means the font has no such glyph. A space counts as found even then, so it is never
  // drawn as a replacement character.
  b.found = glyphIndex != 0 || cp == ' ';
  if (!b.found) return b;
  // The edge is stored as 128 and each bake pixel outwards lowers the value by 128 * 2 / 16 = 16,
  // so the 6 pixels of padding fade down to 32.
  unsigned char* sdf = stbtt_GetGlyphSDF(info, scale_, glyphIndex, kPad, 128, 128.f * kSpread * 2, &b.w, &b.h, &b.xo, &b.yo);
  if (!sdf) return b;  // a blank glyph such as a space
  b.sdf.assign(sdf, sdf + size_t(b.w) * size_t(b.h));
  stbtt_FreeSDF(sdf, nullptr);
  return b;
}

// Returns false only when the font lacks the character. Blanks and glyphs that no longer fit
// return true and stay invisible but keep their advance, so the text's spacing holds.
bool Font::place(const Baked& b, Glyph& g) {
  g.advance = b.advance;
  if (!b.found) return false;
  if (b.sdf.empty() || full_) return true;
  int w = b.w, h = b.h;
  // Glyphs fill rows from left to right. At pen 1000 a glyph 30 wide would need 1031 of 1024
  // texels, so a new row starts below the tallest glyph of this one.
  if (penX_ + w + 1 > kAtlas) {
    penX_ = 1;
    penY_ += rowH_ + 1;
    rowH_ = 0;
  }
  if (penY_ + h + 1 > kAtlas) {
    log::warning("font atlas full; further characters are not drawn");
    full_ = true;
    return true;
  }
  for (int row = 0; row < h; ++row)
    std::memcpy(&atlas_[size_t(penY_ + row) * kAtlas + size_t(penX_)], b.sdf.data() + size_t(row) * size_t(w), size_t(w));
  g.x0 = float(b.xo);
  g.x1 = float(b.xo + w);
  g.y0 = float(-(b.yo + h));  // stb's y runs down
  g.y1 = float(-b.yo);
  g.u0 = float(penX_) / kAtlas;
  g.u1 = float(penX_ + w) / kAtlas;
  g.v0 = float(penY_ + h) / kAtlas;  // bottom of the glyph
  g.v1 = float(penY_) / kAtlas;      // top
  g.visible = true;
  penX_ += w + 1;
  rowH_ = std::max(rowH_, h);
  ++revision_;
  return true;
}

void Font::takePrewarmed() {
  // get waits for the thread if it is still baking and leaves the future invalid, so this happens
  // once per prewarm.
  for (const Baked& b : prewarmed_.get()) {
    Glyph g;
    if (place(b, g)) glyphs_[b.cp] = g;
  }
}

const Font::Glyph& Font::glyph(uint32_t cp) {
  if (prewarmed_.valid()) takePrewarmed();
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  if (!place(render(cp), g)) {
    // Missing from the font: show the replacement character (or nothing).
    if (cp != 0xFFFD) {
      // This recurses one level at most, since U+FFFD itself is stored even if the font lacks it.
      // The copy is kept under cp, so the next lookup finds it directly.
      Glyph r = glyph(0xFFFD);
      return glyphs_[cp] = r;
    }
  }
  return glyphs_[cp] = g;
}

float Font::kerning(uint32_t a, uint32_t b) const {
  return float(stbtt_GetCodepointKernAdvance(static_cast<stbtt_fontinfo*>(info_), int(a), int(b))) * scale_;
}

std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { out.push_back(0xFFFD); ++i; continue; }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + size_t(k) >= s.size() || (static_cast<unsigned char>(s[i + size_t(k)]) & 0xC0) != 0x80) { ok = false; break; }
      // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    }
    // Only one byte is skipped after a broken or cut-off sequence, so a valid character starting
    // right behind it is still decoded.
    if (!ok) { out.push_back(0xFFFD); ++i; continue; }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

}  // namespace sk
