#include "world/IACarController.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "core/Configuration.h"
#include "core/Links.h"
#include "world/CowController.h"
#include "world/WorldReport.h"

namespace sk {

SK_REGISTER_COMPONENT(IACarController)

namespace {
// The look-ahead is for things a vehicle can run into: trigger volumes (the bike's overtake
// sensor, the spawner and return volumes) are not in its way.
constexpr QueryTriggerInteraction kSolidOnly = QueryTriggerInteraction::Ignore;

// What each look is for, so the casts pass over the road, the scenery and the rest unseen.
using Wanted = std::function<bool(const GameObject&)>;
const Wanted& carsAhead() {
  static const Wanted w = [](const GameObject& o) {
    return o.name == names::kTransversalCar || o.tag == tags::kPlayerCar || o.tag == tags::kIACar;
  };
  return w;
}
const Wanted& cowsOrRider() {
  static const Wanted w = [](const GameObject& o) { return o.tag == tags::kCow || o.tag == tags::kPlayerCar; };
  return w;
}
const Wanted& cows() {
  static const Wanted w = [](const GameObject& o) { return o.tag == tags::kCow; };
  return w;
}

// A ray a vehicle looks along for cows and the rider; side: 0 ahead, 1 right-hand, -1 left-hand.
struct Look {
  Ray ray;
  float len;
  int side;
};

// Three rays ahead for cows and the rider, then slanting rays from the front: only cows
// walking towards the vehicle's path count, those from the right (walking to -x) on the
// right-hand rays, those from the left on the left. `zr` is the vehicle's rear.
void cowLooks(Vec3 p, float zr, float L, float X, bool forward, Vec3 heading, Look (&looks)[7]) {
  float zf = forward ? zr + L : zr - L;
  Vec3 d{0, 0, forward ? 1.f : -1.f};
  float R = IACarController::lookAhead(forward);
  Vec3 h = heading;
  h.y = 0;
  h = h.normalized();
  const Vec3 right = Vec3::right();
  const Vec3 front{p.x, 0.5f, zf};
  looks[0] = {{{p.x - 0.6f * X, 0.5f, zr}, d}, R, 0};
  looks[1] = {{{p.x + 0.6f * X, 0.5f, zr}, d}, R, 0};
  looks[2] = {{{p.x, 0.5f, zr}, d}, R + L, 0};
  looks[3] = {{front, (h + right).normalized()}, 15.f, 1};
  looks[4] = {{front, (h + right * 0.5f).normalized()}, 30.f, 1};
  looks[5] = {{front, (h - right * 0.5f).normalized()}, 30.f, -1};
  looks[6] = {{front, (h - right).normalized()}, 15.f, -1};
}

// Grows the box from `lo` to `hi` to hold the ray's whole length.
void holdRay(Vec3& lo, Vec3& hi, const Ray& r, float len) {
  for (Vec3 q : {r.origin, r.origin + r.direction * len}) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
  }
}
}  // namespace

std::string FieldCodec<IACarLight>::read(const json& j, IACarLight& v, LoadContext& ctx, Component& c) {
  if (!j.is_object()) return "expects an object of light paths";
  struct Entry { const char* name; Handle<GameObject> IACarLight::*m; };
  static const Entry entries[] = {{"TurnLeft", &IACarLight::TurnLeft},     {"TurnRight", &IACarLight::TurnRight},
                                  {"XenonLeft", &IACarLight::XenonLeft},   {"XenonRight", &IACarLight::XenonRight},
                                  {"BrakeLeft", &IACarLight::BrakeLeft},   {"BrakeRight", &IACarLight::BrakeRight}};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const Entry* e = std::find_if(std::begin(entries), std::end(entries),
                                  [&](const Entry& x) { return it.key() == x.name; });
    if (e == std::end(entries)) return "has no light \"" + it.key() + "\"";
    auto err = FieldCodec<Handle<GameObject>>::read(*it, v.*(e->m), ctx, c);
    if (!err.empty()) return "light \"" + it.key() + "\" " + err;
  }
  return {};
}

void IACarController::describe(Fields<IACarController>& f) {
  f.field("m_mask", &IACarController::m_mask)
      .field("_nightMode", &IACarController::_nightMode)
      .field("_lights", &IACarController::_lights)
      .message("darLugar", &IACarController::darLugar)
      .message("setCollision", &IACarController::setCollision)
      .message("setPlayerCarCollision", &IACarController::setPlayerCarCollision)
      .message("getCollision", &IACarController::getCollision)
      .message("getPlayerCarCollision", &IACarController::getPlayerCarCollision)
      .message("getForward", &IACarController::getForward)
      .message("getIsActive", &IACarController::getIsActive)
      .message("setIsActive", &IACarController::setIsActive)
      .message("getVelocity", &IACarController::getVelocity)
      .message("getTargetVelocity", &IACarController::getTargetVelocity)
      .message("cambiarCarril", &IACarController::cambiarCarril)
      .message("cambiarCarrilAutomatico", &IACarController::cambiarCarrilAutomatico);
}

