/*
 * Places and turns the camera each frame according to the current preset in Camaras. update takes
 * one of three paths: followCrash after a collision, a fixed view over the road centre, or a chase
 * view whose pull-back and field of view respond to the throttle through the three chase methods.
 * Those methods share the timers and maxPosZ and also write to the preset, so its maxPosY changes
 * while riding. init restores the view and remakes the effect at a run start or revive, and
 * setPlayerCar must supply an object before update does anything.
 */
#include "motorcycle/CameraController.h"

#include <algorithm>
#include <cmath>

#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "core/Configuration.h"
#include "core/Links.h"
#include "core/PrefabsList.h"

namespace sk {

namespace {

// The shortest way from a to b, degrees, as a camera roll wants it.
float lerpAngle(float a, float b, float t) {
  // fmod keeps the sign, so d lies between -360 and 360 and one correction is enough: from 0 to
  // 350, d becomes -10, and half way gives -5.
  float d = std::fmod(b - a, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d < -180.f) d += 360.f;
  return a + d * clamp01(t);
}

Vec3 moveTowards(Vec3 cur, Vec3 target, float maxDelta) {
  Vec3 d = target - cur;
  float len = d.length();
  // The length test also keeps a zero length out of the division below. Moving from 0 towards 10
  // by 3 gives 3; by 12 it gives 10, not past the target.
  if (len <= maxDelta || len < 1e-6f) return target;
  return cur + d / len * maxDelta;
}

}  // namespace

// Returns an empty string on success and the error text otherwise. Keys missing from the object
// keep the values v already had, and values read before an error stay written.
std::string FieldCodec<CameraController::Camara>::read(const json& j, CameraController::Camara& v,
                                                       LoadContext&, Component&) {
  if (!j.is_object()) return "expects a preset object";
  using C = CameraController::Camara;
  struct Num { const char* name; float C::*m; };
  static const Num nums[] = {
      {"Altura", &C::Altura}, {"Inclinacion", &C::Inclinacion}, {"DesplazamientoZ", &C::DesplazamientoZ},
      {"_TimeMovZIni", &C::_TimeMovZIni}, {"_velocidadMovimientoIni", &C::_velocidadMovimientoIni},
      {"_TimeMovZFin", &C::_TimeMovZFin}, {"_FOVMinVal", &C::_FOVMinVal}, {"_FOVNormalVal", &C::_FOVNormalVal},
      {"_FOVMaxVal", &C::_FOVMaxVal}, {"_velocidadMovimientoY", &C::_velocidadMovimientoY},
      {"maxPosY", &C::maxPosY}, {"_velocidadMovimientoYFin", &C::_velocidadMovimientoYFin},
      {"_FTimeMovZIni", &C::_FTimeMovZIni}, {"_FvelocidadMovimientoIni", &C::_FvelocidadMovimientoIni},
      {"_FTimeMovZFin", &C::_FTimeMovZFin}};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "PlayerPos" || key == "_ParentCar") {
      if (!it->is_boolean()) return "preset field \"" + key + "\" expects true or false";
      (key == "PlayerPos" ? v.PlayerPos : v._ParentCar) = it->get<bool>();
      continue;
    }
    const Num* n = std::find_if(std::begin(nums), std::end(nums), [&](const Num& x) { return key == x.name; });
    if (n == std::end(nums)) return "preset has no field \"" + key + "\"";
    if (!it->is_number()) return "preset field \"" + key + "\" expects a number";
    v.*(n->m) = it->get<float>();
  }
  return {};
}

void CameraController::describe(Fields<CameraController>& f) {
  f.field("Camaras", &CameraController::Camaras)
      .field("_tiempoLerp", &CameraController::_tiempoLerp)
      .field("_TiempoInclinacion", &CameraController::_TiempoInclinacion)
      .field("_tiempoLerpChoque", &CameraController::_tiempoLerpChoque)
      .field("_FvelocidadMovimientoFin", &CameraController::_FvelocidadMovimientoFin)
      .message("init", &CameraController::init)
      .message("setPlayerCar", &CameraController::setPlayerCar)
      .message("setPlayerWinner", &CameraController::setPlayerWinner)
      .message("changeCamera", &CameraController::changeCamera)
      .message("ParentControl", &CameraController::ParentControl)
      .message("setCameraInCollision", &CameraController::setCameraInCollision)
      .message("setAcelerate", &CameraController::setAcelerate)
      .message("CamInTunnel", &CameraController::CamInTunnel)
      .message("getCamInTunnel", &CameraController::getCamInTunnel)
      .message("DestroyEffect", &CameraController::DestroyEffect);
}

