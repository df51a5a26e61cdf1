// Components that set hand goals on a RiderAnimator during its reach pass.
#pragma once

namespace sk {

class AnimatorIK {
 public:
  virtual ~AnimatorIK() = default;
  virtual void OnAnimatorIK(int layerIndex) = 0;
};

}  // namespace sk