float IACarController::laneSpeed(int lane) {
  switch (lane) {
    case 1: return 27.5f;
    case 2: return 25.f;
    case 3: return 25.f;
    case 4: return 27.5f;
    default: return 0.f;
  }
}

float IACarController::laneSpeedInitial(int lane) {
  switch (lane) {
    case 1: return 20.f;
    case 2: return 25.f;
    case 3: return 30.f;
    case 4: return 22.5f;
    default: return 0.f;
  }
}

float IACarController::brakeFactor(float k, float dt) { return std::max(0.f, 1.f - k * dt); }

float IACarController::speedStep(float v, float target, Ahead ahead, float dt) {
  switch (ahead) {
    case Ahead::vehicle: return v * brakeFactor(2.f, dt);
    // (An oncoming vehicle, whose speed is negative, keeps it.)
    case Ahead::crossing: return v > 0 ? v * brakeFactor(20.f, dt) : v;
    case Ahead::clear: break;
  }
  return v + (target - v) * dt;
}

bool IACarController::drivesForward(int lane, eGameMode mode) {
  return !(mode == eGameMode::TwoWay && (lane == 1 || lane == 2));
}

float IACarController::cruiseSpeed(int lane, eGameMode mode) {
  float v = laneSpeed(lane);
  return drivesForward(lane, mode) ? v : -0.5f * v;
}

float IACarController::laneChangeStep(float x, float targetX, float dt) {
  return moveTowards(x, targetX, cLaneChangeSpeed * dt);
}

void IACarController::awake() {
  _game = findRun(engine());
  _gameMode = Configuration::Instance().getGameMode();
  lanes_ = LaneGeometry::of(engine(), _game.get());
  _desplazamientoCarril = lanes_.laneWidth() * 0.5f;
  box_ = gameObject().getComponent<BoxCollider>();
  hits_.reserve(16);
  rememberBody();
  // The engine sound starts only once the rider comes near; its clip is read now, not then.
  if (auto* s = gameObject().getComponent<AudioSource>()) {
    s->preload(s->clip);
    s->setEnabled(false);
  }
  // Traffic vehicles all come from the pool, made before the first run; any made later
  // (outside blocks) would be traffic created during a run.
  auto& rc = worldreport::counters(engine());
  Transform* root = transform().root();
  if (rc.runStarted && !(root && root->gameObject().tag == tags::kIACarBlock)) ++rc.trafficCreatedDuringRun;
  if (_lights.XenonLeft && _lights.XenonRight) {
    bool night = Configuration::Instance().getNightMode();
    _lights.XenonLeft->setActive(night);
    _lights.XenonRight->setActive(night);
  }
}

float IACarController::length() const {
  if (BoxCollider* b = box_.get()) return b->size.z * std::fabs(transform().lossyScale().z);
  return 4.f;
}

float IACarController::width() const {
  if (BoxCollider* b = box_.get()) return b->size.x * std::fabs(transform().lossyScale().x);
  return 1.8f;
}

GameObject* IACarController::rider() {
  if (RunLink* g = _game.get()) return g->getPlayerCar();
  if (!rider_) rider_ = engine().findWithTag(tags::kPlayerCar);
  return rider_.get();
}

// ---- placing and parking ----

void IACarController::setIsActive(bool v) {
  _isActive = v;
  if (v) return;
  transform().setPosition({0, 0, 0});
  init();
}

void IACarController::init() {
  _angulo = 0;
  _forward = false;
  _colision = false;
  _playerCarCollision = false;
  _isActive = false;
  _numeroCarril = 0;
  velocity = 0;
  _targetVelocity = 0;
  cambioCarrilAutomatico = false;
  _ligthsTimer = 0;
  // A reused oncoming vehicle would otherwise keep a stale crossing-car sighting.
  transversaldetect = false;
  cancelInvoke("cambiarCarrilAutomatico");
  // A make-way request still pending belongs to the vehicle's previous life.
  cancelInvoke("cambiarCarril");
  // Parked means as the pool made it: a wreck drives again when it is placed again.
  restoreBody();
  setEnabled(true);
  if (auto* s = gameObject().getComponent<AudioSource>()) s->setEnabled(false);
}

