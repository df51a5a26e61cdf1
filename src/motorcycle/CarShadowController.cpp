/*
 * Re-places the shadow in world space every frame, overriding the height, tilt and roll it would
 * inherit from its parent.
 */
#include "motorcycle/CarShadowController.h"

#include "platform/render/SpriteRenderer.h"

namespace sk {

void CarShadowController::describe(Fields<CarShadowController>& f) {
  f.field("_Sprite", &CarShadowController::_Sprite);
}

void CarShadowController::awake() {
  lying_ = transform().localRotation();
  if (!_Sprite) _Sprite = gameObject().getComponent<SpriteRenderer>();
}

void CarShadowController::update() {
  Transform* parent = transform().parent();
  if (!parent) return;
  Vec3 p = parent->position();
  transform().setPosition({p.x, 0.01f, p.z});
  float yaw = parent->eulerAngles().y;
  transform().setRotation(Quat::euler(0, yaw, 0) * lying_);
  // Opacity falls linearly with the parent's height: 0.25 gives 0.75, and from 1 up the shadow is
  // invisible.
  if (SpriteRenderer* s = _Sprite.get()) s->color.a = 1 - clamp01(p.y);
}

SK_REGISTER_COMPONENT(CarShadowController)

}  // namespace sk
