/*
 * Fills in a bar's name once at start, then turns levels into horizontal scales whenever setLevel
 * is called. The three images share the range _minLevel to _maxLevel, so their lengths can be
 * compared.
 */
#include "run/LevelBar.h"

#include "platform/Engine.h"
#include "platform/render/TextMesh.h"

namespace sk {

void LevelBar::describe(Fields<LevelBar>& f) {
  f.field("_nombre", &LevelBar::_nombre)
      .field("_minLevel", &LevelBar::_minLevel)
      .field("_maxLevel", &LevelBar::_maxLevel)
      .field("_imgLevel", &LevelBar::_imgLevel)
      .field("_imgNextLevel", &LevelBar::_imgNextLevel)
      .field("_imgMaxLevel", &LevelBar::_imgMaxLevel)
      .field("_labelNombre", &LevelBar::_labelNombre);
}

void LevelBar::start() {
  if (TextMesh* label = _labelNombre.get(); label && !_nombre.empty()) label->text = _nombre;
}

// Linear and not clamped: with a range of 50 to 250, level 100 gives 0.25 and level 300 gives
// 1.25. Equal ends give 0 instead of a division by zero.
float LevelBar::fraction(float level) const {
  float range = _maxLevel - _minLevel;
  return range != 0 ? (level - _minLevel) / range : 0.f;
}

void LevelBar::setLevel(float pCarLevel, float pMaxCarLevel, float pNextLevel) {
  // Changes x alone, keeping the height and depth set in the scene; an unset image is skipped.
  auto scaleX = [](const Handle<GameObject>& h, float x) {
    if (GameObject* o = h.get()) {
      Vec3 s = o->transform().localScale();
      o->transform().setLocalScale({x, s.y, s.z});
    }
  };
  scaleX(_imgLevel, fraction(pCarLevel));
  scaleX(_imgMaxLevel, fraction(pMaxCarLevel));
  scaleX(_imgNextLevel, fraction(pNextLevel));
}

SK_REGISTER_COMPONENT(LevelBar)

}  // namespace sk
