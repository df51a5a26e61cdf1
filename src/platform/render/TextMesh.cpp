/*
 * Lays text out as one quad per visible glyph in a mesh that is kept between calls. layoutMesh()
 * first settles the font through fontObject(), then compares the public fields with the copies
 * from the last layout and calls relayout() only on a difference. Colour and sorting order are not
 * compared, so changing them costs no rebuild.
 */
#include "platform/render/TextMesh.h"

#include <algorithm>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/render/Font.h"
#include "platform/render/LiveList.h"

namespace sk {

void TextMesh::describe(Fields<TextMesh>& f) {
  f.field("text", &TextMesh::text)
      .field("characterSize", &TextMesh::characterSize)
      .field("fontSize", &TextMesh::fontSize)
      .field("color", &TextMesh::color)
      .field("anchor", &TextMesh::anchor)
      .field("alignment", &TextMesh::alignment)
      .field("font", &TextMesh::font)
      .field("lineSpacing", &TextMesh::lineSpacing)
      .field("sortingOrder", &TextMesh::sortingOrder)
      .message("setText", &TextMesh::setText);
}

TextMesh::~TextMesh() { LiveList<TextMesh>::remove(this); }
void TextMesh::onEnable() { LiveList<TextMesh>::add(this); }
void TextMesh::onDisable() { LiveList<TextMesh>::remove(this); }
const std::vector<TextMesh*>& TextMesh::all() { return LiveList<TextMesh>::items(); }

Font* TextMesh::fontObject() {
  std::string path = font.empty() ? Font::defaultPath() : font;
  if (!font.empty() && font[0] != '/') {
    // Fonts shipped with the game live under content/fonts; a name with ".." stays out.
    path = font.find("..") == std::string::npos ? files::join(files::join(engine().content().root(), "fonts"), font)
                                                : Font::defaultPath();
  }
  // fontLoaded_ holds the requested path even when the default font stood in for it, so a bad name
  // is not tried again on every call while the fallback is loaded.
  if (!font_ || fontLoaded_ != path) {
    font_ = Font::load(path);
    if (!font_ && path != Font::defaultPath()) font_ = Font::load(Font::defaultPath());
    fontLoaded_ = path;
    // Makes the comparison in layoutMesh() fail for any ordinary characterSize, because glyph
    // sizes and uvs belong to the old font.
    laidSize_ = -1;
  }
  return font_.get();
}

const Mesh* TextMesh::layoutMesh() {
  Font* f = fontObject();
  if (!f) return nullptr;
  if (text != laidText_ || characterSize != laidSize_ || fontSize != laidFontSize_ || anchor != laidAnchor_ ||
      alignment != laidAlign_ || lineSpacing != laidSpacing_ || atlasRevision_ == 0)
    relayout();
  return &mesh_;
}

Vec2 TextMesh::layoutSize() {
  // Called for its side effect: it brings blockSize_ up to date with the fields.
  layoutMesh();
  return blockSize_;
}

// Needs a loaded font_, which layoutMesh() ensures. Works in two passes: measure every line first,
// since anchoring and alignment need the block's full width, then place the quads.
void TextMesh::relayout() {
  Font* f = font_.get();
  laidText_ = text;
  laidSize_ = characterSize;
  laidFontSize_ = fontSize;
  laidAnchor_ = anchor;
  laidAlign_ = alignment;
  laidSpacing_ = lineSpacing;
  atlasRevision_ = 1;
  mesh_.vertices.clear();
  mesh_.normals.clear();
  mesh_.uvs.clear();
  mesh_.indices.clear();
  mesh_.colors.clear();

  // characterSize 0.1 with fontSize 40 gives 0.4 units; characterSize 1 with fontSize 0 gives 1.3.
  float em = characterSize * float(fontSize > 0 ? fontSize : 13) / 10.f;  // world units per line
  float s = em / f->bakePixels();
  float advanceY = (f->ascent() - f->descent() + f->lineGap()) * s * lineSpacing;

  // Lines of code points, and their widths.
  std::vector<std::vector<uint32_t>> lines(1);
  // Empty text still leaves one empty line, so the block has zero width but one line's height.
  // Dropping "\r" makes "\r\n" a single break.
  for (uint32_t cp : decodeUtf8(text)) {
    if (cp == '\n') lines.emplace_back();
    else if (cp != '\r') lines.back().push_back(cp);
  }
  std::vector<float> widths;
  float blockW = 0;
  for (auto& line : lines) {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      w += f->glyph(line[i]).advance * s;
      // Kerning applies between neighbours only; the placing loop below must add up the same
      // terms, or alignment would drift from the measured widths.
      if (i + 1 < line.size()) w += f->kerning(line[i], line[i + 1]) * s;
    }
    widths.push_back(w);
    blockW = std::max(blockW, w);
  }
  // Three lines take two full advances plus one ascent-to-descent height, so no line gap is
  // counted under the last line.
  float blockH = advanceY * float(lines.size() - 1) + (f->ascent() - f->descent()) * s;
  blockSize_ = {blockW, blockH};

  // Where the block's top-left corner goes relative to the object.
  float left = 0, top = 0;
  if (anchor.find("center") != std::string::npos) left = -blockW * 0.5f;
  else if (anchor.find("right") != std::string::npos) left = -blockW;
  // y points up: an "upper" anchor leaves the top at 0 and the text hangs below the object, while
  // "lower" raises it by the whole height.
  if (anchor.rfind("middle", 0) == 0) top = blockH * 0.5f;
  else if (anchor.rfind("lower", 0) == 0) top = blockH;

  Vec3 n{0, 0, -1};
  for (size_t li = 0; li < lines.size(); ++li) {
    float x = left;
    if (alignment == "center") x += (blockW - widths[li]) * 0.5f;
    else if (alignment == "right") x += blockW - widths[li];
    float baseline = top - f->ascent() * s - advanceY * float(li);
    auto& line = lines[li];
    for (size_t i = 0; i < line.size(); ++i) {
      const Font::Glyph& g = f->glyph(line[i]);
      if (g.visible) {
        // Index of this quad's first vertex; the second quad starts at 4 and uses 4, 5, 6 and 4,
        // 6, 7.
        uint32_t b = uint32_t(mesh_.vertices.size());
        float x0 = x + g.x0 * s, x1 = x + g.x1 * s, y0 = baseline + g.y0 * s, y1 = baseline + g.y1 * s;
        mesh_.vertices.insert(mesh_.vertices.end(), {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
        mesh_.normals.insert(mesh_.normals.end(), {n, n, n, n});
        mesh_.uvs.insert(mesh_.uvs.end(), {{g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}, {g.u0, g.v1}});
        // Facing -z in this world's winding.
        mesh_.indices.insert(mesh_.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
      }
      // Outside the visibility test, so spaces still move the pen.
      x += g.advance * s;
      if (i + 1 < line.size()) x += f->kerning(line[i], line[i + 1]) * s;
    }
  }
  mesh_.markChanged();
}

SK_REGISTER_COMPONENT(TextMesh)

}  // namespace sk
