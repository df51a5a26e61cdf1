// The component on every motorcycle: the player's ("PlayerCar", driven by the HUD or the
// autopilot), the race opponent's ("IACarRace", driven by the opponent routine) and the garage
// display ones (no run manager: paint, lights and upgrade figures only). It runs the drive
// model every frame, applies the contact rules, paints the body and answers the run manager's
// speedometer messages.
//
// Whatever decides the input (HUD, opponent routine, autopilot) only writes `inputer`; this
// class never asks where the input came from.
#pragma once
#include <string>
#include <vector>

#include "motorcycle/DriveModel.h"
#include "motorcycle/OpponentDriver.h"
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Template.h"
#include "core/Enums.h"
#include "core/Links.h"

namespace sk {

class AnimatorToRagdoll;
class CameraController;
class Collider;
class ConfigCar;
class Light;
class Rigidbody;
struct RaycastHit;

// A driver that is not the HUD (the autopilot): asked for this frame's input just before the
// drive step reads it.
class CarDriver {
 public:
  virtual ~CarDriver() = default;
  virtual void drive(class CarController& car) = 0;
};

class CarController : public Component, public RunMotorcycle {
  SK_COMPONENT(CarController)
 public:
  using Wheel = drive::Wheel;
  using Engine = drive::Engine;
  using BreakSystem = drive::BreakSystem;
  using Handling = drive::Handling;
  using Inputer = drive::Inputer;
  using Speedometer = drive::Speedometer;

  // Sparks at contacts stand half a unit above the road.
  static constexpr float cSparkHeight = 0.5f;
  static constexpr float cHardHitKph = 80.f;
  static constexpr float cThrowForce = 40000.f;

  // ---- template ----
  Handle<ConfigCar> _configCar;
  bool EsMoto = false;
  ePlayerCarType _carType = ePlayerCarType::MotoDucati;
  std::vector<Color> _pinturas;  // paints; the index is the colour id
  Color _pinturaIACarRace{0.1f, 0.1f, 0.1f, 1};
  eIALevel _IALevel = eIALevel::Basic;
  std::vector<Handle<GameObject>> _body;
  Handle<Collider> _collider;
  Wheel wheelF, wheelR;
  Engine engine;
  BreakSystem breakSystem;
  Handling handling;
  std::vector<Handle<Light>> rearLights;
  std::vector<Handle<Light>> frontLights;
  std::vector<Handle<GameObject>> _exhaust;
  float _velocityReductionDistance = 100;
  float _velocityIncreaseDistance = 100;
  float _velocityReductionFactor = 1;
  float _velocityIncreaseFactor = 1;
  float _turnReaction = 0.001f;

  // ---- code ----
  Handle<GameObject> _Conductor;
  Handle<GameObject> _IAConductor;
  Speedometer speedometer;
  Inputer inputer;
  bool _inGame = false;
  InterfaceHandle<RunLink> _game;  // the run, empty outside one
  Handle<CameraController> _camara;
  bool _playSkidSound = false;
  float _skidSoundTime = 0;
  TemplateRef _sparkPrefab, _FlamesPrefab, _nitroFlamesPrefab;
  Handle<CarController> _oponentCar;
  float m_engineRPMFactor = 1;
  bool ChocoLaMoto = false;
  int _turnRoutine = 0;  // running hold timer, 0 when none
  int _obstacleTurn = 0;
  float timerTurn = 0;
  int _choquePlayerIA = 0;
  float timerChoque = 0;
  Handle<AnimatorToRagdoll> ragdoll;
  bool _brakePlayer = false;
  bool _IACarRaceLeft = false;

  static void describe(Fields<CarController>& f);

  void start() override;
  void update() override;
  void onCollisionEnter(const Collision& c) override;
  void onCollisionStay(const Collision& c) override;

  // ---- drive model ----
  float CalcEngineRPM(int gearIndex) const;
  void ShiftGears();
  void WheelActions(Wheel& wheel);
  // The ray a wheel looks down along to sit its visual on the ground; false without one.
  bool wheelLook(const Wheel& wheel, Ray& ray, float& length);
  void gatherUnderWheels();
  void limitMovements();
  void ColorRearLights(Color color, bool pEnabled);
  void setearValAnimacion(const std::string& Anim);
  void loadUpgrades();
  float getWheelRadius() const;
  Engine& getEngine() { return engine; }
  Inputer& getInputer() { return inputer; }
  float getInputerVertical() const { return inputer.vertical; }
  void StopEngine() override;
  // The figure the gear box and rpm cap allow in the top gear (KPH as shown).
  float predictedTopKph() const;

  // ---- controller ----
  void setBrakePlayer(bool pBrake);
  bool getBrakePlayer() const { return _brakePlayer; }
  ePlayerCarType getCarType() const { return _carType; }
  bool setPlayerColor(int pId);
  void setIACarRaceColor();
  int PinturasLenght() const { return int(_pinturas.size()); }
  // Paints `copy`, a copy of this motorcycle's template that carries no controller (a model on
  // show), with paint `pId`: its parts where this one's body parts stand. False for no such paint.
  bool paintCopy(GameObject& copy, int pId);
  void tocarBocina();
  void generateFlames();
  float getKPH() const override { return speedometer.KPH; }
  float getMPH() const { return speedometer.MPH; }
  float getDistance() const override { return speedometer.Distance; }
  // Thrown off or wrecked: the rider has left it.
  bool isCrashed() const override { return ChocoLaMoto; }
  int getGearChanges() const { return gearChanges_; }

  // ---- race opponent (the routine lives in OpponentDriver) ----
  void updateInputIACarRace();
  void IABasic() { opponent_.levelRoutine(*this, 75); }
  void IAMedium() { opponent_.levelRoutine(*this, 50); }
  void IAHard() { opponent_.levelRoutine(*this, 25); }
  void IAExtreme() { opponent_.levelRoutine(*this, 0); }
  OpponentDriver& opponentDriver() { return opponent_; }
  void TurnOverTime(int turn, float time);

  // ---- crash ----
  // The contact rules for one contact, as the physics delivers it.
  void applyContactRules(const Collision& c);
  void throwRider();
  void makeSpark(const Collision& c);

  // ---- helpers for drivers and tests ----
  Rigidbody* body() const;
  bool isPlayer() const;
  bool isOpponent() const;
  // A collider of this motorcycle (its body, wheels, triggers or rider while seated).
  bool isOwn(const Collider* c) const;
  // The platform engine (the name `engine` is the motorcycle's).
  sk::Engine& world() const { return gameObject().engine(); }

 private:
  void findConductor(const char* parentTag, Handle<GameObject>& slot);
  void driveStep(float dt);
  void frameEnd(float dt);
  void applyPaint(GameObject& body, Color c, bool allSlots);
  Color reflectColor() const;
  Routine FindPlayerCarAsync();
  Routine turnOverTime(int turn, float time);
  void opponentLevels();
  // The crashed motorcycle tumbles: the overtake trigger goes off and ChoqueController takes over.
  void wreck();

  OpponentDriver opponent_;
  bool hornHeld_ = false;
  int gearChanges_ = 0;
  bool started_ = false;
  std::vector<RaycastHit> hits_;
  Physics::Nearby underWheels_;  // what the wheels' rays may meet, gathered once a frame
  std::vector<GameObject*> conductors_;  // reused: no allocation per frame
};

}  // namespace sk
