// The chase camera on "Main Camera": follows the player's motorcycle with one of two presets,
// pulls back and widens the view under throttle, rolls with the lean, jitters a little, follows
// the thrown rider after a crash, and carries the speed-lines effect.
#pragma once
#include <string>
#include <vector>

#include "core/Links.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class PrefabsList;

class CameraController : public Component, public ChaseCamera {
  SK_COMPONENT(CameraController)
 public:
  // One preset; all values come from the camera template.
  struct Camara {
    float Altura = 0;
    float Inclinacion = 0;
    float DesplazamientoZ = 0;
    bool PlayerPos = false;  // chase view following x; false: fixed view on the road's centre line
    bool _ParentCar = false;
    float _TimeMovZIni = 1;
    float _velocidadMovimientoIni = 3;
    float _TimeMovZFin = 5;
    float _FOVMinVal = 5, _FOVNormalVal = 20, _FOVMaxVal = 45;
    float _velocidadMovimientoY = 0;
    float maxPosY = 0;
    float _velocidadMovimientoYFin = 0;
    float _FTimeMovZIni = 1;
    float _FvelocidadMovimientoIni = -3;
    float _FTimeMovZFin = 5;
  };

  // Designer values.
  std::vector<Camara> Camaras;
  float _tiempoLerp = 0;
  float _TiempoInclinacion = 0;
  float _tiempoLerpChoque = 0;
  float _FvelocidadMovimientoFin = 0;

  // Run state.
  int _camaraActual = 0;  // eCamara
  Handle<GameObject> _playerCar;
  float _posX = 0;
  bool _cameraInCollision = false;
  int _inputAcelerate = 0;
  float maxPosZ = 0;
  float _velocidadMovimientoFin = 0;
  float _TimerPosZ = 0, _TimerPosVuelta = 0, _FTimerPosVuelta = 0;
  bool _TiempoIdaOk = false, _FTiempoIdaOk = false;
  Handle<GameObject> _VelocityEffect;
  Handle<PrefabsList> _PrefabsList;
  bool _inTunnel = false;
  float timercamera = 0;

  static void describe(Fields<CameraController>& f);

  void start() override;
  void update() override;

  void init();
  void setPlayerCar(GameObject* followed);
  // The run manager hands the player's controller over with the motorcycle; the camera keeps
  // it only to answer for it, the judge of the race is the run manager.
  void setPlayerWinner(Component* controller);
  void changeCamera();
  void ParentControl();
  void setCameraInCollision(bool v) { _cameraInCollision = v; }
  bool getCameraInCollision() const { return _cameraInCollision; }
  void setAcelerate(int v) { _inputAcelerate = v; }
  void CamInTunnel(bool v) override { _inTunnel = v; }
  bool getCamInTunnel() const override { return _inTunnel; }
  void DestroyEffect();

  // The preset in use, or null when there is none.
  Camara* current();
  GameObject* velocityEffect() const { return _VelocityEffect.get(); }
  Component* playerWinner() const { return _playerWinner.get(); }

 private:
  void resetView();
  void chaseThrottle(Camara& cam, float dt, float& fov);
  void chaseBrake(Camara& cam, float dt, float& fov);
  void chaseCoast(Camara& cam, float dt, float& fov);
  void followCrash(Camara& cam, float fdt);
  void jitter(float dt);
  float fieldOfView() const;
  void setFieldOfView(float v);
  Handle<Component> _playerWinner;
  // What the crash view followed last frame, and where it was.
  Handle<GameObject> crashFollowed_;
  Vec3 crashLastPos_;
};

// Presets are written in the template as objects with the field names above.
template <>
struct FieldCodec<CameraController::Camara> {
  static std::string read(const json& j, CameraController::Camara& v, LoadContext&, Component&);
};

}  // namespace sk