void IACarController::setNumeroCarril(int n) {
  _numeroCarril = n;
  _targetPosX = lanes_.laneCenter(n);
}

void IACarController::cambiarCarrilAutomatico() {
  if (!cambioCarrilAutomatico) return;
  invoke("cambiarCarrilAutomatico", 4.f);
  cambiarCarril();
}

void IACarController::setCambioCarrilAutomatico() {
  cambioCarrilAutomatico = true;
  cambiarCarrilAutomatico();
}

void IACarController::setForward(bool v) {
  _forward = v;
  if (!v) {
    _angulo = 180;
    _targetVelocity *= -0.5f;
  }
}

int IACarController::pairedLane(int lane) {
  switch (lane) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 4;
    case 4: return 3;
    default: return lane;
  }
}

void IACarController::cambiarCarril() {
  _numeroCarril = pairedLane(_numeroCarril);
  _targetPosX = lanes_.laneCenter(_numeroCarril);
}

float IACarController::secondsToLaneChange() const {
  float timer = invokeRemaining("cambiarCarrilAutomatico");
  float asked = invokeRemaining("cambiarCarril");
  if (timer < 0) return asked;
  if (asked < 0) return timer;
  return std::min(timer, asked);
}

void IACarController::applyLaneRule(float& target) {
  target = cruiseSpeed(_numeroCarril, _gameMode);
  _forward = drivesForward(_numeroCarril, _gameMode);
  if (!_forward) _angulo = 180;
}

void IACarController::setVelocity() { applyLaneRule(_targetVelocity); }

void IACarController::setVelocitySpawInicial() {
  applyLaneRule(_targetVelocity);
  float base = laneSpeedInitial(_numeroCarril);
  _targetVelocity = _forward ? base : -0.5f * base;
}

void IACarController::darLugar() {
  cancelInvoke("cambiarCarril");
  invoke("cambiarCarril", 0.2f);
}

void IACarController::setCollision() {
  if (_colision) return;
  Transform* parent = transform().parent();
  if (parent && parent->gameObject().tag == tags::kIACarBlock) transform().setParent(nullptr, true);
  _colision = true;
  Rigidbody* rb = gameObject().getComponent<Rigidbody>();
  if (!rb) {
    rb = gameObject().addComponent<Rigidbody>();
    addedBody_ = rb;
  }
  // A heavy wreck that slides and spins on the road but neither lifts nor tips.
  rb->isKinematic = false;
  rb->useGravity = false;
  rb->mass = 5000;
  rb->drag = 5;
  rb->angularDrag = 5;
  rb->freezePosition = {0, 1, 0};
  rb->freezeRotation = {1, 0, 1};
  _blinkTurnLigths = false;
  _ligthsTimer = 0;
  _hornTimer = 0.5f;
  // Off entirely: no lane change may still be pending for the wreck.
  cancelInvoke("cambiarCarrilAutomatico");
  cancelInvoke("cambiarCarril");
  setEnabled(false);
}

void IACarController::rememberBody() {
  Rigidbody* rb = gameObject().getComponent<Rigidbody>();
  bodyFromTemplate_ = rb != nullptr;
  if (!rb) return;
  bodyKinematic_ = rb->isKinematic;
  bodyGravity_ = rb->useGravity;
  bodyMass_ = rb->mass;
  bodyDrag_ = rb->drag;
  bodyAngularDrag_ = rb->angularDrag;
  bodyFreezePos_ = rb->freezePosition;
  bodyFreezeRot_ = rb->freezeRotation;
}

void IACarController::restoreBody() {
  if (Rigidbody* added = addedBody_.get()) {
    engine().destroy(added);
    addedBody_.reset();
  }
  if (!bodyFromTemplate_) return;
  Rigidbody* rb = gameObject().getComponent<Rigidbody>();
  if (!rb) return;
  rb->isKinematic = bodyKinematic_;
  rb->useGravity = bodyGravity_;
  rb->mass = bodyMass_;
  rb->drag = bodyDrag_;
  rb->angularDrag = bodyAngularDrag_;
  rb->freezePosition = bodyFreezePos_;
  rb->freezeRotation = bodyFreezeRot_;
  rb->setVelocity({0, 0, 0});
  rb->setAngularVelocity({0, 0, 0});
}

// ---- driving ----

void IACarController::fixedUpdate() {
  if (!_isActive || _colision) return;
  moveCar(engine().time().deltaTime);
}

