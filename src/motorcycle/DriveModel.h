// The arcade drive model of one motorcycle, as plain records and small rules: engine with gear
// box and rpm cap, brake and handling with their upgrade steps, the control input, the
// speedometer, and the per-frame rules (torque, steering on the sideways speed, braking, lean,
// road band limits, skid timers). CarController holds the records and applies the rules to its
// rigid body and wheel colliders; the rules themselves know nothing of objects, so they are
// tested alone.
#pragma once
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/Math.h"
#include "core/Common.h"
#include "core/Enums.h"

namespace sk {

class WheelCollider;

namespace drive {

// Displayed speed = 2 x forward velocity.
constexpr float cKphPerVelocity = Common::cCoeficienteVelocidad;
constexpr float cKphPerMph = 1.609344f;
constexpr float cLowestRPM = 1000.f;
// The engine keeps pulling lightly when coasting fast.
constexpr float cCoastTorqueShare = 0.1f;
constexpr float cCoastMinKph = 50.f;
// Road band of the motorcycle's centre and the steering cut-off close to its edges.
constexpr float cMinX = 0.7f, cMaxX = 9.3f;
constexpr float cSteerCutMinX = 0.75f, cSteerCutMaxX = 9.25f;
constexpr float cMaxY = 0.3f;
constexpr float cFallSpeed = -20.f;
constexpr float cYawPerSideSpeed = 0.8f;
constexpr float cLeanPerYaw = -1.8f;
constexpr float cUpgradeStep = 2.5f;  // brake and handling, per level
constexpr int cMaxUpgrade = 3;
constexpr float cSkidKph = 75.f;
constexpr float cPushWindow = 0.4f;   // seconds the two motorcycles push apart after a touch
constexpr float cFrontSteerVisual = 10.f;
constexpr float cSpinPerRpm = 6.f;    // degrees per second per rpm
constexpr float cLeanRate = 5.f;      // rider lean value per second


// Control input for the current frame; drivers (HUD, opponent routine, autopilot) write it.
struct Inputer {
  bool handbreak = false;
  float vertical = 0;    // 1 throttle, 0 coast, -1 brake
  float horizontal = 0;  // -1..1, positive steers towards +x
  bool horn = false;
  bool nitro = false;
  void SetAxis(float pVertical, float pHorizontal) {
    vertical = pVertical;
    horizontal = pHorizontal;
  }
  void SetHorn(bool v) { horn = v; }
  void SetNitro(bool v) { nitro = v; }
};

struct Speedometer {
  Vec3 lastPos;
  float KPH = 0, MPH = 0, Distance = 0;
  // Only the forward coordinate counts as distance.
  void CalcSpeed(Vec3 currentPosition, float pVelocity);
};

struct Engine {
  std::vector<float> gearRatios;  // first gear first, falling
  int currentGear = 0;
  float _force = 0;
  float minRPM = 1000;
  int upgradeLevel = 0;
  float _maxRPM = 0;
  float RPM = 0;
  ePlayerCarType _carType = ePlayerCarType::MotoDucati;
  // What each upgrade level adds, per motorcycle: the settings' table, given with the type.
  float _upgradeCoefficient = 0.05f;

  void setCarType(ePlayerCarType type, float upgradeCoefficient) {
    _carType = type;
    _upgradeCoefficient = upgradeCoefficient;
  }
  float coefficient() const { return _upgradeCoefficient; }
  float force() const { return _force * (1 + coefficient() * float(upgradeLevel)); }
  float maxRPM() const { return _maxRPM * (1 + coefficient() * float(upgradeLevel)); }
  void upgrade(int pLevel) { upgradeLevel = pLevel; }
  int getupgradeLevel() const { return upgradeLevel; }
  float getLevel() const { return maxRPM() * 0.01f; }
  float getOriginalLevel() const { return _maxRPM * 0.01f; }
  float getMaxLevel() const { return _maxRPM * (1 + 3 * coefficient()) * 0.01f; }
  float getNextLevel() const;
  void setmaxRPM(float val) { _maxRPM += val; }
  void SetRMP0(float val) { RPM = val; }

