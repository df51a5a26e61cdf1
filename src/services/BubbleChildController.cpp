/*
 * Each frame, on unscaled time, the object is swung around its parent's position, or the world
 * origin without a parent, and turned by the same angle, so the same side keeps facing the centre.
 */
#include "services/BubbleChildController.h"

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(BubbleChildController)

void BubbleChildController::describe(Fields<BubbleChildController>& f) {
  f.field("_rotationSpeed", &BubbleChildController::_rotationSpeed).field("_rotate", &BubbleChildController::_rotate);
}

void BubbleChildController::update() {
  if (!_rotate) return;
  // Around the parent's position, about the view axis.
  Quat turn = Quat::angleAxis(_rotationSpeed * engine().time().unscaledDeltaTime, Vec3::forward());
  Transform& t = transform();
  Vec3 centre = t.parent() ? t.parent()->position() : Vec3{};
  t.setPosition(centre + turn * (t.position() - centre));
  t.setRotation(turn * t.rotation());
}

}  // namespace sk