void IACarController::moveCar(float dt) {
  Vec3 p = transform().position();
  float z = p.z + velocity * dt;
  float x = laneChangeStep(p.x, _targetPosX, dt);
  transform().setPositionAndRotation({x, 0.1f, z}, Quat::euler(0, _angulo, 0));
}

void IACarController::update() { frameStep(engine().time().deltaTime); }

void IACarController::frameStep(float dt) {
  if (_lights.XenonLeft && _lights.XenonRight) {
    bool night = Configuration::Instance().getNightMode();
    _lights.XenonLeft->setActive(night);
    _lights.XenonRight->setActive(night);
  }
  updateEngineSound();
  if (_isActive && !_colision) {
    float x = transform().position().x;
    float dx = std::fabs(x - _targetPosX);
    if (dx > 0.01f) {
      _ligthsTurnEnabled = true;
      // More than half-way into the new lane: take its speed.
      if (dx < lanes_.laneWidth() * 0.5f) setVelocity();
    }
    if (detectForwardCars()) {
      nearFresh_ = false;
      // A crossing car seen ahead brakes hard once; oncoming traffic keeps the sighting.
      Ahead ahead = transversaldetect ? Ahead::crossing : Ahead::vehicle;
      if (transversaldetect && velocity > 0) transversaldetect = false;
      velocity = speedStep(velocity, _targetVelocity, ahead, dt);
      _ligthsBrakeEnabled = true;
    } else if (detectCows()) {
      if (velocity > 0) transversaldetect = false;
      velocity = speedStep(velocity, _targetVelocity, Ahead::crossing, dt);
      _ligthsBrakeEnabled = true;
    } else {
      velocity = speedStep(velocity, _targetVelocity, Ahead::clear, dt);
    }
    // A lane change into a taken lane is called off: back to the lane it came from.
    if (detectSideCars()) cambiarCarril();
  }
  blinkTurnLigths(dt);
  ColorTurnLights(_ligthsTurnEnabled, _ligthsEmergencyEnabled, _targetPosX < transform().position().x);
  ColorBrakeLights(_ligthsBrakeEnabled);
  _ligthsTurnEnabled = false;
  _ligthsBrakeEnabled = false;
  _ligthsEmergencyEnabled = false;
}

// ---- looking around ----

GameObject* IACarController::hitObject(const RaycastHit& h) {
  if (Transform* t = h.transform()) return &t->gameObject();
  return h.gameObject();
}

bool IACarController::isSelf(const RaycastHit& h) const {
  GameObject* o = hitObject(h);
  return o == &gameObject() || (h.collider && &h.collider->gameObject() == &gameObject());
}

bool IACarController::detectForwardCars() {
  Vec3 p = transform().position();
  float L = length();
  float zr = _forward ? p.z - L * 0.5f : p.z + L * 0.5f;
  float dir = _forward ? 1.f : -1.f;
  bool found = false;
  // (Its own body, which the rays start in, is passed over untested.)
  const Physics::Wanted others = [self = &gameObject()](const GameObject& o) { return &o != self && carsAhead()(o); };
  // One look at the broadphase for every ray of this frame's looking ahead: down at the rear,
  // ahead along the lane, and those for cows and the rider (detectCows, next).
  const float ahead = L + lookAhead(_forward);
  const Ray down{{p.x, 4.f, zr}, {0, -1, 0}};
  const Ray along{{p.x, 0.5f, zr}, {0, 0, dir}};
  Vec3 lo = down.origin, hi = lo;
  holdRay(lo, hi, down, 4.f);
  holdRay(lo, hi, along, ahead);
  Look looks[7];
  cowLooks(p, zr, L, width(), _forward, transform().forward(), looks);
  for (const Look& l : looks) holdRay(lo, hi, l.ray, l.len);
  const Physics::Wanted aheadOrCows = [self = &gameObject()](const GameObject& o) {
    return &o != self && (carsAhead()(o) || cowsOrRider()(o));
  };
  const Vec3 slack{0.01f, 0.01f, 0.01f};
  nearFresh_ = true;
  if (!Physics::gatherInBox(lo - slack, hi + slack, near_, aheadOrCows, kAllLayers, kSolidOnly)) return false;
  auto scan = [&](const Ray& ray, float len, int mask) {
    Physics::raycastAll(near_, ray, hits_, len, mask, kSolidOnly, others);
    for (const RaycastHit& h : hits_) {
      if (isSelf(h)) continue;
      GameObject* o = hitObject(h);
      if (!o) continue;
      if (o->name == names::kTransversalCar) {
        transversaldetect = true;
        found = true;
      } else if (o->tag == tags::kPlayerCar) {
        found = true;
      } else if (o->tag == tags::kIACar) {
        float oz = o->transform().position().z;
        if (_forward ? oz > p.z : oz < p.z) found = true;
      }
    }
  };
  scan(down, 4.f, m_mask);
  scan(along, ahead, kAllLayers);
  return found;
}

