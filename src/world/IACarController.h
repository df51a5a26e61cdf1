// One traffic vehicle: holds its lane at the lane's cruising speed, brakes for vehicles, the
// rider, crossing cars and cows ahead, changes between the two lanes of its carriageway (on a
// timer, when the rider sounds the horn, or back again when the target lane is taken), shows
// turn signals, brake lights and headlights, starts its engine sound when the rider comes near,
// and becomes an inert physical wreck when a bike hits it.
//
// Motion is kinematic: the position is set every physics step. Heading is 0 degrees with the
// rider, 180 for oncoming traffic.
#pragma once
#include <vector>

#include "core/Links.h"
#include "platform/Fields.h"
#include "platform/physics/Physics.h"
#include "core/Enums.h"
#include "core/LaneGeometry.h"

namespace sk {

class AudioSource;
class BoxCollider;
class Rigidbody;

// The light objects of a vehicle, each shown or hidden; any may be absent.
struct IACarLight {
  Handle<GameObject> TurnLeft, TurnRight, XenonLeft, XenonRight, BrakeLeft, BrakeRight;
};

class IACarController : public Component, public TrafficVehicle {
  SK_COMPONENT(IACarController)
 public:
  // Designer values.
  int m_mask = kDefaultRaycastLayers;  // layers of the look-down and side checks
  bool _nightMode = false;             // tail lights lit when not braking
  IACarLight _lights;

  // State.
  float _angulo = 0;
  bool _forward = false;
  bool _colision = false;
  bool _playerCarCollision = false;
  bool _isActive = false;
  bool _blinkTurnLigths = false;
  bool _ligthsTurnEnabled = false;
  bool _ligthsBrakeEnabled = false;
  bool _ligthsEmergencyEnabled = false;
  float _ligthsTimer = 0;
  float _hornTimer = 0;
  float _desplazamientoCarril = 1.25f;
  float velocity = 0;
  float _targetVelocity = 0;
  float _targetPosX = 0;
  int _numeroCarril = 0;
  bool cambioCarrilAutomatico = false;
  bool transversaldetect = false;
  eGameMode _gameMode = eGameMode::OneWay;
  InterfaceHandle<RunLink> _game;  // the run

  static void describe(Fields<IACarController>& f);

  // Lane speed tables, units per second, by lane number (0 outside lanes 1 to 4).
  static float laneSpeed(int lane);
  static float laneSpeedInitial(int lane);
  // Braking: speed x (1 - k dt), never below 0 however long the frame.
  static float brakeFactor(float k, float dt);

  // The driving rules as pure functions of the vehicle's state: the vehicle drives by them and
  // the rider's autopilot plays traffic forward by them, so the forecast cannot drift from them.
  // What the look-ahead found: nothing, a vehicle or the rider (gentle braking), a crossing car
  // or a cow (hard braking, forward traffic only).
  enum class Ahead { clear, vehicle, crossing };
  // Speed after one frame of `dt` with `ahead` in front; clear, it eases towards the cruising speed.
  static float speedStep(float velocity, float targetVelocity, Ahead ahead, float dt);
  // Cruising speed (signed along +z) of a vehicle in `lane` in game mode `mode`.
  static float cruiseSpeed(int lane, eGameMode mode);
  // Whether a vehicle in `lane` drives with the rider in game mode `mode`.
  static bool drivesForward(int lane, eGameMode mode);
  // How far beyond its own length the look-ahead reaches.
  static float lookAhead(bool forward) { return forward ? 30.f : 60.f; }
  // x after one physics step of `dt` of a lane change towards `targetX`.
  static float laneChangeStep(float x, float targetX, float dt);
  // A lane change is called off when something is in the target lane from this far behind the
  // vehicle's centre (times its length) to sideCheckAhead in front.
  static constexpr float cSideCheckBehind = 0.6f;
  static constexpr float cSideCheckAhead = 0.9f;

  void awake() override;
  void fixedUpdate() override;
  void update() override;

  // Spawner and pool.
  void setIsActive(bool v);
  bool getIsActive() const { return _isActive; }
  void init();
  void setNumeroCarril(int n);
  int getNumeroCarril() const { return _numeroCarril; }
  // The other lane of a lane's carriageway pair, which lane changes alternate with.
  static int pairedLane(int lane);
  // Sideways speed of a lane change, units per second.
  static constexpr float cLaneChangeSpeed = 1.5f;
  // Seconds until this vehicle next switches lane on its own (timer or a make-way request), or
  // -1 when none is due.
  float secondsToLaneChange() const;
  void cambiarCarrilAutomatico();
  void setCambioCarrilAutomatico();
  void setForward(bool v);
  bool getForward() const override { return _forward; }
  void setTargetVelocity(float v) { _targetVelocity = v; }
  float getTargetVelocity() const { return _targetVelocity; }
  float getVelocity() const { return velocity; }

  // The rider's bike.
  void darLugar() override;
  void setCollision() override;
  bool getCollision() const override { return _colision; }
  void setPlayerCarCollision() override { _playerCarCollision = true; }
  bool getPlayerCarCollision() const override { return _playerCarCollision; }

  // Behaviour steps (public for the rules they implement).
  void cambiarCarril();
  void setVelocity();
  void setVelocitySpawInicial();
  bool detectForwardCars();
  bool detectCows();
  bool detectSideCars();
  void reduceVelocity(float dt) { velocity *= brakeFactor(2.f, dt); }
  void blinkTurnLigths(float dt);
  void ColorTurnLights(bool pTurn, bool pEmergency, bool pLeft);
  void ColorBrakeLights(bool pEnabled);
  void updateEngineSound();
  void moveCar(float deltaTime);
  // One frame's driving decisions and lights (update() runs this with the frame time).
  void frameStep(float dt);

  const LaneGeometry& lanes() const { return lanes_; }
  // Length (z) and width (x) of the vehicle's box collider.
  float length() const;
  float width() const;

 private:
  void applyLaneRule(float& target);
  GameObject* rider();
  bool isSelf(const RaycastHit& h) const;
  static GameObject* hitObject(const RaycastHit& h);
  void rememberBody();
  void restoreBody();

  LaneGeometry lanes_;
  Handle<GameObject> rider_;
  Handle<BoxCollider> box_;
  // The rigid body as the template made it, so a parked wreck goes back to it.
  bool bodyFromTemplate_ = false;
  bool bodyKinematic_ = true, bodyGravity_ = false;
  float bodyMass_ = 1, bodyDrag_ = 0, bodyAngularDrag_ = 0.05f;
  Vec3 bodyFreezePos_, bodyFreezeRot_;
  Handle<Rigidbody> addedBody_;
  std::vector<RaycastHit> hits_;
  Physics::Nearby near_;    // what the looks ahead may meet, gathered once for their rays
  bool nearFresh_ = false;  // gathered by detectForwardCars just now, for detectCows
  Handle<AudioSource> engineSound_;
};

template <>
struct FieldCodec<IACarLight> {
  static std::string read(const json& j, IACarLight& v, LoadContext& ctx, Component& c);
};

}  // namespace sk
