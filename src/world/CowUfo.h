// The cow a saucer carries off, tumbling at a rate drawn when it is created.
#pragma once
#include "platform/Fields.h"

namespace sk {

class CowUfo : public Component {
  SK_COMPONENT(CowUfo)
 public:
  Vec3 rot;
  float rotx = 0, roty = 0, rotz = 0;  // degrees per frame
  void awake() override;
  void update() override;
};

}  // namespace sk
