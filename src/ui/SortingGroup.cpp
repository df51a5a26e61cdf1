/*
 * Adds `sortingOffset` once, on waking, to the sprites and texts found below this object, so ones
 * added later keep their own order.
 */
#include "ui/SortingGroup.h"

#include <vector>

#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace sk {

SK_REGISTER_COMPONENT(SortingGroup)

void SortingGroup::awake() {
  std::vector<SpriteRenderer*> sprites;
  gameObject().getComponentsInChildren<SpriteRenderer>(sprites, true);
  // With the default offset, orders 1 and 3 become 101 and 103.
  for (SpriteRenderer* s : sprites) s->sortingOrder += sortingOffset;
  std::vector<TextMesh*> texts;
  gameObject().getComponentsInChildren<TextMesh>(texts, true);
  for (TextMesh* t : texts) t->sortingOrder += sortingOffset;
}

}  // namespace sk
