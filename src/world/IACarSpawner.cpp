/*
 * Keeps traffic coming by answering a bike's entry into its trigger volume and then moving that
 * volume further along the road. onTriggerEnter chooses between a batch ahead, a single vehicle
 * behind a slow bike, and a ready-made block that carries the spawner with it. Both kinds of loose
 * traffic draw a vehicle, test the lane and then place it, sharing placed_ as the record of what
 * the current call has put down. In OneWay mode one trigger arms activeBlock and the next one
 * places the block. awake has to choose the mode's options first, since distances and batch sizes
 * are read from them.
 */
#include "world/IACarSpawner.h"

#include <cmath>

#include "core/Names.h"
#include "core/RoadFigures.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "core/Configuration.h"
#include "core/Links.h"
#include "core/PrefabsList.h"
#include "platform/physics/Contact.h"
#include "world/IACarController.h"
#include "world/IACarsPool.h"
#include "world/IaCarBlockController.h"
#include "world/RoadTypeEnvironment.h"
#include "world/WorldReport.h"

namespace sk {

SK_REGISTER_COMPONENT(IACarSpawner)

std::string FieldCodec<IACarSpawnerOptions>::read(const json& j, IACarSpawnerOptions& v, LoadContext& ctx,
                                                  Component& c) {
  if (!j.is_object()) return "expects an options object";
  // Options left out of the JSON keep the value v already had. An unknown key or a bad value stops
  // the read with a message, and an empty string means success.
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string err;
    const std::string& k = it.key();
    if (k == "CantidadAutos") err = FieldCodec<int>::read(*it, v.CantidadAutos, ctx, c);
    else if (k == "LargoRoad") err = FieldCodec<int>::read(*it, v.LargoRoad, ctx, c);
    else if (k == "DistanceSpawnBlockMin") err = FieldCodec<float>::read(*it, v.DistanceSpawnBlockMin, ctx, c);
    else if (k == "DistanceSpawnBlockMax") err = FieldCodec<float>::read(*it, v.DistanceSpawnBlockMax, ctx, c);
    else return "has no option \"" + k + "\"";
    if (!err.empty()) return "option \"" + k + "\" " + err;
  }
  return {};
}

void IACarSpawner::describe(Fields<IACarSpawner>& f) {
  f.field("m_mask", &IACarSpawner::m_mask)
      .field("_CurveSpawner", &IACarSpawner::_CurveSpawner)
      .field("_SpawnTime", &IACarSpawner::_SpawnTime)
      .field("RaceModeOptions", &IACarSpawner::RaceModeOptions)
      .field("TimeModeOptions", &IACarSpawner::TimeModeOptions)
      .field("difficultyLevel", &IACarSpawner::difficultyLevel)
      .message("resetDistanceBlock", &IACarSpawner::resetDistanceBlock)
      .message("resetDifficultyLevel", &IACarSpawner::resetDifficultyLevel);
}

void IACarSpawner::awake() {
  _game = findRun(engine());
  _gameMode = Configuration::Instance().getGameMode();
  bool race = _gameMode == eGameMode::Race || _gameMode == eGameMode::RaceT;
  // Chosen before resetDistanceBlock and environmentAhead run below, because both read
  // _modeOptions.
  _modeOptions = race ? RaceModeOptions : TimeModeOptions;
  hasOptions = true;
  if (RunLink* g = _game.get()) _modoDebug = g->GetModoDebug();
  lanes_ = LaneGeometry::of(engine(), _game.get());
  _anchoCarril = lanes_.laneWidth();
  _desplazamientoCarril = _anchoCarril * 0.5f;
  _TimerControl = 0;
  hits_.reserve(16);
  resetDistanceBlock();
  iACarBlockList.clear();
  refreshBlocksList(environmentAhead(eEnvironment::All));
  activeBlock = false;
  // Kept so that resetDifficultyLevel can undo the increments made as blocks come due.
  backuplevel = difficultyLevel;
}

