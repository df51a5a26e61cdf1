// Under the sides of a bridge: a rider falling through it may drop far below the road, and
// the chase camera stops where it is to watch the fall.
#pragma once
#include "platform/Fields.h"

namespace sk {

class Collider;

class RoadBridgeChangeMin : public Component {
  SK_COMPONENT(RoadBridgeChangeMin)
 public:
  void onTriggerEnter(Collider& other) override;
};

}  // namespace sk
