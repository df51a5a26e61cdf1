// A flat picture in the object's x-y plane facing a camera that looks along +z (screens,
// buttons, bars, shadows on the road). Always alpha blended, ordered by sortingOrder, then
// back to front.
//
// Designer fields: texture (PNG under content/textures; empty: plain colour), size (world
// units), color (tint; code fades with color.a), sortingOrder, pivot (0..1 in the picture,
// 0.5 0.5 the centre), additive (glow), unlit (true by default: screens keep their colours),
// raycastTarget (false: touches pass through it, as through a highlight drawn over a button).
#pragma once
#include <string>
#include <vector>

#include "platform/Fields.h"

namespace sk {

class SpriteRenderer : public Component {
  SK_COMPONENT(SpriteRenderer)
 public:
  std::string texture;
  Vec2 size{1, 1};
  Color color{1, 1, 1, 1};
  int sortingOrder = 0;
  Vec2 pivot{0.5f, 0.5f};
  bool additive = false;
  bool unlit = true;
  bool raycastTarget = true;

  static void describe(Fields<SpriteRenderer>& f);
  ~SpriteRenderer() override;
  void onEnable() override;
  void onDisable() override;

  static const std::vector<SpriteRenderer*>& all();
};

}  // namespace sk
