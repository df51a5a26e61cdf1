/*
 * Registers the sprite's designer fields under their text names and keeps each enabled sprite in a
 * shared live list, which all() exposes.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/LiveList.h"

namespace sk {

void SpriteRenderer::describe(Fields<SpriteRenderer>& f) {
  f.field("texture", &SpriteRenderer::texture)
      .field("size", &SpriteRenderer::size)
      .field("color", &SpriteRenderer::color)
      .field("sortingOrder", &SpriteRenderer::sortingOrder)
      .field("pivot", &SpriteRenderer::pivot)
      .field("additive", &SpriteRenderer::additive)
      .field("unlit", &SpriteRenderer::unlit)
      .field("raycastTarget", &SpriteRenderer::raycastTarget);
}

// Removal is repeated here so that no dangling pointer stays in the list if the component is
// destroyed without onDisable() running first.
SpriteRenderer::~SpriteRenderer() { LiveList<SpriteRenderer>::remove(this); }
void SpriteRenderer::onEnable() { LiveList<SpriteRenderer>::add(this); }
void SpriteRenderer::onDisable() { LiveList<SpriteRenderer>::remove(this); }
const std::vector<SpriteRenderer*>& SpriteRenderer::all() { return LiveList<SpriteRenderer>::items(); }

SK_REGISTER_COMPONENT(SpriteRenderer)

}  // namespace sk