// The pointer leads into Camaras itself, so changes made through it persist in the preset, and it
// must not be kept across a resize of that vector. Null means there are no presets.
CameraController::Camara* CameraController::current() {
  if (Camaras.empty()) return nullptr;
  // A stored choice from another build may name a preset this camera lacks.
  if (_camaraActual < 0 || _camaraActual >= int(Camaras.size())) _camaraActual = 0;
  return &Camaras[size_t(_camaraActual)];
}

float CameraController::fieldOfView() const {
  auto* cam = gameObject().getComponent<Camera>();
  return cam ? cam->fieldOfView : 60.f;
}

void CameraController::setFieldOfView(float v) {
  if (auto* cam = gameObject().getComponent<Camera>()) cam->fieldOfView = v;
}

void CameraController::resetView() {
  _cameraInCollision = false;
  _camaraActual = int(Configuration::Instance().getCamara());
  current();  // bounds the stored choice
  // A road 10 wide puts _posX at 5; with no run it keeps its former value.
  if (RunLink* run = findRun(engine())) _posX = run->lanes().roadWidth * 0.5f;
  if (Camara* cam = current()) transform().setRotation(Quat::euler(cam->Inclinacion, 0, 0));
}

void CameraController::start() {
  resetView();
  init();
}

void CameraController::init() {
  if (GameObject* p = engine().findWithTag(tags::kPrefabsList)) _PrefabsList = p->getComponent<PrefabsList>();
  resetView();
  // A new run starts on a freshly built road, outside any tunnel: a flag left from the last run
  // would turn the next tunnel entry into an exit. A revive stays where the rider fell, so it
  // keeps the flag.
  RunLink* run = findRun(engine());
  if (!run || run->getGameState() != eGameState::revive) _inTunnel = false;
  // Every run start and revive comes here: the old effect goes before a new one is made, or
  // they pile up in the scene.
  if (GameObject* old = _VelocityEffect.get()) engine().destroy(old);
  _VelocityEffect.reset();
  if (PrefabsList* list = _PrefabsList.get()) {
    TemplateRef t = list->getVelocityEffect();
    if (!t.empty()) _VelocityEffect = engine().instantiate(t, transform().position(), Quat{});
  }
}

// An object tagged kConductor is approached by at most dt * _tiempoLerp per call, so the view
// glides there over several calls; for other objects the camera jumps at once. Null clears the
// link, and update then returns early.
void CameraController::setPlayerCar(GameObject* followed) {
  _playerCar = followed;
  if (!followed) return;
  Vec3 p = followed->transform().position();
  if (followed->compareTag(tags::kConductor)) {
    float dt = engine().time().deltaTime;
    transform().setPosition(moveTowards(transform().position(), {p.x, p.y + 10, p.z - 10}, dt * _tiempoLerp));
  } else {
    transform().setPosition({p.x, p.y + 3, p.z - 10});
  }
}

void CameraController::setPlayerWinner(Component* controller) { _playerWinner = controller; }

void CameraController::changeCamera() {
  if (Camaras.empty()) return;
  // Wraps round: with three presets, 2 is followed by 0. The choice is stored so that resetView
  // can restore it.
  _camaraActual = (_camaraActual + 1) % int(Camaras.size());
  Configuration::Instance().setCamara(eCamara(_camaraActual));
  ParentControl();
}

void CameraController::ParentControl() {
  Camara* cam = current();
  if (!cam) return;
  if (cam->_ParentCar) {
    if (GameObject* car = engine().findWithTag(tags::kPlayerCar)) {
      transform().setParent(&car->transform());
      // One direct update places the camera for this preset before following is switched off; from
      // then on the parent carries it.
      update();
      setEnabled(false);
    }
  } else {
    transform().setParent(nullptr);
    // Riding along fixed to the motorcycle switched the follow off; a free preset needs it back.
    setEnabled(true);
  }
}

void CameraController::DestroyEffect() {
  if (GameObject* fx = _VelocityEffect.get()) engine().destroy(fx);
  _VelocityEffect.reset();
}

