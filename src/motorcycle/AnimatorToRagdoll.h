// The rider: seated in a pose chosen by the motorcycle, leaning with the steering, looking at
// the traffic ahead, until a crash turns it into a ragdoll (its bodies become physical, the
// spine is thrown, its colliders switch on).
#pragma once
#include <string>
#include <vector>

#include "motorcycle/AnimatorIK.h"
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "core/Enums.h"
#include "core/Links.h"

namespace sk {

class Engine;

class Collider;
class Rigidbody;
class RiderAnimator;

class AnimatorToRagdoll : public Component, public AnimatorIK, public RagdollRider {
  SK_COMPONENT(AnimatorToRagdoll)
 public:
  Handle<GameObject> target;
  Handle<GameObject> targetPoint;
  float DistanciaPOV = 0;
  std::string searchTag = "MainCamera";
  float scanFrequency = 0.5f;
  Handle<GameObject> _POV;
  float _velMirada = 4;
  float _importancia = 1;
  std::vector<Handle<Rigidbody>> childRigidBodies;
  std::vector<Handle<Collider>> childColliders;
  ePlayerConductorType _conductorType = ePlayerConductorType::BikerMale;
  Handle<RiderAnimator> _animador;
  Handle<GameObject> _Spine;
  std::vector<std::string> _screamSounds;
  std::string _nameAnimation;
  Handle<GameObject> _hip;

  static void describe(Fields<AnimatorToRagdoll>& f);
  void awake() override;
  void start() override;
  void update() override;
  void OnAnimatorIK(int layerIndex) override;

  void setSitDown(ePlayerCarType car);
  void setAnimationTurn(float _val);
  void SetChildRigidBodiesKinimatic(bool isKinematic);
  void SetChildCollider(bool val);
  void FuerzaALaEspina(Vec3 velocity);
  ePlayerConductorType getConductorType() const { return _conductorType; }
  bool IsAnimationFinsh() const;
  void playScreamSound();
  void setPosYmin(float v) override { posYmin_ = v; }
  void ScanForTarget();

  // The pose state for a motorcycle, in a run or in the garage.
  static const char* sitDownState(ePlayerCarType car, bool inRun);
  // True once the rider left the motorcycle.
  bool isRagdoll() const { return ragdoll_; }
  // How many riders of the player's motorcycle left it in this process.
  static int playerThrowCount(const Engine& e);

 private:
  Handle<GameObject> game_;  // the run manager's object, if in a run
  std::vector<GameObject*> scanned_;  // kept between scans, so a scan allocates nothing
  float posYmin_ = 0;
  bool ragdoll_ = false;
};

}  // namespace sk
