// Holds the rider's hands on the handlebar grips during the animator's reach pass.
#pragma once
#include "motorcycle/AnimatorIK.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class RiderAnimator;

class IKCtrl : public Component, public AnimatorIK {
  SK_COMPONENT(IKCtrl)
 public:
  Handle<RiderAnimator> animator;
  bool ikActive = true;
  Handle<GameObject> rightHandObj;
  Handle<GameObject> leftHandObj;
  Handle<GameObject> rightFootObj;  // kept for content; the feet are not driven
  Handle<GameObject> leftFootObj;
  float valorIK = 1;

  static void describe(Fields<IKCtrl>& f);
  void start() override;
  void OnAnimatorIK(int layerIndex) override;
};

}  // namespace sk
