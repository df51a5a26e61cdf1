// A decoration of a promotion bubble that circles its parent on real time.
#pragma once
#include "platform/Fields.h"

namespace sk {

class BubbleChildController : public Component {
  SK_COMPONENT(BubbleChildController)
 public:
  float _rotationSpeed = 30;  // degrees per second
  bool _rotate = true;

  static void describe(Fields<BubbleChildController>& f);
  void update() override;
};

}  // namespace sk
