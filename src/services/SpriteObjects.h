// One display slot of the cross-promotion splash: where a game's big picture shows and the
// button that opens its store page.
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class SpriteButtonClicked;
class SpriteRenderer;

class SpriteObjects : public Component {
  SK_COMPONENT(SpriteObjects)
 public:
  Handle<SpriteRenderer> _adImage;
  Handle<SpriteButtonClicked> _buttonClick;
  static void describe(Fields<SpriteObjects>& f);
};

}  // namespace sk
