// A concrete mixer drum turning one degree a frame in its parent's space, so a tilted mount
// gives a tilted drum.
#pragma once
#include "platform/Fields.h"

namespace sk {

class ConcreteCylinderController : public Component {
  SK_COMPONENT(ConcreteCylinderController)
 public:
  Vec3 rot;  // current local Euler angles, from the pose the designer gave it
  void awake() override;
  void update() override;
};

}  // namespace sk
