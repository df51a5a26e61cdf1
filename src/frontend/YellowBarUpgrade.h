// A garage stat bar: the yellow bar shows the current level, the grey one behind it the level
// after the next upgrade; both glide to their targets.
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class YellowBarUpgrade : public Component {
  SK_COMPONENT(YellowBarUpgrade)
 public:
  Handle<GameObject> _PosLeftYellowBar, _YellowBar, _GreyBar;
  float _minLevel = 0, _maxLevel = 1;
  float _ValorXNormalizadoYellow = 1, _ValorXNormalizadoGrey = 1;

  static void describe(Fields<YellowBarUpgrade>& f);
  void update() override;

  void SetearValorXActual(float v) { _ValorXNormalizadoYellow = normalised(v); }
  void SetearValorXUpdate(float v) { _ValorXNormalizadoGrey = normalised(v); }
  // (clamp(v, min, max) - min) / (max - min); 0 when the range is empty.
  float normalised(float v) const;
};

}  // namespace sk
