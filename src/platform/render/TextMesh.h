// Text drawn in the world (labels, the HUD's figures, screens) from a TTF font. The text lies
// in the object's x-y plane, read from a camera looking along +z.
//
// Designer fields: text (UTF-8, "\n" breaks lines), characterSize, fontSize, color, anchor
// ("upper_left", "upper_center", "upper_right", "middle_left", "middle_center", "middle_right",
// "lower_left", "lower_center", "lower_right": which point of the text block sits at the
// object), alignment ("left", "center", "right": lines within the block), font (TTF under
// content/fonts or an absolute path; empty: DejaVu Sans), lineSpacing, sortingOrder.
// One line is characterSize x fontSize / 10 world units high (fontSize 0 means 13).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/render/Mesh.h"

namespace sk {

class Font;

class TextMesh : public Component {
  SK_COMPONENT(TextMesh)
 public:
  std::string text;
  float characterSize = 1;
  int fontSize = 0;
  Color color{1, 1, 1, 1};
  std::string anchor = "upper_left";
  std::string alignment = "left";
  std::string font;
  float lineSpacing = 1;
  int sortingOrder = 0;

  static void describe(Fields<TextMesh>& f);
  ~TextMesh() override;
  void onEnable() override;
  void onDisable() override;
  void setText(const std::string& t) { text = t; }

  // The laid-out glyph quads in the object's space (uvs into the font's atlas); rebuilt when
  // the text or its layout fields change. Null when the font cannot be read.
  const Mesh* layoutMesh();
  // Size of the laid-out block in the object's space (before the object's scale).
  Vec2 layoutSize();
  Font* fontObject();

  static const std::vector<TextMesh*>& all();

 private:
  void relayout();
  std::shared_ptr<Font> font_;
  std::string fontLoaded_;
  Mesh mesh_;
  Vec2 blockSize_;
  std::string laidText_, laidAnchor_, laidAlign_;
  float laidSize_ = -1, laidSpacing_ = -1;
  int laidFontSize_ = -1;
  uint64_t atlasRevision_ = 0;
};

}  // namespace sk
