/*
 * Takes a rider through two phases: seated, with kinematic bodies, colliders off and a pose picked
 * by motorcycle, then thrown as a ragdoll. ScanForTarget periodically picks what to look at,
 * update eases targetPoint towards it and OnAnimatorIK aims the look at that point. For the throw,
 * SetChildRigidBodiesKinimatic(false) must come before FuerzaALaEspina, which gives speed only to
 * bodies that are already physical. Throws from the player's motorcycle are counted per engine and
 * feed the run report.
 */
#include "motorcycle/AnimatorToRagdoll.h"

#include <limits>

#include "core/Names.h"
#include "motorcycle/RiderAnimator.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

namespace {
// Riders of the player's motorcycle thrown by this engine, for the run report.
struct Throws {
  int player = 0;
};

// The constant exists for its initializer, which registers the contributor during static
// initialization. The callback reads the count from the engine it is handed.
[[maybe_unused]] const bool kReportRegistered = report::addContributor("crash", [](const Engine& e, nlohmann::json& out) {
  out["crashed"] = e.local<Throws>().player > 0;
});
}  // namespace

int AnimatorToRagdoll::playerThrowCount(const Engine& e) { return e.local<Throws>().player; }

void AnimatorToRagdoll::describe(Fields<AnimatorToRagdoll>& f) {
  f.field("target", &AnimatorToRagdoll::target)
      .field("targetPoint", &AnimatorToRagdoll::targetPoint)
      .field("DistanciaPOV", &AnimatorToRagdoll::DistanciaPOV)
      .field("searchTag", &AnimatorToRagdoll::searchTag)
      .field("scanFrequency", &AnimatorToRagdoll::scanFrequency)
      .field("_POV", &AnimatorToRagdoll::_POV)
      .field("_velMirada", &AnimatorToRagdoll::_velMirada)
      .field("_importancia", &AnimatorToRagdoll::_importancia)
      .field("_conductorType", &AnimatorToRagdoll::_conductorType)
      .field("_animador", &AnimatorToRagdoll::_animador)
      .field("_Spine", &AnimatorToRagdoll::_Spine)
      .field("_screamSounds", &AnimatorToRagdoll::_screamSounds)
      .message("setSitDown", &AnimatorToRagdoll::setSitDown)
      .message("setAnimationTurn", &AnimatorToRagdoll::setAnimationTurn)
      .message("SetChildRigidBodiesKinimatic", &AnimatorToRagdoll::SetChildRigidBodiesKinimatic)
      .message("SetChildCollider", &AnimatorToRagdoll::SetChildCollider)
      .message("getConductorType", &AnimatorToRagdoll::getConductorType)
      .message("IsAnimationFinsh", &AnimatorToRagdoll::IsAnimationFinsh)
      .message("playScreamSound", &AnimatorToRagdoll::playScreamSound)
      .message("setPosYmin", &AnimatorToRagdoll::setPosYmin)
      .message("ScanForTarget", &AnimatorToRagdoll::ScanForTarget);
}

// The strings must match states on the animator's layer 0, where setSitDown plays them. A
// motorcycle without a case gets idle_001 both in a run and outside one.
const char* AnimatorToRagdoll::sitDownState(ePlayerCarType car, bool inRun) {
  switch (car) {
    case ePlayerCarType::MotoDucati: return inRun ? "InGame Ducati 1200" : "Ducati 1200";
    case ePlayerCarType::MotoDucati1199: return inRun ? "InGame Ducati 1199" : "Ducati 1199";
    case ePlayerCarType::MotoChopper: return inRun ? "InGame Chopper" : "Chopper";
    case ePlayerCarType::MotoBrough: return inRun ? "InGame Brough" : "Brough";
    case ePlayerCarType::MotoDucati900: return inRun ? "InGame Ducati 900" : "Ducati 900";
    case ePlayerCarType::MotoLotus: return inRun ? "InGame Lotus" : "Lotus";
    case ePlayerCarType::MotoHarley: return inRun ? "InGame Vespa" : "Vespa";
    default: return "idle_001";
  }
}

// Collects the bodies and colliders once, so parts added later are not switched by the two
// SetChild methods. start() already needs both lists.
void AnimatorToRagdoll::awake() {
  std::vector<Rigidbody*> bodies;
  gameObject().getComponentsInChildren<Rigidbody>(bodies, true);
  childRigidBodies.assign(bodies.begin(), bodies.end());
  std::vector<Collider*> colliders;
  gameObject().getComponentsInChildren<Collider>(colliders, true);
  childColliders.assign(colliders.begin(), colliders.end());
  if (!_animador) _animador = gameObject().getComponent<RiderAnimator>();
}

void AnimatorToRagdoll::start() {
  SetChildRigidBodiesKinimatic(true);
  // A seated rider touches nothing; the crash switches the colliders on.
  SetChildCollider(false);
  if (RiderAnimator* a = _animador.get()) a->setEnabled(true);
  Transform* hip = transform().findInTree("hip");
  _hip = hip ? &hip->gameObject() : nullptr;
  // targetPoint is another handle to the _POV object, so update moves _POV itself.
  targetPoint = _POV;
  // searchTag and DistanciaPOV are overwritten here, so values loaded through describe do not last
  // past start. In a run the non-zero distance turns on the ahead-only filter in ScanForTarget.
  bool inRun = engine().find(names::kGame) != nullptr;
  searchTag = inRun ? tags::kIACar : tags::kMainCamera;
  DistanciaPOV = inRun ? 10.f : 0.f;
  scanned_.reserve(128);  // the traffic pool and more
  invokeRepeating("ScanForTarget", 0, scanFrequency);
}

