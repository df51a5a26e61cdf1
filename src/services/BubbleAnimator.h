// The looks of a promotion bubble by its integer "state" (0 docked, 1 released, 2 burst), on
// real time: docked it breathes, released it wobbles (faster while pressed against another
// bubble: the speed), burst it swaps the bubble for its pop picture, which grows and fades.
#pragma once
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class SpriteRenderer;

class BubbleAnimator : public Component {
  SK_COMPONENT(BubbleAnimator)
 public:
  Handle<GameObject> body;  // what breathes and wobbles (the ring and the picture)
  Handle<GameObject> pop;   // the pop picture, hidden until the burst
  float speed = 1;

  static void describe(Fields<BubbleAnimator>& f);
  void start() override;
  void update() override;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const { return name == "state" ? state_ : 0; }

 private:
  int state_ = 0;
  double t_ = 0;
  Vec3 bodyScale_{1, 1, 1};
  Vec3 popScale_{1, 1, 1};
};

}  // namespace sk
