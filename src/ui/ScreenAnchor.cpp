#include "ui/ScreenAnchor.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "ui/GuiRaycast.h"

namespace sk {

SK_REGISTER_COMPONENT(ScreenAnchor)

void ScreenAnchor::describe(Fields<ScreenAnchor>& f) {
  f.field("anchor", &ScreenAnchor::anchor).field("offset", &ScreenAnchor::offset).message("apply", &ScreenAnchor::apply);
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
  Vec2 p = placeFor(anchor, offset, {at.x, at.y}, gui::viewHalfExtents(*c));
  Vec3 now = transform().position();
  if (std::fabs(now.x - p.x) > 1e-5f || std::fabs(now.y - p.y) > 1e-5f) transform().setPosition({p.x, p.y, now.z});
}

}  // namespace sk