void AnimatorToRagdoll::update() {
  GameObject* t = target.get();
  GameObject* point = targetPoint.get();
  if (!t || !point) return;
  // The step is a share of the remaining gap, so the look slows as it arrives: at 0.02 s and speed
  // 4 it covers 0.08 of the gap per frame.
  float k = engine().time().deltaTime * _velMirada;
  point->transform().setPosition(lerp(point->transform().position(), t->transform().position(), k));
}

void AnimatorToRagdoll::OnAnimatorIK(int) {
  RiderAnimator* a = _animador.get();
  GameObject* point = targetPoint.get();
  if (!a) return;
  if (!target || !point) {
    a->SetLookAtWeight(0);
    return;
  }
  a->SetLookAtPosition(point->transform().position());
  a->SetLookAtWeight(_importancia);
}

void AnimatorToRagdoll::ScanForTarget() {
  float best = std::numeric_limits<float>::max();
  GameObject* found = nullptr;
  Vec3 me = transform().position();
  scanned_.clear();
  engine().findGameObjectsWithTag(searchTag, scanned_);
  for (GameObject* o : scanned_) {
    Vec3 p = o->transform().position();
    if (DistanciaPOV != 0 && p.z <= me.z) continue;  // in a run only what lies ahead
    float d = distance(me, p);
    // With <= the later of two equally near objects wins.
    if (d <= best) {
      best = d;
      found = o;
    }
  }
  // An empty scan stores null, which stops the easing in update and makes OnAnimatorIK set the
  // look weight to 0.
  target = found;
}

void AnimatorToRagdoll::setSitDown(ePlayerCarType car) {
  if (!game_) game_ = engine().find(names::kGame);
  const char* state = sitDownState(car, game_.get() != nullptr);
  _nameAnimation = state;
  // A pose already playing is left alone, so repeated calls do not restart it.
  if (RiderAnimator* a = _animador.get(); a && !a->IsInState(0, state)) a->Play(state, 0);
}

void AnimatorToRagdoll::setAnimationTurn(float _val) {
  if (RiderAnimator* a = _animador.get()) a->SetFloat("Turn", _val);
}

void AnimatorToRagdoll::SetChildRigidBodiesKinimatic(bool isKinematic) {
  if (!isKinematic) {
    Transform* bike = transform().parent();
    // ragdoll_ is still false only at the first release, so repeated calls count one throw. The
    // parent has to be read before setParent(nullptr) cuts the link to the motorcycle.
    if (!ragdoll_ && bike && bike->gameObject().compareTag(tags::kPlayerCar)) ++engine().local<Throws>().player;
    transform().setParent(nullptr);
    ragdoll_ = true;
  }
  // The head follows the same switch as the rest: a physical head on a seated rider would be
  // dragged along by its joint at riding speed and fight the look-at.
  for (auto& h : childRigidBodies)
    if (Rigidbody* rb = h.get()) rb->isKinematic = isKinematic;
}

void AnimatorToRagdoll::SetChildCollider(bool val) {
  for (auto& h : childColliders)
    if (Collider* c = h.get()) c->setEnabled(val);
}

void AnimatorToRagdoll::FuerzaALaEspina(Vec3 velocity) {
  // The animator stops first, so that it does not go on posing bones that physics now moves.
  if (RiderAnimator* a = _animador.get()) a->setEnabled(false);
  // The body leaves the seat at the motorcycle's speed; a kinematic body carried by its parent
  // has no velocity of its own, so without this the rider would drop where the bike was.
  for (auto& h : childRigidBodies)
    if (Rigidbody* rb = h.get(); rb && !rb->isKinematic) rb->setVelocity(velocity);
  GameObject* spine = _Spine.get();
  Rigidbody* rb = spine ? spine->getComponent<Rigidbody>() : nullptr;
  // Without a spine body the rider still keeps the velocity set above; only the extra push and
  // spin are left out.
  if (!rb) return;
  rb->addForce((Vec3::up() + Vec3::forward()) * 1000.f);
  rb->addTorque(Vec3{-1, 0, 0} * 100.f);
}

// True while layer 0 is in the pose state last asked for by setSitDown; it does not measure how
// far that animation has played.
bool AnimatorToRagdoll::IsAnimationFinsh() const {
  RiderAnimator* a = _animador.get();
  return a && a->IsInState(0, _nameAnimation);
}

void AnimatorToRagdoll::playScreamSound() {
  if (_screamSounds.empty()) return;
  auto* src = gameObject().getComponent<AudioSource>();
  if (!src) return;
  // Relies on range leaving out its upper bound: with three sounds the index has to be 0, 1 or 2.
  int i = engine().random().range(0, int(_screamSounds.size()));
  src->playOneShot(_screamSounds[size_t(i)]);
}

SK_REGISTER_COMPONENT(AnimatorToRagdoll)

}  // namespace sk
