/*
 * Moves a sprite's alpha up or down by the frame time, with _fadingOut holding the direction
 * between frames.
 */
#include "run/RemoveAdsBlink.h"

#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"

namespace sk {

SK_REGISTER_COMPONENT(RemoveAdsBlink)

void RemoveAdsBlink::describe(Fields<RemoveAdsBlink>& f) { f.field("_sprite", &RemoveAdsBlink::_sprite); }

void RemoveAdsBlink::start() {
  _fadingOut = true;
  if (!_sprite) _sprite = gameObject().getComponent<SpriteRenderer>();
}

void RemoveAdsBlink::update() {
  SpriteRenderer* s = _sprite.get();
  if (!s) return;
  float dt = engine().time().deltaTime;
  float& a = s->color.a;
  a += _fadingOut ? -dt : dt;
  // Turns only once past an end: alpha 0.01 less a 0.016 frame gives -0.006, and the next frame
  // climbs.
  if (_fadingOut && a < 0) _fadingOut = false;
  else if (!_fadingOut && a > 1) _fadingOut = true;
}

}  // namespace sk
