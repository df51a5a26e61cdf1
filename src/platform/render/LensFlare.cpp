/*
 * Registers the flare's designer fields and keeps it in the live list while enabled.
 */
#include "platform/render/LensFlare.h"

#include "platform/render/LiveList.h"

namespace sk {

void LensFlare::describe(Fields<LensFlare>& f) {
  f.field("color", &LensFlare::color)
      .field("brightness", &LensFlare::brightness)
      .field("size", &LensFlare::size)
      .field("texture", &LensFlare::texture)
      .message("setBrightness", &LensFlare::setBrightness);
}

// The list holds raw pointers, so a flare destroyed without onDisable must still leave it; a
// second removal does nothing.
LensFlare::~LensFlare() { LiveList<LensFlare>::remove(this); }
void LensFlare::onEnable() { LiveList<LensFlare>::add(this); }
void LensFlare::onDisable() { LiveList<LensFlare>::remove(this); }
const std::vector<LensFlare*>& LensFlare::all() { return LiveList<LensFlare>::items(); }

SK_REGISTER_COMPONENT(LensFlare)

}  // namespace sk
