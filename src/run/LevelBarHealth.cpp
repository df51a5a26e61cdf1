/*
 * Binds the health bar's mesh field and exposes the level kept by its base class as messages.
 */
#include "run/LevelBarHealth.h"

#include "platform/render/MeshRenderer.h"

namespace sk {

void LevelBarHealth::describe(Fields<LevelBarHealth>& f) {
  // The casts turn the inherited member pointers into LevelBarHealth ones.
  f.field("_healthBar", &LevelBarHealth::_healthBar)
      .message("getHealth", static_cast<float (LevelBarHealth::*)() const>(&LevelBarHealth::health))
      .message("setHealth", static_cast<void (LevelBarHealth::*)(float)>(&LevelBarHealth::setHealth));
}

SK_REGISTER_COMPONENT(LevelBarHealth)

}  // namespace sk
