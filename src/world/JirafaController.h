// A giraffe that starts moving after a short random delay (so a herd is not in step) and is
// mirrored about half of the time. Our giraffes have no skeleton: "the animation" is a slow
// sway of the `animator` object (the neck), run by this controller once it is switched on.
#pragma once
#include "platform/Fields.h"

namespace sk {

class JirafaController : public Component {
  SK_COMPONENT(JirafaController)
 public:
  Handle<GameObject> animator;
  float _randStartAnim = 0;  // seconds before the animation starts
  float timerControler = 0;
  bool animating = false;

  static void describe(Fields<JirafaController>& f);
  void awake() override;
  void update() override;

 private:
  Quat neckRest_;
};

}  // namespace sk
