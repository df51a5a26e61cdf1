// Moves an interface object once, when it appears, so a layout made for one screen ratio
// (`RatioStandart`, width / height) still fits a narrower or wider screen.
#pragma once
#include "platform/Fields.h"

namespace sk {

class ScriptReposicionamiento : public Component {
  SK_COMPONENT(ScriptReposicionamiento)
 public:
  float RatioStandart = 1.666f;
  float PosicionEn800 = 0;  // designer note of the position on an 800-wide screen; not read
  // Computed once.
  float SizeX = 0, SizeY = 0, RatioActual = 0;
  float posX = 0, posY = 0, NewPosX = 0, NewPosY = 0, NewPosYRegladeTres = 0, DiferenciaY = 0;

  static void describe(Fields<ScriptReposicionamiento>& f);
  void awake() override;
  // The placement rule, for a screen ratio r.
  void reposition(float r);
};

}  // namespace sk
