// A small pose animator for the riders: named states are poses of the rider's body parts (local
// rotations, optionally positions), blended over `blendTime`; the float parameter "Turn" rolls
// one part for the lean; a look-at turns the head; hand goals bend the arms (two-bone reach).
// Components on the same object that want the reach pass (IKCtrl) set their goals when the
// animator calls them, once per frame after the pose.
//
// Designer fields: states [{ "name": "InGame Chopper", "parts": { "spine": { "rotation":
// [x,y,z], "position": [x,y,z] } or just [x,y,z] for a rotation } }], blendTime, turnPart,
// turnDegrees, headPart, faceAxis (the way the face points in the head's space), lookLimit,
// rightArm and leftArm (three part names each: upper arm, forearm, hand).
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class AnimatorIK;

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

struct RiderPartPose {
  std::string part;
  Vec3 rotation;  // Euler degrees, local
  bool hasPosition = false;
  Vec3 position;  // local
};

struct RiderPose {
  std::string name;
  std::vector<RiderPartPose> parts;
};

template <>
struct FieldCodec<RiderPose> {
  static std::string read(const json& j, RiderPose& v, LoadContext&, Component&);
};

class RiderAnimator : public Component {
  SK_COMPONENT(RiderAnimator)
 public:
  std::vector<RiderPose> states;
  float blendTime = 0.25f;
  std::string turnPart = "spine";
  float turnDegrees = 18;
  std::string headPart = "head";
  Vec3 faceAxis{0, 0, -1};
  float lookLimit = 70;
  std::vector<std::string> rightArm{"upperArm.R", "forearm.R", "hand.R"};
  std::vector<std::string> leftArm{"upperArm.L", "forearm.L", "hand.L"};

  static void describe(Fields<RiderAnimator>& f);
  void start() override;
  void update() override;

  // State machine, layer 0 only.
  void Play(std::string_view state, int layer = 0);
  // One-argument form for messages.
  void PlayState(const std::string& state) { Play(state); }
  bool IsInState(int layer, std::string_view state) const;
  const std::string& currentState() const { return state_; }
  bool hasState(const std::string& state) const { return findPose(state) != nullptr; }

  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  float GetFloat(const std::string& name) const;

  void SetLookAtPosition(Vec3 p) { lookAt_ = p; }
  void SetLookAtWeight(float w) { lookWeight_ = clamp01(w); }

  void SetIKPosition(AvatarIKGoal g, Vec3 p) { goal(g).position = p; }
  void SetIKRotation(AvatarIKGoal g, Quat q) { goal(g).rotation = q; }
  void SetIKPositionWeight(AvatarIKGoal g, float w) { goal(g).positionWeight = clamp01(w); }
  void SetIKRotationWeight(AvatarIKGoal g, float w) { goal(g).rotationWeight = clamp01(w); }

  // One animation pass now (update() runs it every frame while enabled).
  void evaluate(float dt);

 private:
  struct Goal {
    Vec3 position;
    Quat rotation;
    float positionWeight = 0, rotationWeight = 0;
  };
  struct Part {
    Handle<GameObject> object;
    Vec3 restPosition, fromPosition, basePosition;  // as built; at the last switch; this frame's pose
    Quat restRotation, fromRotation, baseRotation;
  };
  Goal& goal(AvatarIKGoal g) { return goals_[size_t(g)]; }
  const RiderPose* findPose(std::string_view name) const;
  Transform* part(const std::string& name);
  void applyPose(float dt);
  void applyTurn();
  void applyLook();
  void reach(const std::vector<std::string>& arm, const Goal& g);

  std::string state_;
  float blend_ = 1;  // 0 just switched .. 1 fully in the state
  std::map<std::string, float> floats_;
  Vec3 lookAt_;
  float lookWeight_ = 0;
  Goal goals_[4];
  std::map<std::string, Part> parts_;
  std::vector<AnimatorIK*> listeners_;
};

// The rotation turning direction a onto direction b.
Quat fromToRotation(Vec3 a, Vec3 b);

}  // namespace sk
