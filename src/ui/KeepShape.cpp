#include "ui/KeepShape.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "ui/ButtonEffect.h"

namespace sk {

SK_REGISTER_COMPONENT(KeepShape)

void KeepShape::awake() {
  base_ = transform().localScale();
  apply();
}

void KeepShape::lateUpdate() { apply(); }

void KeepShape::apply() {
  Transform* p = transform().parent();
  Vec3 ps = p ? p->lossyScale() : Vec3::one();
  if (ps.x == parentScale_.x && ps.y == parentScale_.y) return;
  parentScale_ = ps;
  if (std::fabs(ps.x) < 1e-6f || std::fabs(ps.y) < 1e-6f) return;
  // World x scale = world y scale = the smaller of the parents': a stretched screen keeps the
  // element's shape, a squeezed one shrinks it whole so it still fits its place.
  float w = std::min(std::fabs(ps.x), std::fabs(ps.y));
  transform().setLocalScale({base_.x * w / std::fabs(ps.x), base_.y * w / std::fabs(ps.y), base_.z});
  // A press animation on the same object scales from this new size.
  if (auto* fx = gameObject().getComponent<ButtonEffect>(); fx && !fx->_ActivarScaleInicio && !fx->_ActivarScaleFin)
    fx->_ScalaOriginal = transform().localScale();
}

}  // namespace sk
