/*
 * Runs one pass a frame: clear the control flags, gather them again from touches and desktop
 * controls, fold them into two axes and pass those to the motorcycle's inputer. The flags are the
 * shared state: press, hold and readControls only set them, so several sources can add up, and
 * only update clears them all. Input is read only while the run is in play; otherwise the axes are
 * zero, and they are still handed over.
 */
#include "run/HUD.h"

#include <algorithm>
#include <cmath>

#include "core/Names.h"
#include "ui/GuiRaycast.h"
#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "core/Configuration.h"
#include "core/Enums.h"
#include "run/Game.h"

namespace sk {

void HUD::describe(Fields<HUD>& f) {
  f.field("Layer", &HUD::Layer)
      .field("Input1", &HUD::Input1)
      .field("Input2", &HUD::Input2)
      .field("Input3", &HUD::Input3)
      .field("_CrashGlass", &HUD::_CrashGlass)
      .field("_HandCamera", &HUD::_HandCamera)
      .message("init", &HUD::init)
      .message("setCrashGlass", &HUD::setCrashGlass);
}

float HUD::tiltAxis(float accelerationX) {
  float x = 0;
  if (std::fabs(accelerationX) > kTiltDeadZone) x = accelerationX * kTiltGain;
  return std::clamp(x, -1.f, 1.f);
}

// Keeps the handle once found and searches the scene again while it is empty. It can return null,
// so callers check.
Game* HUD::game() {
  if (!_game)
    if (GameObject* g = engine().find(names::kGame)) _game = g->getComponent<Game>();
  return _game.get();
}

void HUD::awake() {
  ejeX = ejeY = 0;
  TouchAccelerate = TouchTurnLeft = TouchTurnRight = TouchBrake = TouchHorn = TouchNitro = false;
  Camera* last = nullptr;
  // With several cameras of this name the last one listed wins.
  for (Camera* c : Camera::allCameras(engine()))
    if (c->gameObject().name == gui::kGuiCameraName) last = c;
  _guiCamera = last;
  game();
  car.reset();
  if (last) transform().setPosition(last->transform().position() + Vec3{0, 0, 2});
  init();
  if (!Configuration::Instance().getCameraHandShowed())
    if (GameObject* hand = _HandCamera.get()) hand->setActive(false);
  // When the ads object reports a banner, the top buttons move down one unit. They are looked up
  // below this object first, then in the whole scene.
  if (GameObject* ads = engine().find(names::kVdAds))
    if (MsgResult banner = ads->sendMessage("IsBannerShowing"); banner && msg::toBool(*banner)) {
      Transform* top = transform().find("BotonesSuperiores");
      if (!top)
        if (GameObject* o = engine().find("BotonesSuperiores")) top = &o->transform();
      if (top) top->setPosition(top->position() - Vec3{0, 1, 0});
    }
}

// Hides every overlay before showing one, so it can run again by message after the scheme changes.
// The two modes are stored here and nowhere else, so a new scheme has no effect on steering or
// throttle until this runs. A pairing not listed below shows no overlay but still sets the modes.
void HUD::init() {
  for (auto* h : {&Input1, &Input2, &Input3, &_CrashGlass})
    if (GameObject* o = h->get()) o->setActive(false);
  sInputMode mode = Configuration::Instance().getInputMode();
  steerMode_ = int(mode.turnMode);
  accelerateMode_ = int(mode.accelerateMode);
  Handle<GameObject>* shown = nullptr;
  if (mode.turnMode == eInputMode::turnTouchButton && mode.accelerateMode == eInputMode::accelerateTouchButton)
    shown = &Input2;
  else if (mode.turnMode == eInputMode::turnTouchArea && mode.accelerateMode == eInputMode::accelerateAutomatic)
    shown = &Input3;
  else if (mode.turnMode == eInputMode::turnAccelerometer && mode.accelerateMode == eInputMode::accelerateTouchArea)
    shown = &Input1;
  if (shown)
    if (GameObject* o = shown->get()) o->setActive(true);
}

// Alpha goes back to 1 on each call, so a second crash during a fade starts from full strength
// again.
void HUD::setCrashGlass(bool val) {
  GameObject* glass = _CrashGlass.get();
  if (!glass) return;
  glass->setActive(val);
  if (auto* s = glass->getComponentInChildren<SpriteRenderer>(true)) s->color.a = 1;
}

void HUD::pause() {
  if (Game* g = game()) g->setGameState(eGameState::pause);
}

void HUD::changeCamera() {
  Configuration::Instance().setCameraHandShowed();
  if (GameObject* cam = engine().find(names::kMainCamera)) cam->sendMessage("changeCamera");
}

// Handles the frame in which a touch begins, for actions that must happen once per tap. Held
// controls are left to hold.
void HUD::press(Vec2 screen) {
  gui::Hit hit = gui::raycast(engine(), screen, kPressRay, Layer);
  if (!hit) return;
  const std::string& name = hit.object->name;
  log::info("Press: " + name);
  if (name == "btn_horn") TouchHorn = true;
  else if (name == "btn_camara") changeCamera();
  else if (name == "btn_pause") pause();
  else if (name == "btn_Snow" || name == "btn_Rain" || name == "btn_Sand") {
    // Dropping the four characters of "btn_" leaves the message name: "btn_Snow" sends "setSnow".
    if (GameObject* w = engine().find(names::kWeather)) w->sendMessage("set" + name.substr(4));
  }
}

// Runs for each touch that is not in its first frame, and must do so every frame because update
// clears the flags. Each touch is cast separately, so one finger can steer while another
// accelerates. Nitro also sets the throttle.
void HUD::hold(Vec2 screen) {
  gui::Hit hit = gui::raycast(engine(), screen, kHoldRay, Layer);
  if (!hit) return;
  const std::string& name = hit.object->name;
  if (name == "btn_accelerate" || name == "area_accelerate") TouchAccelerate = true;
  else if (name == "btn_brake" || name == "area_brake") TouchBrake = true;
  else if (name == "btn_left" || name == "area_turn_left") TouchTurnLeft = true;
  else if (name == "btn_right" || name == "area_turn_right") TouchTurnRight = true;
  else if (name == "btn_nitro") TouchNitro = TouchAccelerate = true;
}

// The desktop's keys and pads stand for the same controls as the touches.
void HUD::readControls() {
  const Input& in = engine().input();
  if (in.control(Control::Accelerate)) TouchAccelerate = true;
  if (in.control(Control::Brake)) TouchBrake = true;
  if (in.control(Control::Nitro)) TouchNitro = TouchAccelerate = true;
  if (in.controlPressed(Control::Horn)) TouchHorn = true;
  // Kept apart from the turn flags so that leerAcelerometro can tell a steering key from the tilt.
  // Right wins when both keys are down.
  keySteer_ = 0;
  if (in.control(Control::Right)) {
    TouchTurnRight = true;
    keySteer_ = 1;
  } else if (in.control(Control::Left)) {
    TouchTurnLeft = true;
    keySteer_ = -1;
  }
  if (in.controlPressed(Control::Camera)) changeCamera();
  if (in.controlPressed(Control::Pause)) pause();
}

void HUD::leerTouch() {
  Input& in = engine().input();
  Game* g = game();
  // While the tutorial is showing, back does not pause.
  if ((in.backPressed() || in.controlPressed(Control::Back)) && !(g && g->GetShowingTutorial())) pause();
  for (const Touch& t : in.touches()) {
    if (t.phase == TouchPhase::Began) press(t.position);
    else hold(t.position);
  }
  readControls();
  // Must come after touches and keys, since a brake from either one cancels the automatic throttle
  // for this frame.
  if (accelerateMode_ == int(eInputMode::accelerateAutomatic) && !TouchBrake) TouchAccelerate = true;
}

// Throttle wins over brake and right over left when both are set. With tilt steering ejeX is left
// alone here, as leerAcelerometro fills it next.
void HUD::actualizarEjes() {
  ejeY = TouchAccelerate ? 1.f : (TouchBrake ? -1.f : 0.f);
  if (steerMode_ != int(eInputMode::turnAccelerometer))
    ejeX = TouchTurnRight ? 1.f : (TouchTurnLeft ? -1.f : 0.f);
}

void HUD::leerAcelerometro() {
  if (steerMode_ != int(eInputMode::turnAccelerometer)) return;
  ejeX = tiltAxis(engine().input().acceleration().x);
  // A held steering key leans all the way, over whatever the tilt says.
  if (keySteer_ != 0) ejeX = keySteer_;
}

// The motorcycle is looked up afresh every frame, so a replaced or removed one is noticed; without
// a controller nothing is sent. The horn is only ever switched on from here, while nitro is sent
// both ways, so letting go ends it.
void HUD::handOver() {
  Game* g = game();
  GameObject* bike = g ? g->getPlayerCar() : nullptr;
  car = bike ? bike->getComponent<CarController>() : nullptr;
  CarController* c = car.get();
  if (!c) return;
  drive::Inputer& in = c->inputer;
  in.SetAxis(ejeY, ejeX);
  if (TouchHorn) in.SetHorn(true);
  in.SetNitro(TouchNitro);
}

// At 0.5 alpha per second a full glass takes about two seconds to go. It is then switched off and
// its alpha restored for the next crash.
void HUD::fadeCrashGlass() {
  GameObject* glass = _CrashGlass.get();
  if (!glass || !glass->activeSelf()) return;
  auto* s = glass->getComponentInChildren<SpriteRenderer>(true);
  if (!s) return;
  s->color.a -= kCrashGlassFade * engine().time().deltaTime;
  if (s->color.a < 0) {
    glass->setActive(false);
    s->color.a = 1;
  }
}

// The flags must be cleared before leerTouch, or a released button would stay held. With no game
// the state counts as begin, so nothing is read. The state is taken once: a pause raised inside
// leerTouch still lets this frame's axes through.
void HUD::update() {
  TouchHorn = TouchNitro = TouchAccelerate = TouchTurnLeft = TouchTurnRight = TouchBrake = false;
  keySteer_ = 0;
  if (!Configuration::Instance().getCameraHandShowed())
    if (GameObject* hand = _HandCamera.get(); hand && hand->activeSelf()) hand->setActive(false);
  Game* g = game();
  eGameState state = g ? g->getGameState() : eGameState::begin;
  if (state != eGameState::play) {
    ejeX = ejeY = 0;
  } else {
    leerTouch();
    actualizarEjes();
    leerAcelerometro();
  }
  handOver();
  fadeCrashGlass();
}

SK_REGISTER_COMPONENT(HUD)

}  // namespace sk
