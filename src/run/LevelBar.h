// A named level bar of the selection screens: the current, next and maximum levels of an
// upgrade shown as three bars scaled across the bar's range.
#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class TextMesh;

class LevelBar : public Component {
  SK_COMPONENT(LevelBar)
 public:
  std::string _nombre;
  float _minLevel = 0;
  float _maxLevel = 1;
  Handle<GameObject> _imgLevel;
  Handle<GameObject> _imgNextLevel;
  Handle<GameObject> _imgMaxLevel;
  Handle<TextMesh> _labelNombre;

  static void describe(Fields<LevelBar>& f);
  void start() override;

  void setLevel(float pCarLevel, float pMaxCarLevel, float pNextLevel);
  // The bar's horizontal scale for a level.
  float fraction(float level) const;
};

}  // namespace sk
