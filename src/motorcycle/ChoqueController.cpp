#include "motorcycle/ChoqueController.h"

#include "core/Names.h"
#include "motorcycle/CameraController.h"
#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

void ChoqueController::describe(Fields<ChoqueController>& f) {
  f.field("_Overtake", &ChoqueController::_Overtake)
      .field("TimerParalizar", &ChoqueController::TimerParalizar)
      .message("MotoRigido", &ChoqueController::MotoRigido)
      .message("ActivarCarController", &ChoqueController::ActivarCarController);
}

void ChoqueController::disableController() {
  if (auto* car = gameObject().getComponent<CarController>()) car->setEnabled(false);
}

void ChoqueController::awake() {
  // Content cannot ship a component switched off: on a fresh motorcycle the wreck waits
  // disabled until the crash switches it on. Added after the rider has left, it wrecks at once.
  auto* car = gameObject().getComponent<CarController>();
  if (!wrecked_ && car && !car->ChocoLaMoto) setEnabled(false);
}

void ChoqueController::onEnable() {
  // The set-up runs once, when the crash first switches the component on.
  if (wrecked_) return;
  wrecked_ = true;
  disableController();
  if (GameObject* cam = engine().find(names::kMainCamera)) {
    _camara = cam;
    _camaraController = cam->getComponent<CameraController>();
  }
  if (auto* rb = gameObject().getComponent<Rigidbody>()) {
    rb->freezeRotation = {};
    rb->drag = 0;
    rb->angularDrag = cWreckAngularDrag;
    rb->mass = cWreckMass;
    rb->centerOfMass = {0, 0.5f, 0};
    rb->useGravity = true;
  }
  disableController();
  if (GameObject* o = _Overtake.get()) o->setActive(false);
}

void ChoqueController::MotoRigido() {
  if (auto* rb = gameObject().getComponent<Rigidbody>()) {
    rb->freezePosition = {1, 1, 1};
    rb->freezeRotation = {1, 1, 1};
  }
}

void ChoqueController::ActivarCarController() {
  if (auto* car = gameObject().getComponent<CarController>()) car->setEnabled(true);
}

SK_REGISTER_COMPONENT(ChoqueController)

}  // namespace sk
