// A harvester's reel turning about x by `velocity` degrees a frame.
#pragma once
#include "platform/Fields.h"

namespace sk {

class RotateWhellsCocechadora : public Component {
  SK_COMPONENT(RotateWhellsCocechadora)
 public:
  float velocity = 0;
  Vec3 rot;  // current Euler angles, from the pose the designer gave it

  static void describe(Fields<RotateWhellsCocechadora>& f);
  void awake() override;
  void update() override;
};

}  // namespace sk