  int lastGear() const { return int(gearRatios.size()) - 1; }
  float ratio(int gear) const;
  // Engine rpm in a gear for a rear wheel rpm; never below the lowest engine rpm.
  float calcRPM(float wheelRpm, int gear) const;
  // Up at the (upgraded) cap, down at minRPM. Returns true when the gear changed.
  bool shift(float wheelRpm);
};

// Brake and handling improve by one fixed step per level.
struct SteppedFigure {
  static float at(float base, int level) { return base + cUpgradeStep * float(level); }
  static float next(float base, int level) { return level == cMaxUpgrade ? at(base, cMaxUpgrade) : at(base, level + 1); }
};

struct BreakSystem {
  int upgradeLevel = 0;
  float _breakForce = 0;
  float breakForce() const { return SteppedFigure::at(_breakForce, upgradeLevel); }
  float getLevel() const { return breakForce(); }
  float getOriginalLevel() const { return _breakForce; }
  float getMaxLevel() const { return SteppedFigure::at(_breakForce, cMaxUpgrade); }
  float getNextLevel() const { return SteppedFigure::next(_breakForce, upgradeLevel); }
  void upgrade(int pLevel) { upgradeLevel = pLevel; }
};

struct Handling {
  int upgradeLevel = 0;
  float _handlingForce = 0;
  float handlingForce() const { return SteppedFigure::at(_handlingForce, upgradeLevel); }
  float getLevel() const { return handlingForce(); }
  float getOriginalLevel() const { return _handlingForce; }
  float getMaxLevel() const { return SteppedFigure::at(_handlingForce, cMaxUpgrade); }
  float getNextLevel() const { return SteppedFigure::next(_handlingForce, upgradeLevel); }
  void upgrade(int pLevel) { upgradeLevel = pLevel; }
};

struct Wheel {
  Handle<GameObject> transform;  // the visible wheel
  Handle<WheelCollider> collider;
  float rotationValue = 0;
  float skidmarkTime = 0;
  Handle<GameObject> psSmoke;
  bool isFront = false;
  Handle<GameObject> _skidmark;
  GameObject* getSkidmark() const { return _skidmark.get(); }
  void setSkidmark() {}
};

// Rear wheel torque for this frame (the front wheel never gets any).
float rearTorque(const Engine& e, float rpmFactor, float vertical, float kph);

// Sideways velocity under steering at position x (before the limit).
float steer(float vx, float x, float horizontal, float handling, float dt);
float sideLimit(float handling);
float limitSideways(float vx, float handling);

// The push after the two motorcycles touched: adds `choque` to vx each frame for `window`
// seconds, then clears both. Returns the new vx.
float pushStep(int& choque, float& timer, float vx, float dt, float window = cPushWindow);

// Forward velocity after a braking frame; never pushes a motorcycle rolling backwards further back.
float brakeForward(float vz, float brakeForce, bool isPlayer, float configBrake, float dt);

// The rider's lean value (-1..1), one frame.
float leanStep(float timerTurn, float horizontal, float dt);

// Position limits and pose from the sideways speed.
struct Pose {
  Vec3 position;
  bool fall = false;  // the vertical velocity becomes the fall speed
  Vec3 euler;         // degrees: no pitch, yaw, lean
};
Pose limitPose(Vec3 position, float vx);

// Skid mark of one wheel: returns +1 to switch the mark on, -1 off, 0 to leave it.
int skidStep(float& skidmarkTime, float vertical, float kph, float fixedDt);

// One skid sound per continuous skid: true on the frame the sound should play.
bool skidSoundStep(float& time, bool& armed, float horizontal, float vertical, float kph, float dt);

// Top forward speed (KPH as shown) that the cap allows in the top gear, for a rolling wheel.
float predictedTopKph(const Engine& e, float wheelRadius, float rpmFactor = 1);

}  // namespace drive
}  // namespace sk
