// The HUD's health bar.
#pragma once
#include "platform/Fields.h"
#include "run/FillBar.h"

namespace sk {

// Supplies only the renderer and the bindings; the level and its setter come from FillBar.
class LevelBarHealth : public FillBar {
  SK_COMPONENT(LevelBarHealth)
 public:
  Handle<MeshRenderer> _healthBar;

  static void describe(Fields<LevelBarHealth>& f);

 protected:
  MeshRenderer* renderer() const override { return ownOr(_healthBar); }
};

}  // namespace sk