void CameraController::chaseThrottle(Camara& cam, float dt, float& fov) {
  if (GameObject* fx = _VelocityEffect.get()) fx->transform().setPosition(transform().position() + Vec3{0, 0, 10});
  if ((cam._FOVMinVal <= fov && fov < cam._FOVNormalVal) || _FTiempoIdaOk) {
    maxPosZ += dt * _FvelocidadMovimientoFin * cam._velocidadMovimientoIni;
    _TimerPosZ = cam._FvelocidadMovimientoIni != 0 ? std::fabs(maxPosZ / cam._FvelocidadMovimientoIni) : 0;
    fov = std::clamp(fov - (cam._FOVNormalVal - cam._FOVMinVal) / cam._FTimeMovZFin * cam._velocidadMovimientoIni * dt,
                     cam._FOVMinVal, cam._FOVNormalVal);
    _FTimerPosVuelta += dt * cam._FvelocidadMovimientoIni;
    if (_FTimerPosVuelta > cam._FTimeMovZFin) _FTiempoIdaOk = false;
  } else if (_TimerPosZ <= cam._TimeMovZIni) {
    // The ramp lasts _TimeMovZIni seconds. With 2 s and a speed of 3, maxPosZ grows from 0 to
    // about 6 while the field of view climbs from normal to maximum.
    _TimerPosZ += dt;
    _TimerPosVuelta -= dt;
    maxPosZ += dt * cam._velocidadMovimientoIni;
    fov = std::clamp(fov + (cam._FOVMaxVal - cam._FOVNormalVal) / cam._TimeMovZIni * dt, cam._FOVNormalVal,
                     cam._FOVMaxVal);
    // The return speed comes from the distance gained so far: 6 units with _TimeMovZFin at 3 s
    // give 2 units per second. _TimeMovZFin must not be 0.
    _velocidadMovimientoFin = maxPosZ / cam._TimeMovZFin;
    cam.maxPosY += dt * cam._velocidadMovimientoY;
    cam._velocidadMovimientoYFin = cam.maxPosY / cam._TimeMovZFin;
  } else {
    // Marks a completed ramp, so braking or coasting runs the return until _TimerPosVuelta passes
    // _TimeMovZFin, whatever the range tests say.
    _TiempoIdaOk = true;
  }
}

void CameraController::chaseBrake(Camara& cam, float dt, float& fov) {
  _FTimerPosVuelta = 0;
  if ((0 < maxPosZ && maxPosZ < cam._TimeMovZIni * cam._velocidadMovimientoIni) || _TiempoIdaOk) {
    // _FvelocidadMovimientoIni acts as a multiplier here: at 2 the pull-back shrinks twice as fast
    // as in chaseCoast.
    maxPosZ -= dt * _velocidadMovimientoFin * cam._FvelocidadMovimientoIni;
    cam.maxPosY -= dt * cam._velocidadMovimientoYFin * cam._FvelocidadMovimientoIni;
    // Turns the remaining distance back into ramp time, so throttle applied again resumes from
    // there: 3 units at speed 3 put the timer at 1 s.
    _TimerPosZ = cam._velocidadMovimientoIni != 0 ? std::fabs(maxPosZ / cam._velocidadMovimientoIni) : 0;
    fov = std::clamp(fov - (cam._FOVMaxVal - cam._FOVNormalVal) / cam._TimeMovZFin * cam._FvelocidadMovimientoIni * dt,
                     cam._FOVNormalVal, cam._FOVMaxVal);
    _TimerPosVuelta += dt * cam._FvelocidadMovimientoIni;
    if (_TimerPosVuelta > cam._TimeMovZFin) _TiempoIdaOk = false;
  }
}

void CameraController::chaseCoast(Camara& cam, float dt, float& fov) {
  if ((cam._FOVNormalVal < fov && fov <= cam._FOVMaxVal) || _TiempoIdaOk) {
    maxPosZ -= dt * _velocidadMovimientoFin;
    cam.maxPosY -= dt * cam._velocidadMovimientoYFin;
    _TimerPosZ = cam._velocidadMovimientoIni != 0 ? std::fabs(maxPosZ / cam._velocidadMovimientoIni) : 0;
    fov = std::clamp(fov - (cam._FOVMaxVal - cam._FOVNormalVal) / cam._TimeMovZFin * dt, cam._FOVNormalVal,
                     cam._FOVMaxVal);
    _TimerPosVuelta += dt;
    if (_TimerPosVuelta > cam._TimeMovZFin) _TiempoIdaOk = false;
  }
  // The clamp above leaves fov at normal or higher, so after that block this one can run only
  // through its flag. Here the view widens from below up to normal.
  if ((cam._FOVMinVal <= fov && fov < cam._FOVNormalVal) || _FTiempoIdaOk) {
    maxPosZ -= dt * _FvelocidadMovimientoFin;
    _TimerPosZ = cam._FvelocidadMovimientoIni != 0 ? std::fabs(maxPosZ / cam._FvelocidadMovimientoIni) : 0;
    fov = std::clamp(fov + (cam._FOVNormalVal - cam._FOVMinVal) / cam._FTimeMovZFin * dt, cam._FOVMinVal,
                     cam._FOVNormalVal);
    _FTimerPosVuelta += dt;
    if (_FTimerPosVuelta > cam._FTimeMovZFin) _FTiempoIdaOk = false;
  }
}

