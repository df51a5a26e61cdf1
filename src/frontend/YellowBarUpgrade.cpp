/*
 * Eases the X scale of two bars toward targets stored as fractions of the level range, and keeps
 * this object at the position of a marker.
 */
#include "frontend/YellowBarUpgrade.h"

#include <algorithm>

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(YellowBarUpgrade)

void YellowBarUpgrade::describe(Fields<YellowBarUpgrade>& f) {
  using Y = YellowBarUpgrade;
  f.field("_PosLeftYellowBar", &Y::_PosLeftYellowBar)
      .field("_YellowBar", &Y::_YellowBar)
      .field("_GreyBar", &Y::_GreyBar)
      .field("_minLevel", &Y::_minLevel)
      .field("_maxLevel", &Y::_maxLevel)
      .field("_ValorXNormalizadoYellow", &Y::_ValorXNormalizadoYellow)
      .field("_ValorXNormalizadoGrey", &Y::_ValorXNormalizadoGrey)
      .message("SetearValorXActual", &Y::SetearValorXActual)
      .message("SetearValorXUpdate", &Y::SetearValorXUpdate);
}

float YellowBarUpgrade::normalised(float v) const {
  float range = _maxLevel - _minLevel;
  // Guards the division, and keeps a reversed range away from std::clamp, which needs its lower
  // bound not above the upper.
  if (range <= 0) return 0;
  // With levels 2 to 10, a value of 4 gives 2 / 8 = 0.25, while 15 is held to 10 and gives 1.
  return (std::clamp(v, _minLevel, _maxLevel) - _minLevel) / range;
}

void YellowBarUpgrade::update() {
  if (GameObject* left = _PosLeftYellowBar.get()) transform().setPosition(left->transform().position());
  float t = 2 * engine().time().deltaTime;
  auto glide = [t](const Handle<GameObject>& bar, float target) {
    GameObject* o = bar.get();
    if (!o) return;
    Vec3 s = o->transform().localScale();
    // Capped at 1, so a frame longer than half a second lands on the target instead of passing it.
    o->transform().setLocalScale({s.x + (target - s.x) * std::min(t, 1.f), s.y, s.z});
  };
  glide(_YellowBar, _ValorXNormalizadoYellow);
  glide(_GreyBar, _ValorXNormalizadoGrey);
}

}  // namespace sk
