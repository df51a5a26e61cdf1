// A car crossing the road on a side street: it shuttles between x = -40 and 60, moving over
// to the other lane of its street at each turn, backs off while something is in its way, and
// is knocked about when a bike or a vehicle hits it. Placed on road segments, not pooled.
#pragma once
#include <vector>

#include "platform/Fields.h"
#include "platform/physics/Physics.h"

namespace sk {

class IACarTransversal : public Component {
  SK_COMPONENT(IACarTransversal)
 public:
  bool _forward = false;  // driving towards +x
  bool choco = false;     // has been hit

  void awake() override;
  void update() override;
  void onCollisionEnter(const Collision& c) override;

  // Something it must wait for is on its way (a traffic vehicle or the player's bike).
  bool obstacleAhead();

 private:
  std::vector<RaycastHit> hits_;
};

}  // namespace sk
