/*
 * Binds the nitro bar's mesh field and exposes the inherited level as messages.
 */
#include "run/LevelBarNitro.h"

#include "platform/render/MeshRenderer.h"

namespace sk {

// The message names match LevelBarHealth's, so senders use getHealth and setHealth here too.
void LevelBarNitro::describe(Fields<LevelBarNitro>& f) {
  f.field("_NitroBar", &LevelBarNitro::_NitroBar)
      .message("getHealth", static_cast<float (LevelBarNitro::*)() const>(&LevelBarNitro::health))
      .message("setHealth", static_cast<void (LevelBarNitro::*)(float)>(&LevelBarNitro::setHealth));
}

SK_REGISTER_COMPONENT(LevelBarNitro)

}  // namespace sk