void IACarSpawner::resetDistanceBlock() {
  // Before awake has chosen the options there is no range to draw from, so an early message leaves
  // the distance alone.
  if (!hasOptions) return;
  DistanceSpawnBlock = engine().random().range(_modeOptions.DistanceSpawnBlockMin, _modeOptions.DistanceSpawnBlockMax);
}

void IACarSpawner::resetDifficultyLevel() { difficultyLevel = backuplevel; }

void IACarSpawner::update() {
  if (_SpawnTime <= 0) {
    if (!warnedSpawnTime_) log::warning("IACarSpawner: _SpawnTime must be above 0; the spawn phase stays at 0");
    warnedSpawnTime_ = true;
    _TimerControl = 0;
    return;
  }
  // The phase climbs from 0 to 1 in _SpawnTime seconds and then restarts at 0; with _SpawnTime 20
  // and a frame of 0.02 s it gains 0.001. batchSize uses it as the position on the curve.
  _TimerControl += engine().time().deltaTime / _SpawnTime;
  if (_TimerControl > 1.f) _TimerControl = 0;
}

void IACarSpawner::onTriggerEnter(Collider& other) {
  if (_modoDebug) return;
  if (!touchedBy(other, tags::kPlayerCar) && !touchedBy(other, tags::kIACarRace)) return;
  // The bike's own body decides how fast it goes; a collider without one is not a rider.
  Rigidbody* body = other.attachedRigidbody();
  if (!body) return;
  // A bike made of several colliders enters with each in the same step: one trigger.
  double step = engine().time().fixedTime;
  if (lastBody_.get() == body && lastBodyStep_ == step) return;
  lastBody_ = body;
  lastBodyStep_ = step;

  // After a block the spawner is still the block's child. It is detached with its world position
  // kept, so the moves below start from where it was touched.
  if (transform().parent()) transform().setParent(nullptr, true);
  float riderZ = body->gameObject().transform().position().z;

  // Armed by an earlier trigger. The list is rebuilt first, so it matches the road ahead and the
  // present difficulty, which rises afterwards whether or not a block was placed.
  if (activeBlock) {
    refreshBlocksList(environmentAhead(eEnvironment::Field));
    bool placed = spawnBlockIACars(riderZ);
    activeBlock = false;
    ++difficultyLevel;
    if (placed) return;  // the spawner rides the block to its far end
    // No block fits here: keep the traffic coming as after a batch, or the spawner would stay
    // behind the rider for good.
    SpawnIACars();
    transform().translate({0, 0, float(_modeOptions.LargoRoad)}, true);
    return;
  }
  // DistanceSpawnBlock is a z on the road, not a distance still to go. This trigger still spawns
  // loose traffic; the block waits for the next one.
  if (_gameMode == eGameMode::OneWay && riderZ >= DistanceSpawnBlock) {
    activeBlock = true;
    DistanceSpawnBlock =
        riderZ + engine().random().range(_modeOptions.DistanceSpawnBlockMin, _modeOptions.DistanceSpawnBlockMax);
  }
  // A slow bike gets one vehicle coming up from behind, and the spawner moves just 20 units, so
  // the next trigger comes soon.
  if (body->velocity().length() < 15.f) {
    SpawnBackIACars(riderZ);
    transform().translate({0, 0, 20.f}, true);
  } else {
    SpawnIACars();
    transform().translate({0, 0, float(_modeOptions.LargoRoad)}, true);
  }
}

float IACarSpawner::batchSize() const {
  switch (_gameMode) {
    case eGameMode::TwoWay:
      // One more vehicle per batch every 2500 units of road.
      return float(std::floor(double(transform().position().z) * 0.0004 + double(_modeOptions.CantidadAutos)));
    case eGameMode::Race:
    case eGameMode::RaceT:
      return _CurveSpawner.evaluate(_TimerControl);
    default: {
      int checkpoints = 0;
      if (RunLink* g = _game.get()) checkpoints = g->getCheckPointCount();
      return _CurveSpawner.evaluate(_TimerControl) + float(checkpoints);
    }
  }
}

