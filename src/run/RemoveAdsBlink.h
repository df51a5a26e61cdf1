// A sprite that blinks: its alpha falls to 0 and climbs back to 1 by the frame time, about two
// seconds a blink. The end screen's remove-ads offer wears it.
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class SpriteRenderer;

class RemoveAdsBlink : public Component {
  SK_COMPONENT(RemoveAdsBlink)
 public:
  Handle<SpriteRenderer> _sprite;  // empty: the sprite on this object
  bool _fadingOut = true;

  static void describe(Fields<RemoveAdsBlink>& f);
  void start() override;
  void update() override;
};

}  // namespace sk
