// On the trigger volume under the player's motorcycle: a traffic vehicle leaving it has been
// passed, and counts as an overtake when the rider was fast enough and had not hit it. The
// volume's shape and place on the template decide what counts as passing.
#pragma once
#include "core/Links.h"
#include "platform/Fields.h"

namespace sk {

class OvertakeCollider : public Component {
  SK_COMPONENT(OvertakeCollider)
 public:
  void onTriggerExit(Collider& other) override;

 private:
  InterfaceHandle<RunLink> run_;
};

}  // namespace sk