GameObject* IACarSpawner::takeVehicle() {
  // When there is a run, its answer is final, even if it is null.
  if (RunLink* g = _game.get()) return g->getIACar();
  // No run manager (a bare scene): the pool object alone.
  if (GameObject* o = engine().find(names::kIACarPool))
    if (auto* pool = o->getComponent<IACarsPool>()) return pool->getIACar();
  return nullptr;
}

bool IACarSpawner::laneClear(Vec3 from, float length, const GameObject* self) {
  // Vehicles placed earlier in this call are compared by their recorded extents: same lane means
  // less than half a lane width apart in x, and the z ranges must not overlap.
  for (int i = 0; i < placedCount_; ++i) {
    const Placed& p = placed_[i];
    if (std::fabs(p.x - from.x) < 0.5f * _anchoCarril && p.zMax > from.z && p.zMin < from.z + length) return false;
  }
  // Volumes (triggers) never block a lane.
  Physics::raycastAll(Ray{from, {0, 0, 1}}, hits_, length, m_mask, QueryTriggerInteraction::Ignore);
  for (const RaycastHit& h : hits_) {
    // The vehicle about to be placed may itself lie on the ray, so it does not count as an
    // obstacle.
    GameObject* o = h.transform() ? &h.transform()->gameObject() : h.gameObject();
    if (o != self) return false;
  }
  return true;
}

static float vehicleLength(GameObject& car) {
  if (auto* b = car.getComponent<BoxCollider>()) return b->size.z * std::fabs(car.transform().lossyScale().z);
  return 4.f;
}

void IACarSpawner::placeVehicle(IACarController& car, Vec3 pos, int laneIndex) {
  car.transform().setPositionAndRotation(pos, Quat{});
  car._isActive = true;
  if (placedCount_ < kMaxBatch) {
    float half = car.length() * 0.5f;
    placed_[placedCount_++] = {pos.x, pos.z - half, pos.z + half};
  }
  // Lane indexes start at 0 and lane numbers at 1.
  int lane = laneIndex + 1;
  car.setNumeroCarril(lane);
  car._targetVelocity = IACarController::laneSpeed(lane);
  if (_gameMode == eGameMode::TwoWay && (lane == 1 || lane == 2)) {
    car._forward = false;
    car._angulo = 180;
    // Oncoming traffic drives towards -z at half speed: lane 1 gives 27.5 * -0.5 = -13.75.
    car._targetVelocity *= -0.5f;
    car.transform().setRotation(Quat::euler(0, 180, 0));
  } else {
    car._forward = true;
  }
  ++worldreport::counters(engine()).vehiclesPlaced;
}

int IACarSpawner::SpawnIACars() {
  placedCount_ = 0;
  float s = batchSize();
  if (s <= 0) return 0;
  float z0 = transform().position().z;
  float largo = float(_modeOptions.LargoRoad);
  int placed = 0;
  // A fractional size rounds up: 2.5 runs slots 0, 1 and 2. A slot with no vehicle or no clear
  // lane stays empty and is not retried.
  for (int i = 0; float(i) < s; ++i) {
    int c = engine().random().range(0, lanes_.laneCount);
    // With LargoRoad 100 and a size of 4, the slots lie 150, 175, 200 and 225 units ahead of the
    // spawner.
    Vec3 target{_desplazamientoCarril + _anchoCarril * float(c), 0.2f, z0 + 150.f + float(i) * (largo / s)};
    GameObject* car = takeVehicle();
    if (!car) continue;
    auto* ctrl = car->getComponent<IACarController>();
    if (!ctrl) continue;
    float L = vehicleLength(*car);
    // The clear stretch is centred on the target; a vehicle 4 long needs 52 units free on either
    // side.
    if (!laneClear({target.x, 0.5f, target.z - (L + 100.f) * 0.5f}, L + 100.f, car)) continue;
    placeVehicle(*ctrl, target, c);
    ++placed;
    if (i == 0 || i == 2) {
      ctrl->cambioCarrilAutomatico = true;
      // The first change of lane happens at once, and the call schedules the next one 4 seconds
      // later.
      ctrl->cambiarCarrilAutomatico();
    }
  }
  return placed;
}

