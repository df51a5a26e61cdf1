/*
 * Moves the showroom camera by easing two animator parameters toward a target, and rebuilds the
 * motorcycle and rider on the stand. setIrHacia stores a move and update carries it out on the
 * frames that follow; update leaves the request standing, so the last move goes on being applied
 * until another replaces it. moveTarget turns a move and a slot into blend coordinates, and for a
 * driver move the slot also decides the selected rider. start has to find the camera's animator
 * first, since update does nothing without it.
 */
#include "frontend/ScenesController.h"

#include <cmath>

#include "core/Configuration.h"
#include "core/Names.h"
#include "core/PrefabsList.h"
#include "market/Store.h"
#include "motorcycle/AnimatorToRagdoll.h"
#include "motorcycle/DragMouseOrbit.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/AudioListener.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"

namespace sk {

SK_REGISTER_COMPONENT(ScenesController)

void ScenesController::describe(Fields<ScenesController>& f) {
  f.field("_SpotLight", &ScenesController::_SpotLight)
      .field("_DriversMostrador", &ScenesController::_DriversMostrador)
      .message("InstanciarMotoSeleccionada", &ScenesController::InstanciarMotoSeleccionada)
      .message("DragActivate", &ScenesController::DragActivate)
      .message("MoverCamera", &ScenesController::MoverCamera);
}

int ScenesController::hiddenDisplaySlot(ePlayerConductorType rider) {
  switch (rider) {
    case ePlayerConductorType::BikerMale: return 2;
    case ePlayerConductorType::SexyGirl: return 1;
    case ePlayerConductorType::Grimbald: return 0;
    case ePlayerConductorType::GhostPumpkin: return 3;
  }
  // No index in showDisplayRiders equals -1, so the whole row stays visible.
  return -1;
}

bool ScenesController::moveTarget(const std::string& move, int slot, Vec2& target, int& rider) {
  target = {0, 0};
  if (move == kMoveToMotorcycle) {
    if (slot < 0 || slot > 7) return false;
    target = {-2, float(3 - slot)};  // slots 0..7 lie at Y 3 down to -4
    return true;
  }
  if (move == kMoveToDriver) {
    struct Slot {
      int slot;
      Vec2 at;
      int rider;
    };
    // Driver slots are negative, and their order is not that of the Y values: slot -3 gives target
    // (2, 1) and rider 0, which update casts to ePlayerConductorType.
    static constexpr Slot kSlots[] = {{-4, {2, 4}, 3}, {-3, {2, 1}, 0}, {-2, {2, 2}, 1}, {-1, {2, 3}, 2}};
    for (const Slot& s : kSlots)
      if (s.slot == slot) {
        target = s.at;
        rider = s.rider;
        return true;
      }
    return false;
  }
  // The initial view ignores the slot and keeps the zero target. A move name that is not known
  // returns false with the same target.
  return move == kMoveToInitial;
}

void ScenesController::start() {
  Engine& e = engine();
  if (GameObject* cam = e.find(names::kShowroomCamera)) {
    _CamAnimator = cam->getComponent<Animator>();
    if (Animator* a = _CamAnimator.get()) {
      a->setEnabled(true);
      a->play(kCameraState);
    }
  }
  _State = eWorkShopState::Initial;
  Configuration& cfg = Configuration::Instance();
  // Both selections are copied before the placement below, which looks up the ticket and the
  // template by _selectedCarType.
  _selectedCarType = cfg.getPlayerCarType();
  _selectedDriverType = cfg.getPlayerConductorType();
  InstanciarMotoSeleccionada();
  showDisplayRiders(hiddenDisplaySlot(cfg.getPlayerConductorType()));
}

void ScenesController::showDisplayRiders(int hiddenSlot) {
  for (size_t i = 0; i < _DriversMostrador.size(); ++i)
    if (GameObject* r = _DriversMostrador[i].get()) r->setActive(int(i) != hiddenSlot);
}

void ScenesController::spot(Vec3 euler) {
  if (Light* l = _SpotLight.get()) l->transform().setLocalEulerAngles(euler);
}

// The glide closes in on zero without landing exactly on it, hence the tolerance: X 0.015 with Y
// -0.01 allows dragging, X 0.03 does not. Without an animator there is no glide to wait for.
bool ScenesController::DragActivate() const {
  Animator* a = _CamAnimator.get();
  if (!a) return true;
  return std::fabs(a->getFloat("X")) < 0.02f && std::fabs(a->getFloat("Y")) < 0.02f;
}

// A call in the middle of a glide replaces the earlier move, and the camera goes on from wherever
// the parameters stand.
void ScenesController::setIrHacia(const std::string& val, int pos, float vel, bool skipAnim) {
  _IrHacia = val;
  camPosition = pos;
  _VelIrHacia = vel;
  _SkipAnim = skipAnim;
  _Animar = true;
}

void ScenesController::update() {
  if (!_Animar) return;
  Animator* a = _CamAnimator.get();
  if (!a) return;
  Vec2 target;
  int rider = -1;
  bool known = moveTarget(_IrHacia, camPosition, target, rider);
  // The share of the remaining distance covered this frame: at speed 3 and a frame of 0.02 s, k is
  // 0.06, so X going from 0 to -2 first reaches -0.12, then slows as it nears the target.
  float k = engine().time().deltaTime * _VelIrHacia;
  auto drive = [&](Vec2 to, bool atOnce) {
    a->setFloat("X", atOnce ? to.x : lerpf(a->getFloat("X"), to.x, k));
    a->setFloat("Y", atOnce ? to.y : lerpf(a->getFloat("Y"), to.y, k));
  };
  if (_IrHacia == kMoveToMotorcycle) {
    // A slot the move does not have leaves the target at zero, and the camera jumps there at once
    // instead of gliding.
    drive(target, _SkipAnim || !known);
    _AceptarNuevoToque = true;
    // The state names the destination from the first frame of the glide, not the arrival.
    // DragActivate tells when the camera has come to rest at the initial view.
    _State = eWorkShopState::Motorcycle;
    spot({6.7f, 8.9f, -8.922f});
  } else if (_IrHacia == kMoveToDriver) {
    // Passing -1 brings back the rider that the initial view hides.
    showDisplayRiders(-1);
    // For a slot not in the table rider is still -1, so the earlier selection is kept.
    if (known) _selectedDriverType = ePlayerConductorType(rider);
    drive(target, _SkipAnim || !known);
    _State = eWorkShopState::Driver;
    spot({2, 2, 325});
  } else if (_IrHacia == kMoveToInitial) {
    drive({0, 0}, _SkipAnim);
    // Signed: a parameter far below zero counts as below too.
    if (a->getFloat("X") < 0.5f && a->getFloat("Y") < 0.5f)
      showDisplayRiders(hiddenDisplaySlot(Configuration::Instance().getPlayerConductorType()));
    _State = eWorkShopState::Initial;
    spot({0.9f, 0, 325});
  }
}

// The checks for ownership and template come before anything is destroyed, so when one fails the
// earlier models and the saved choice stay as they were.
void ScenesController::InstanciarMotoSeleccionada() {
  Engine& e = engine();
  Market::Store* store = Market::Store::Instance();
  auto ticket = store ? store->FindCarTicket(int(_selectedCarType)) : nullptr;
  // A motorcycle the player does not own is never put on the stand.
  if (!ticket || ticket->Quantity() <= 0) return;
  PrefabsList* list = PrefabsList::Instance();
  if (!list)
    if (GameObject* p = e.findWithTag(tags::kPrefabsList)) list = p->getComponent<PrefabsList>();
  TemplateRef bikeT = list ? list->getPlayerCar(_selectedCarType) : TemplateRef();
  if (bikeT.empty()) {
    log::warning("ScenesController: no motorcycle template for type " + std::to_string(int(_selectedCarType)));
    return;
  }
  // 1.-2.
  if (GameObject* old = _MotoSelected.get()) e.destroy(old);
  GameObject* bike = e.instantiate(bikeT, kStand, Quat::euler(0, kMotorcycleYaw, 0));
  if (!bike) return;
  _MotoSelected = bike;
  if (auto* l = bike->getComponent<AudioListener>()) e.destroy(l);
  // Kinematic, so gravity and collisions do not move the model off the stand.
  if (auto* body = bike->getComponent<Rigidbody>()) body->isKinematic = true;
  // 3.
  Configuration& cfg = Configuration::Instance();
  cfg.setPlayerCarType(_selectedCarType);
  // 4. The point the orbit camera turns round.
  GameObject* pivot = e.createObject("OrbitTarget");
  pivot->transform().setPosition(kOrbitPoint);
  pivot->transform().setParent(&bike->transform());
  if (auto* orbit = gameObject().getComponent<DragMouseOrbit>()) orbit->setTarget(pivot);
  // 5. The rider on it.
  if (GameObject* old = _DriverSelected.get()) e.destroy(old);
  _DriverSelected.reset();
  // The rider comes from the saved configuration, not from _selectedDriverType, so looking along
  // the row does not change who sits here. list is not null at this point: without it the
  // motorcycle's template would have been empty and ended the method.
  TemplateRef riderT = list->getPlayerConductor(cfg.getPlayerConductorType());
  // The old rider is already gone, so without a template the motorcycle stands alone.
  if (riderT.empty()) return;
  GameObject* rider = e.instantiate(riderT, kStand, Quat::euler(0, kRiderYaw, 0));
  if (!rider) return;
  _DriverSelected = rider;
  if (auto* seat = rider->getComponent<AnimatorToRagdoll>()) seat->setSitDown(_selectedCarType);
  else rider->sendMessage(messages::kSetSitDown, int(_selectedCarType));
  if (auto* l = rider->getComponent<AudioListener>()) e.destroy(l);
  rider->transform().setParent(&bike->transform());
}

}  // namespace sk
