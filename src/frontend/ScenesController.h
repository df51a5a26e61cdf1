// The showroom's camera director: glides the camera (the blend parameters "X" and "Y" of the
// animator on the object "Camera") between the initial view, a motorcycle of the row and a
// rider, turns the spot light with it, and places the chosen motorcycle with its rider on the
// stand. The garage screens choose the moves; the initial view is where the model may be dragged
// round.
#pragma once
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class Animator;
class Light;

class ScenesController : public Component {
  SK_COMPONENT(ScenesController)
 public:
  static constexpr const char* kMoveToMotorcycle = "IrAMotorcycle";
  static constexpr const char* kMoveToDriver = "IrADriver";
  static constexpr const char* kMoveToInitial = "ToInitial";
  static constexpr const char* kCameraState = "CameraPosition";
  // Where the chosen motorcycle and its rider stand, and the point the orbit camera turns round.
  static constexpr Vec3 kStand{-0.192f, 0.03180005f, -3.18f};
  static constexpr float kMotorcycleYaw = 235;
  static constexpr float kRiderYaw = 55;
  static constexpr Vec3 kOrbitPoint{-0.2f, 0.7f, -3.2f};

  bool _Animar = false;
  Handle<Animator> _CamAnimator;
  bool _AceptarNuevoToque = true;
  Handle<Light> _SpotLight;
  std::string _IrHacia;
  int camPosition = 0;
  float _VelIrHacia = 1;
  eWorkShopState _State = eWorkShopState::Initial;
  ePlayerCarType _selectedCarType = ePlayerCarType::MotoDucati900;
  ePlayerConductorType _selectedDriverType = ePlayerConductorType::BikerMale;
  Handle<GameObject> _MotoSelected;
  Handle<GameObject> _DriverSelected;
  std::vector<Handle<GameObject>> _DriversMostrador;  // the four display riders
  bool _SkipAnim = false;

  static void describe(Fields<ScenesController>& f);
  void start() override;
  void update() override;

  void setIrHacia(const std::string& val, int pos, float vel, bool skipAnim);
  eWorkShopState getState() const { return _State; }
  GameObject* getMotoSelected() const { return _MotoSelected.get(); }
  ePlayerConductorType getDriverSelected() const { return _selectedDriverType; }
  bool MoverCamera() const { return _AceptarNuevoToque; }
  bool DragActivate() const;
  void InstanciarMotoSeleccionada();
  ePlayerCarType SelectedCarType() const { return _selectedCarType; }
  void setSelectedCarType(ePlayerCarType t) { _selectedCarType = t; }
  ePlayerConductorType SelectedDriverType() const { return _selectedDriverType; }
  void setSelectedDriverType(ePlayerConductorType t) { _selectedDriverType = t; }

  // The display slot a configured rider leaves empty (by sitting on the motorcycle).
  static int hiddenDisplaySlot(ePlayerConductorType rider);
  // The blend targets of a move for a slot; false when the slot is none of the move's (both 0).
  static bool moveTarget(const std::string& move, int slot, Vec2& target, int& rider);

 private:
  void showDisplayRiders(int hiddenSlot);
  void spot(Vec3 euler);
};

}  // namespace sk
