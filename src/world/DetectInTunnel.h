// A trigger at each tunnel mouth: the rider passing it flips the tunnel lighting and the
// camera's in-tunnel flag.
#pragma once
#include "platform/Fields.h"

namespace sk {

class Collider;
class Rigidbody;

class DetectInTunnel : public Component {
  SK_COMPONENT(DetectInTunnel)
 public:
  Handle<GameObject> _daynight;

  void awake() override;
  void onTriggerEnter(Collider& other) override;
  // The flip itself.
  void toggle();

 private:
  Handle<Rigidbody> lastBody_;
  double lastStep_ = -1;
};

}  // namespace sk
