// Keeps an element's own proportions (a round button round, letters their shape) when a screen
// stretches or squeezes itself sideways to the window: the element is scaled the same both
// ways, by the smaller of its parents' two scales, so it keeps its shape and still fits.
#pragma once
#include "platform/Fields.h"

namespace sk {

class KeepShape : public Component {
  SK_COMPONENT(KeepShape)
 public:
  static void describe(Fields<KeepShape>& f) {}
  void awake() override;
  void lateUpdate() override;
  void apply();

 private:
  Vec3 base_{1, 1, 1};
  Vec3 parentScale_{0, 0, 0};
};

}  // namespace sk
