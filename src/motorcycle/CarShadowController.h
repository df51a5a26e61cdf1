// The soft shadow under a motorcycle: stays on the road below its parent, turns with the
// parent's heading only, and fades as the parent leaves the ground.
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class SpriteRenderer;

class CarShadowController : public Component {
  SK_COMPONENT(CarShadowController)
 public:
  Handle<SpriteRenderer> _Sprite;

  static void describe(Fields<CarShadowController>& f);
  void awake() override;
  void update() override;

 private:
  // The sprite is drawn in its own x-y plane; the template's rotation lays it on the road.
  Quat lying_;
};

}  // namespace sk
