// The HUD's nitro bar.
#pragma once
#include "platform/Fields.h"
#include "run/FillBar.h"

namespace sk {

// Differs from LevelBarHealth only in its mesh field; the level itself is held by FillBar.
class LevelBarNitro : public FillBar {
  SK_COMPONENT(LevelBarNitro)
 public:
  Handle<MeshRenderer> _NitroBar;

  static void describe(Fields<LevelBarNitro>& f);

 protected:
  MeshRenderer* renderer() const override { return ownOr(_NitroBar); }
};

}  // namespace sk
