// The traffic spawner on "IACarSpawner": a trigger volume running ahead of the rider. Each
// time a bike enters it, it sets pooled vehicles down in free lanes ahead (a batch whose size
// follows the mode, a designer curve and the rider's progress), or one vehicle behind a slow
// rider, and moves on. In the one-way mode it also places, at random intervals, a designer
// block of vehicles chosen by a rising difficulty and by the environment ahead, riding on it
// to its far end.
#pragma once
#include <vector>

#include "platform/AnimationCurve.h"
#include "core/Links.h"
#include "platform/Fields.h"
#include "platform/Template.h"
#include "platform/physics/Physics.h"
#include "core/Enums.h"
#include "core/LaneGeometry.h"

namespace sk {

class Collider;
class Rigidbody;
class IACarController;

struct IACarSpawnerOptions {
  int CantidadAutos = 0;     // base vehicles per batch in TwoWay
  int LargoRoad = 0;         // road one batch covers, and the spawner's step after it
  float DistanceSpawnBlockMin = 0;
  float DistanceSpawnBlockMax = 0;
};

class IACarSpawner : public Component {
  SK_COMPONENT(IACarSpawner)
 public:
  // Designer values.
  int m_mask = kDefaultRaycastLayers;  // layers of the lane-clear check
  AnimationCurve _CurveSpawner;        // batch size over the spawn phase
  float _SpawnTime = 30;               // seconds for the phase to run from 0 to 1
  IACarSpawnerOptions RaceModeOptions, TimeModeOptions;
  int difficultyLevel = 1;

  // State.
  float _TimerControl = 0;
  IACarSpawnerOptions _modeOptions;
  bool hasOptions = false;
  float _anchoCarril = 2.5f;
  float _desplazamientoCarril = 1.25f;
  bool _modoDebug = false;
  bool activeBlock = false;
  float DistanceSpawnBlock = 0;
  int backuplevel = 1;
  std::vector<TemplateRef> iACarBlockList;
  InterfaceHandle<RunLink> _game;  // the run
  eGameMode _gameMode = eGameMode::OneWay;

  static void describe(Fields<IACarSpawner>& f);
  void awake() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;

  void resetDistanceBlock();
  void resetDifficultyLevel();

  // The batch size of the mode at the spawner's position (fractions round up when placing).
  float batchSize() const;
  // Places a batch ahead of the spawner; returns how many vehicles were set down.
  int SpawnIACars();
  // One vehicle 15 units behind a rider at `riderZ`; true when it was set down.
  bool SpawnBackIACars(float riderZ);
  // Places a block 250 units ahead of `riderZ` and rides it; false when none is eligible.
  bool spawnBlockIACars(float riderZ);
  void refreshBlocksList(eEnvironment env);
  TemplateRef getRandomBlockIACar();
  // The environment of the road body around the point one batch ahead, else `fallback`.
  eEnvironment environmentAhead(eEnvironment fallback);
  // Sets a pooled vehicle down in lane `laneIndex` (0-based) at `pos`.
  void placeVehicle(IACarController& car, Vec3 pos, int laneIndex);

  const IACarSpawnerOptions& options() const { return _modeOptions; }

 private:
  GameObject* takeVehicle();
  bool laneClear(Vec3 from, float length, const GameObject* self);
  // Vehicles set down by the running batch: the physics world sees them only from its next
  // step on, so the lane check looks at these itself.
  struct Placed {
    float x, zMin, zMax;
  };
  static constexpr int kMaxBatch = 32;
  Placed placed_[kMaxBatch];
  int placedCount_ = 0;
  LaneGeometry lanes_;
  std::vector<RaycastHit> hits_;
  std::vector<GameObject*> found_;
  Handle<Rigidbody> lastBody_;
  double lastBodyStep_ = -1;
  bool warnedSpawnTime_ = false;
};

template <>
struct FieldCodec<IACarSpawnerOptions> {
  static std::string read(const json& j, IACarSpawnerOptions& v, LoadContext& ctx, Component& c);
};

}  // namespace sk
