// The in-run controls: turns touches on the on-screen buttons and touch areas, the device's
// tilt, and on a desktop the keyboard and pad controls into the rider's throttle and steering,
// and hands them to the player's motorcycle every frame. Shows one of three control overlays
// for the chosen input scheme.
#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Input.h"

namespace sk {

class Camera;
class CarController;
class Game;

class HUD : public Component {
  SK_COMPONENT(HUD)
 public:
  static constexpr float kPressRay = 10.f;
  static constexpr float kHoldRay = 20.f;
  static constexpr float kTiltDeadZone = 0.1f;
  static constexpr float kTiltGain = 3.f;
  static constexpr float kCrashGlassFade = 0.5f;  // alpha per second

  int Layer = -1;
  float ejeX = 0;  // steering, -1..1
  float ejeY = 0;  // 1 accelerate, -1 brake, 0 neither
  bool TouchAccelerate = false;
  bool TouchTurnLeft = false;
  bool TouchTurnRight = false;
  bool TouchBrake = false;
  bool TouchHorn = false;
  bool TouchNitro = false;
  Handle<Camera> _guiCamera;
  Handle<Game> _game;
  Handle<CarController> car;
  Handle<GameObject> Input1;  // tilt, touch areas for throttle and brake
  Handle<GameObject> Input2;  // on-screen buttons
  Handle<GameObject> Input3;  // touch areas to steer, automatic throttle
  Handle<GameObject> _CrashGlass;
  Handle<GameObject> _HandCamera;

  static void describe(Fields<HUD>& f);
  void awake() override;
  void update() override;

  void init();
  void setCrashGlass(bool val);

  // The steering a tilt gives (the device's sideways acceleration).
  static float tiltAxis(float accelerationX);

 private:
  Game* game();
  void leerTouch();
  void press(Vec2 screen);
  void hold(Vec2 screen);
  void readControls();
  void actualizarEjes();
  void leerAcelerometro();
  void handOver();
  void fadeCrashGlass();
  void pause();
  void changeCamera();
  int steerMode_ = 0;       // eInputMode of the stored scheme
  int accelerateMode_ = 3;  // eInputMode
  float keySteer_ = 0;      // -1, 0, 1 from the desktop controls
};

}  // namespace sk
