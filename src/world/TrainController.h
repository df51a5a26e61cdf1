// A train passing across the scenery at 2 units per second, looping back by 75 units.
#pragma once
#include "platform/Fields.h"

namespace sk {

class TrainController : public Component {
  SK_COMPONENT(TrainController)
 public:
  void update() override;
};

}  // namespace sk
