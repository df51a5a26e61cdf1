// A flying saucer turning one degree a frame about the vertical.
#pragma once
#include "platform/Fields.h"

namespace sk {

class UfoController : public Component {
  SK_COMPONENT(UfoController)
 public:
  Vec3 rot;  // current Euler angles, from the pose the designer gave it
  void awake() override;
  void update() override;
};

}  // namespace sk
