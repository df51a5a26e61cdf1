// A ball joint with twist and swing limits for ragdolls: joins this object's Rigidbody to
// `connectedBody` (or to a fixed point in the world when empty) at `anchor` (in this object's
// space). `axis` is the twist axis and `swingAxis` the first swing axis, both in this object's
// space. Limits are degrees: twist between lowTwistLimit and highTwistLimit, swing1 about
// swingAxis, swing2 about the axis normal to both. The joined bodies do not collide with each
// other unless enableCollision. A joint breaks (and disables itself) when its force exceeds
// breakForce.
#pragma once
#include "platform/Fields.h"
#include "platform/physics/Physics.h"

namespace sk {

class BulletWorld;
class Rigidbody;
struct JointRec;

class CharacterJoint : public Component {
  SK_COMPONENT(CharacterJoint)
 public:
  Handle<Rigidbody> connectedBody;
  Vec3 anchor;
  Vec3 axis{1, 0, 0};
  Vec3 swingAxis{0, 1, 0};
  float lowTwistLimit = -20;
  float highTwistLimit = 70;
  float swing1Limit = 40;
  float swing2Limit = 40;
  bool enableCollision = false;
  float breakForce = kInfinity;

  static void describe(Fields<CharacterJoint>& f);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  // Call after changing fields so the world rebuilds the joint.
  void jointChanged();
  bool broken() const { return broken_; }

 private:
  friend class BulletWorld;
  JointRec* rec_ = nullptr;
  bool broken_ = false;
};

}  // namespace sk