void CameraController::followCrash(Camara& cam, float fdt) {
  GameObject* followed = _playerCar.get();
  if (!followed) return;
  Vec3 p = followed->transform().position();
  Vec3 here = transform().position();
  // The designer's approach speed, plus however far the rider slid since the last frame: a
  // rider thrown at speed never leaves the camera behind.
  float moved = crashFollowed_.get() == followed ? (p - crashLastPos_).length() : 0.f;
  crashFollowed_ = followed;
  crashLastPos_ = p;
  // With 0.02 s, a speed of 10 and a slide of 0.5 since the last frame, the step is 0.7. A newly
  // followed object has no last position, so its slide counts as 0.
  float step = fdt * _tiempoLerpChoque + moved;
  if (cam.PlayerPos) {
    DestroyEffect();
    Vec3 target{p.x, p.y + 5, p.z - 10};
    if (_inTunnel) {
      // The height follows only while p.y is below -0.6; otherwise the current height is held.
      // With x outside 0 to 10 the next line leaves the camera where it is.
      if (!(p.y + 5 < 4.4f)) target.y = here.y;  // stay under the tunnel roof
      if (here.x > 10 || here.x < 0) return;
    }
    transform().setPosition(moveTowards(here, target, step));
  } else {
    // Height and z start from the preset each frame and only x carries over, so in those two axes
    // the approach does not add up between frames.
    Vec3 from{here.x, cam.Altura, p.z - cam.DesplazamientoZ};
    transform().setPosition(moveTowards(from, {p.x, p.y + 10, p.z - 10}, step));
  }
}

// Shakes the camera by one fixed step per frame, chosen by elapsed time: +x, +y, -x, -y, then a
// restart. Long frames skip phases: at 0.018 s the timer reads 0.018, 0.036 and 0.054, giving +y,
// -y and the reset.
void CameraController::jitter(float dt) {
  timercamera += dt;
  float a = _inputAcelerate == 1 ? 0.01f : 0.005f;
  if (timercamera <= 0.01f) transform().translate({a, 0, 0});
  else if (timercamera <= 0.02f) transform().translate({0, a, 0});
  else if (timercamera <= 0.03f) transform().translate({-a, 0, 0});
  else if (timercamera <= 0.04f) transform().translate({0, -a, 0});
  else if (timercamera >= 0.05f) timercamera = 0;
}

void CameraController::update() {
  Camara* camPtr = current();
  GameObject* followed = _playerCar.get();
  if (!camPtr || !followed) return;
  Camara& cam = *camPtr;
  const float dt = engine().time().deltaTime;
  const float fdt = engine().time().fixedDeltaTime;
  Vec3 p = followed->transform().position();

  if (_cameraInCollision) {
    followCrash(cam, fdt);
    return;
  }

  // Setting the rotation afresh each frame keeps the roll added below from piling up.
  transform().setRotation(Quat::euler(cam.Inclinacion, 0, 0));
  float z0 = p.z - cam.DesplazamientoZ;
  float roll = 0;
  if (!cam.PlayerPos) {
    transform().setPosition({_posX, cam.Altura, z0});
  } else {
    float fov = fieldOfView();
    if (_inputAcelerate == 1) chaseThrottle(cam, dt, fov);
    else if (_inputAcelerate == -1) chaseBrake(cam, dt, fov);
    else if (_inputAcelerate == 0) chaseCoast(cam, dt, fov);
    setFieldOfView(fov);
    Vec3 here = transform().position();
    // Only x is eased from the last frame. Height and z restart from the preset, so the fraction
    // scales their offsets: with 0.02 * 5 = 0.1 and maxPosZ at 6, the camera sits 0.6 further
    // back.
    transform().setPosition(lerp(Vec3{here.x, cam.Altura, z0}, Vec3{p.x, cam.Altura - cam.maxPosY, z0 - maxPosZ},
                                 fdt * _tiempoLerp));
    // Takes a share of the lean: with 0.02 * 10 = 0.2 and an angle of 340, read as -20, the roll
    // is -4.
    roll = lerpAngle(0, followed->transform().eulerAngles().z, fdt * _TiempoInclinacion);
  }
  transform().rotate({0, 0, roll});
  jitter(dt);
}

SK_REGISTER_COMPONENT(CameraController)

}  // namespace sk
