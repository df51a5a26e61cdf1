// Keeps a limb at its rest offset from its parent after each frame's animation, so a pose or
// the hand reach never stretches it.
#pragma once
#include "platform/Fields.h"

namespace sk {

class LimbStretchHack : public Component {
  SK_COMPONENT(LimbStretchHack)
 public:
  Vec3 startPosition;

  static void describe(Fields<LimbStretchHack>& f) {}
  void awake() override;
  void lateUpdate() override;
};

}  // namespace sk