bool IACarSpawner::SpawnBackIACars(float riderZ) {
  placedCount_ = 0;
  int c = engine().random().range(0, lanes_.laneCount);
  Vec3 target{_desplazamientoCarril + _anchoCarril * float(c), 0.2f, riderZ - 15.f};
  GameObject* car = takeVehicle();
  if (!car) return false;
  auto* ctrl = car->getComponent<IACarController>();
  if (!ctrl) return false;
  float L = vehicleLength(*car);
  // Here just the vehicle's own length has to be free, without the 100 units a batch asks for.
  if (!laneClear({target.x, 0.5f, target.z - L * 0.5f}, L, car)) return false;
  placeVehicle(*ctrl, target, c);
  return true;
}

eEnvironment IACarSpawner::environmentAhead(eEnvironment fallback) {
  // The point tested is where a batch's slots would end: with LargoRoad 100, 250 units past the
  // spawner.
  float P = transform().position().z + float(_modeOptions.LargoRoad) + 150.f;
  eEnvironment result = fallback;
  const float segment = RoadFigures::of(engine()).segmentLength;
  found_.clear();
  engine().findGameObjectsWithTag(tags::kRoad, found_);
  for (GameObject* o : found_) {
    if (o->name != names::kRoadBody) continue;
    float z = o->transform().position().z;
    // A road body covers the stretch from its own z to one segment length beyond. If none holds
    // the point, the fallback stands.
    if (z < P && P < z + segment)
      if (auto* env = o->getComponent<RoadTypeEnvironment>()) result = env->getEnvironment();
  }
  return result;
}

void IACarSpawner::refreshBlocksList(eEnvironment env) {
  iACarBlockList.clear();
  PrefabsList* list = PrefabsList::Instance();
  if (!list) return;
  for (const TemplateRef& t : list->getBlockIACarsList()) {
    // Level and environment are read from the prototype, so no block has to be instantiated to be
    // judged.
    GameObject* proto = t.prototype();
    auto* block = proto ? proto->getComponent<IaCarBlockController>() : nullptr;
    if (!block) continue;
    if (block->getDifficultyLevel() <= difficultyLevel && block->getEnvironmentAcept(env)) iACarBlockList.push_back(t);
  }
}

TemplateRef IACarSpawner::getRandomBlockIACar() {
  if (iACarBlockList.empty()) return {};
  return iACarBlockList[size_t(engine().random().range(0, int(iACarBlockList.size())))];
}

bool IACarSpawner::spawnBlockIACars(float riderZ) {
  TemplateRef t = getRandomBlockIACar();
  if (t.empty()) return false;
  GameObject* block = engine().instantiate(t, Vec3{0, 0, riderZ + 250.f}, Quat{});
  if (!block) return false;
  ++worldreport::counters(engine()).blocksPlaced;
  float finalZ = 0;
  if (auto* ctrl = block->getComponent<IaCarBlockController>()) finalZ = ctrl->getFinalPos().z;
  transform().setParent(&block->transform(), false);
  // The spawner waits 50 units short of the block's final position. For a rider at 1000 and a
  // final z of 400, the block stands at 1250 and the spawner, if the block is unscaled, at 1600.
  transform().setLocalPosition({0, 0, finalZ - 50.f});
  transform().setLocalRotation(Quat{});
  return true;
}

}  // namespace sk
