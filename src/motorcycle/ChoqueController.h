// Turns a crashed motorcycle into a free tumbling body: the controller stops driving it, the
// body may rotate and falls like a heavy object, and the overtake trigger goes off so nothing
// passing the wreck counts. It switches itself off when the motorcycle is made; the crash
// enables it.
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class CameraController;

class ChoqueController : public Component {
  SK_COMPONENT(ChoqueController)
 public:
  // A wreck weighs like a loaded motorcycle and tips over its low centre.
  static constexpr float cWreckMass = 1500.f;
  static constexpr float cWreckAngularDrag = 0.05f;

  Handle<GameObject> _camara;
  Handle<CameraController> _camaraController;
  Handle<GameObject> _Overtake;
  float TimerParalizar = 0;

  static void describe(Fields<ChoqueController>& f);
  void awake() override;
  void onEnable() override;

  // Freezes all motion and rotation of the motorcycle's body.
  void MotoRigido();
  // Lets the motorcycle's controller drive again.
  void ActivarCarController();

  bool wrecked() const { return wrecked_; }

 private:
  void disableController();
  bool wrecked_ = false;
};

}  // namespace sk
