#include "motorcycle/IKCtrl.h"

#include "motorcycle/RiderAnimator.h"
#include "platform/Engine.h"

namespace sk {

void IKCtrl::describe(Fields<IKCtrl>& f) {
  f.field("ikActive", &IKCtrl::ikActive)
      .field("rightHandObj", &IKCtrl::rightHandObj)
      .field("leftHandObj", &IKCtrl::leftHandObj)
      .field("rightFootObj", &IKCtrl::rightFootObj)
      .field("leftFootObj", &IKCtrl::leftFootObj)
      .field("valorIK", &IKCtrl::valorIK);
}

void IKCtrl::start() {
  animator = gameObject().getComponent<RiderAnimator>();
  // The right grip target is the one named "posManoDer" of this rider: a scene-wide search
  // would hand the opponent the player's grip in a race.
  if (Transform* own = transform().findInTree("posManoDer")) rightHandObj = &own->gameObject();
  else if (GameObject* any = engine().find("posManoDer")) rightHandObj = any;
}

void IKCtrl::OnAnimatorIK(int) {
  RiderAnimator* a = animator.get();
  if (!a) return;
  struct Side { AvatarIKGoal goal; GameObject* target; };
  const Side sides[] = {{AvatarIKGoal::RightHand, rightHandObj.get()}, {AvatarIKGoal::LeftHand, leftHandObj.get()}};
  for (const Side& s : sides) {
    float w = ikActive ? valorIK : 0.f;
    a->SetIKPositionWeight(s.goal, w);
    a->SetIKRotationWeight(s.goal, w);
    if (ikActive && s.target) {
      a->SetIKPosition(s.goal, s.target->transform().position());
      a->SetIKRotation(s.goal, s.target->transform().rotation());
    }
  }
}

SK_REGISTER_COMPONENT(IKCtrl)

}  // namespace sk
