// A boat drifting backwards along its own axis and rolling slowly.
#pragma once
#include "platform/Fields.h"

namespace sk {

class BoatController : public Component {
  SK_COMPONENT(BoatController)
 public:
  void fixedUpdate() override;
};

}  // namespace sk
