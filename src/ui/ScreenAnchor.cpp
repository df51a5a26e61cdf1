/*
 * Recomputes the element's place on waking and on each update, so it follows a moving camera or a
 * resized window. apply() finds the camera, asks placeFor() for the point, sizes the sprite if
 * `fill` asks for it, then moves the transform.
 */
#include "ui/ScreenAnchor.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "ui/GuiRaycast.h"

namespace sk {

SK_REGISTER_COMPONENT(ScreenAnchor)

void ScreenAnchor::describe(Fields<ScreenAnchor>& f) {
  f.field("anchor", &ScreenAnchor::anchor)
      .field("offset", &ScreenAnchor::offset)
      .field("fill", &ScreenAnchor::fill)
      .message("apply", &ScreenAnchor::apply);
}

Vec2 ScreenAnchor::placeFor(Vec2 anchor, Vec2 offset, Vec2 cameraAt, Vec2 half) {
  return {cameraAt.x + anchor.x * half.x + offset.x, cameraAt.y + anchor.y * half.y + offset.y};
}

void ScreenAnchor::awake() { apply(); }

void ScreenAnchor::update() { apply(); }

void ScreenAnchor::apply() {
  Camera* c = camera_.get();
  if (!c || !c->isActiveAndEnabled()) c = gui::guiCamera(engine());
  camera_ = c;
  if (!c || !c->orthographic) return;
  Vec3 at = c->transform().position();
  Vec2 half = gui::viewHalfExtents(*c);
  Vec2 p = placeFor(anchor, offset, {at.x, at.y}, half);
  if (fill.x > 0 || fill.y > 0)
    if (auto* s = gameObject().getComponent<SpriteRenderer>()) {
      Vec3 scale = transform().lossyScale();
      // Dividing by the world scale cancels it out: fill 0.5, half width 8 and scale 2 give size
      // 4, which covers 8 of the 16 units in view. A zero scale cannot be divided by, so that axis
      // keeps its size.
      if (fill.x > 0 && scale.x != 0) s->size.x = fill.x * 2 * half.x / std::fabs(scale.x);
      if (fill.y > 0 && scale.y != 0) s->size.y = fill.y * 2 * half.y / std::fabs(scale.y);
    }
  Vec3 now = transform().position();
  if (std::fabs(now.x - p.x) > 1e-5f || std::fabs(now.y - p.y) > 1e-5f) transform().setPosition({p.x, p.y, now.z});
}

}  // namespace sk