bool IACarController::detectCows() {
  Vec3 p = transform().position();
  float L = length();
  float zr = _forward ? p.z - L * 0.5f : p.z + L * 0.5f;
  Look looks[7];
  cowLooks(p, zr, L, width(), _forward, transform().forward(), looks);
  // Mostly no cow and no rider is anywhere near: the gathering made for looking ahead holds
  // whatever these rays could meet (or, alone, one look at what is around them).
  if (!nearFresh_) {
    Vec3 lo = looks[0].ray.origin, hi = lo;
    for (const Look& l : looks) holdRay(lo, hi, l.ray, l.len);
    const Vec3 slack{0.01f, 0.01f, 0.01f};
    Physics::gatherInBox(lo - slack, hi + slack, near_, cowsOrRider(), kAllLayers, kSolidOnly);
  }
  nearFresh_ = false;
  if (near_.empty()) return false;
  for (const Look& l : looks) {
    Physics::raycastAll(near_, l.ray, hits_, l.len, kAllLayers, kSolidOnly, l.side == 0 ? cowsOrRider() : cows());
    for (const RaycastHit& hit : hits_) {
      if (isSelf(hit)) continue;
      GameObject* o = hitObject(hit);
      if (!o) continue;
      if (l.side == 0) {
        if (o->tag == tags::kCow || o->tag == tags::kPlayerCar) return true;
        continue;
      }
      if (o->tag != tags::kCow) continue;
      auto* cow = o->getComponent<CowController>();
      bool fromLeft = cow && cow->AIzqCow();
      if (l.side > 0 ? !fromLeft : fromLeft) return true;
    }
  }
  return false;
}

bool IACarController::detectSideCars() {
  Vec3 p = transform().position();
  float c = lanes_.laneCenter(_numeroCarril);
  float s = std::fabs(p.x - c);
  if (s <= 0.1f) return false;
  float L = length();
  float z0 = p.z - cSideCheckBehind * L;
  auto anyOther = [&](const Ray& ray, float len) {
    Physics::raycastAll(ray, hits_, len, m_mask, kSolidOnly);
    for (const RaycastHit& h : hits_)
      if (!isSelf(h)) return true;
    return false;
  };
  if (anyOther(Ray{{p.x, 0.5f, z0}, {p.x < c ? 1.f : -1.f, 0, 0}}, s)) return true;
  return anyOther(Ray{{c, 0.5f, z0}, {0, 0, 1}}, (cSideCheckBehind + cSideCheckAhead) * L);
}

// ---- lights and sound ----

void IACarController::blinkTurnLigths(float dt) {
  if (!_ligthsTurnEnabled && !_ligthsEmergencyEnabled) return;
  _ligthsTimer += dt;
  if (_ligthsTimer > 0.25f) {
    _ligthsTimer = 0;
    _blinkTurnLigths = !_blinkTurnLigths;
  }
}

void IACarController::ColorTurnLights(bool pTurn, bool pEmergency, bool pLeft) {
  GameObject* left = _lights.TurnLeft.get();
  GameObject* right = _lights.TurnRight.get();
  if (!left || !right) return;
  if (pEmergency) {
    left->setActive(_blinkTurnLigths);
    right->setActive(_blinkTurnLigths);
  } else if (pTurn) {
    left->setActive(pLeft && _blinkTurnLigths);
    right->setActive(!pLeft && _blinkTurnLigths);
  } else {
    left->setActive(false);
    right->setActive(false);
  }
}

void IACarController::ColorBrakeLights(bool pEnabled) {
  GameObject* left = _lights.BrakeLeft.get();
  GameObject* right = _lights.BrakeRight.get();
  if (!left || !right) return;
  left->setActive(pEnabled || _nightMode);
  right->setActive(pEnabled || _nightMode);
}

void IACarController::updateEngineSound() {
  // (Kept once found: no search of the components every frame.)
  AudioSource* s = engineSound_.get();
  if (!s) {
    s = gameObject().getComponent<AudioSource>();
    engineSound_ = s;
  }
  if (!s || s->enabled() || !_isActive) return;
  GameObject* r = rider();
  if (!r) return;
  if (std::fabs(transform().position().z - r->transform().position().z) <= s->maxDistance) s->setEnabled(true);
}

}  // namespace sk
