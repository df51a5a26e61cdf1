/*
 * Drives a motorcycle, the player's or the race opponent's: reads its records from content, sets
 * it up, turns input into motion, lights and wheel visuals, and settles what a contact does. In
 * update the opponent logic, a driver component or outside controls fill inputer; driveStep then
 * turns it into velocity through the drive:: functions, and the wheels, position limits and lights
 * follow. The object's tag selects the role throughout. start finds the run manager first, because
 * the later setup steps and the contact rules work through _game. A hard hit on traffic leads to
 * throwRider, which destroys this component and so ends the driving.
 */
#include "motorcycle/CarController.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "market/Store.h"
#include "motorcycle/AnimatorToRagdoll.h"
#include "motorcycle/CameraController.h"
#include "motorcycle/ChoqueController.h"
#include "motorcycle/ConfigCar.h"
#include "motorcycle/OvertakeCollider.h"
#include "motorcycle/SoundController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "core/Common.h"
#include "core/Configuration.h"
#include "core/Links.h"
#include "core/Names.h"
#include "core/RoadFigures.h"
#include "core/PrefabsList.h"
#include "services/VdAds.h"

namespace sk {

// ---- nested records in content: written as objects keyed by their field names ----

namespace {

template <class R>
struct RecordField {
  const char* name;
  std::function<std::string(const json&, R&, LoadContext&, Component&)> read;
};

// Ties a JSON key to a struct member. The member's type picks the FieldCodec, so a member of a new
// type needs its own codec before it can be listed. The name is kept as a bare pointer and must
// outlive the table, as string literals do.
template <class R, class M>
RecordField<R> rf(const char* name, M R::*m) {
  return {name, [m](const json& j, R& r, LoadContext& ctx, Component& c) { return FieldCodec<M>::read(j, r.*m, ctx, c); }};
}

// Walks the keys present in the JSON, not the table, so a member that is not mentioned keeps its
// default. Reading stops at the first error, and members read before it stay written in v. An
// empty string means success.
template <class R>
std::string readRecord(const json& j, R& v, LoadContext& ctx, Component& c, const std::vector<RecordField<R>>& fields) {
  if (!j.is_object()) return "expects an object";
  for (auto it = j.begin(); it != j.end(); ++it) {
    auto f = std::find_if(fields.begin(), fields.end(), [&](const RecordField<R>& x) { return it.key() == x.name; });
    // An unknown key is an error, so a misspelt field name is reported instead of silently leaving
    // the default in place.
    if (f == fields.end()) return "has no field \"" + it.key() + "\"";
    auto err = f->read(*it, v, ctx, c);
    // Errors gain a prefix at each level, so a nested one reads as a path, for example: field
    // "isFront" followed by the inner codec's message.
    if (!err.empty()) return "field \"" + it.key() + "\" " + err;
  }
  return {};
}

}  // namespace

template <>
struct FieldCodec<drive::Wheel> {
  static std::string read(const json& j, drive::Wheel& v, LoadContext& ctx, Component& c) {
    using W = drive::Wheel;
    static const std::vector<RecordField<W>> fields = {rf("transform", &W::transform), rf("collider", &W::collider),
                                                       rf("psSmoke", &W::psSmoke),     rf("isFront", &W::isFront),
                                                       rf("_skidmark", &W::_skidmark)};
    return readRecord(j, v, ctx, c, fields);
  }
};

template <>
struct FieldCodec<drive::Engine> {
  static std::string read(const json& j, drive::Engine& v, LoadContext& ctx, Component& c) {
    using E = drive::Engine;
    static const std::vector<RecordField<E>> fields = {
        rf("gearRatios", &E::gearRatios), rf("currentGear", &E::currentGear), rf("_force", &E::_force),
        rf("minRPM", &E::minRPM),         rf("upgradeLevel", &E::upgradeLevel), rf("_maxRPM", &E::_maxRPM),
        rf("RPM", &E::RPM)};
    auto err = readRecord(j, v, ctx, c, fields);
    if (!err.empty()) return err;
    // Compares each ratio with the one before, starting at index 1 so that an empty or one-gear
    // list passes. Equal neighbours fail too: 3, 2, 2 is refused at the third value. The negated
    // test also refuses NaN.
    for (size_t i = 1; i < v.gearRatios.size(); ++i)
      if (!(v.gearRatios[i] < v.gearRatios[i - 1])) return "field \"gearRatios\" must fall from first to last gear";
    // The falling order alone would let the last gears reach zero or below, for example 2, 1, 0,
    // and says nothing about a one-gear list, so the sign is tested separately.
    for (float r : v.gearRatios)
      if (!(r > 0)) return "field \"gearRatios\" must be above 0";
    return {};
  }
};

template <>
struct FieldCodec<drive::BreakSystem> {
  static std::string read(const json& j, drive::BreakSystem& v, LoadContext& ctx, Component& c) {
    using B = drive::BreakSystem;
    static const std::vector<RecordField<B>> fields = {rf("upgradeLevel", &B::upgradeLevel),
                                                       rf("_breakForce", &B::_breakForce)};
    return readRecord(j, v, ctx, c, fields);
  }
};

template <>
struct FieldCodec<drive::Handling> {
  static std::string read(const json& j, drive::Handling& v, LoadContext& ctx, Component& c) {
    using H = drive::Handling;
    static const std::vector<RecordField<H>> fields = {rf("upgradeLevel", &H::upgradeLevel),
                                                       rf("_handlingForce", &H::_handlingForce)};
    return readRecord(j, v, ctx, c, fields);
  }
};

// ---- the run report: the player's motorcycles of this engine ----

namespace {

// Held per engine through world().local and not in the component, so the figures outlast a
// motorcycle that throwRider destroys.
struct RideFigures {
  float maxKph = 0;
  int gearChanges = 0;
};

// The constant exists only for its initialiser, which registers the contributor at program start;
// nothing reads its value.
[[maybe_unused]] const bool kReportRegistered = report::addContributor("motorcycle", [](const sk::Engine& e, nlohmann::json& out) {
  const RideFigures& f = e.local<RideFigures>();
  out["max_kph"] = f.maxKph;
  out["gear_changes"] = f.gearChanges;
});

const Color kRed{1, 0, 0, 1};
const Color kBlack{0, 0, 0, 1};
constexpr float kBrakeLightIntensity = 6.25f;
constexpr float kNightTailLightIntensity = 0.5f;
constexpr float kHornRange = 20.f;
constexpr float kSlideStep = 0.05f;

bool nightMode() { return Configuration::Instance().getNightMode(); }

// The object that carries `tag`: the collider's own, or the root of its tree.
GameObject* rootOf(GameObject* o) {
  if (!o) return nullptr;
  return &o->transform().root()->gameObject();
}

}  // namespace

void CarController::describe(Fields<CarController>& f) {
  f.field("_configCar", &CarController::_configCar)
      .field("EsMoto", &CarController::EsMoto)
      .field("_carType", &CarController::_carType)
      .field("_pinturas", &CarController::_pinturas)
      .field("_pinturaIACarRace", &CarController::_pinturaIACarRace)
      .field("_IALevel", &CarController::_IALevel)
      .field("_body", &CarController::_body)
      .field("_collider", &CarController::_collider)
      .field("wheelF", &CarController::wheelF)
      .field("wheelR", &CarController::wheelR)
      .field("engine", &CarController::engine)
      .field("breakSystem", &CarController::breakSystem)
      .field("handling", &CarController::handling)
      .field("rearLights", &CarController::rearLights)
      .field("frontLights", &CarController::frontLights)
      .field("_exhaust", &CarController::_exhaust)
      .field("_velocityReductionDistance", &CarController::_velocityReductionDistance)
      .field("_velocityIncreaseDistance", &CarController::_velocityIncreaseDistance)
      .field("_velocityReductionFactor", &CarController::_velocityReductionFactor)
      .field("_velocityIncreaseFactor", &CarController::_velocityIncreaseFactor)
      .field("_turnReaction", &CarController::_turnReaction)
      .message("getKPH", &CarController::getKPH)
      .message("getMPH", &CarController::getMPH)
      .message("getDistance", &CarController::getDistance)
      .message("getGearChanges", &CarController::getGearChanges)
      .message("getCarType", &CarController::getCarType)
      .message("StopEngine", &CarController::StopEngine)
      .message("setBrakePlayer", &CarController::setBrakePlayer)
      .message("getBrakePlayer", &CarController::getBrakePlayer)
      .message("setPlayerColor", &CarController::setPlayerColor)
      .message("setIACarRaceColor", &CarController::setIACarRaceColor)
      .message("PinturasLenght", &CarController::PinturasLenght)
      .message("tocarBocina", &CarController::tocarBocina)
      .message("generateFlames", &CarController::generateFlames)
      .message("loadUpgrades", &CarController::loadUpgrades)
      .message("getWheelRadius", &CarController::getWheelRadius)
      .message("getInputerVertical", &CarController::getInputerVertical)
      .message("predictedTopKph", &CarController::predictedTopKph);
}

// ---- helpers ----

Rigidbody* CarController::body() const { return gameObject().getComponent<Rigidbody>(); }
// A motorcycle with neither this tag nor the opponent's takes the player's branch in start and
// update, but loadUpgrades gives it the top levels.
bool CarController::isPlayer() const { return gameObject().compareTag(tags::kPlayerCar); }
bool CarController::isOpponent() const { return gameObject().compareTag(tags::kIACarRace); }

// Keeps the wheel rays in WheelActions from resting a wheel on the motorcycle itself. A collider
// counts as own through its rigidbody, its object or its place below this transform. Null is not
// own.
bool CarController::isOwn(const Collider* c) const {
  if (!c) return false;
  if (Rigidbody* rb = c->attachedRigidbody(); rb && &rb->gameObject() == &gameObject()) return true;
  return &c->gameObject() == &gameObject() || c->transform().isChildOf(&transform());
}

// Looks only at the rider's direct parent. With several matches the last one stays in the slot;
// with none the slot is left as it was. conductors_ is a reused buffer, refilled on each call.
void CarController::findConductor(const char* parentTag, Handle<GameObject>& slot) {
  world().findGameObjectsWithTag(tags::kConductor, conductors_);
  for (GameObject* o : conductors_) {
    Transform* p = o->transform().parent();
    if (p && p->gameObject().compareTag(parentTag)) slot = o;
  }
}

// ---- creation ----

void CarController::start() {
  sk::Engine& e = world();
  Configuration& config = Configuration::Instance();
  // 1.
  if (RunLink* run = findRun(e)) {
    // Set before the later steps of start because they read both: opponentLevels takes the game
    // mode from _game, and reflectColor picks the night shade only when _inGame is true.
    _inGame = true;
    _game = run;
    for (auto& l : frontLights)
      if (Light* light = l.get()) light->setEnabled(config.getNightMode());
  } else {
    _inGame = false;
    if (auto* listener = gameObject().getComponent<AudioListener>()) listener->setEnabled(false);
    for (auto& l : frontLights)
      if (Light* light = l.get()) light->setEnabled(false);
  }
  // 2.
  engine.setCarType(_carType, Configuration::Instance().getCoeficienteUpgrade(_carType));
  if (Rigidbody* rb = body()) rb->centerOfMass = {0, 0.1f, 0};
  speedometer = Speedometer{};
  inputer = Inputer{};
  // 3.
  if (GameObject* p = e.findWithTag(tags::kPrefabsList))
    if (auto* list = p->getComponent<PrefabsList>()) {
      // Without a prefabs list these stay as they were; makeSpark and generateFlames return early
      // on an empty prefab, so the motorcycle still works without effects.
      _sparkPrefab = list->getSpark();
      _FlamesPrefab = list->getCarFlames();
      _nitroFlamesPrefab = list->getCarNitroFlames();
    }
  _IACarRaceLeft = false;
  _playSkidSound = false;
  _skidSoundTime = 0;
  // 4.
  loadUpgrades();
  // 5.
  if (isOpponent()) {
    if (auto* listener = gameObject().getComponent<AudioListener>()) e.destroy(listener);
    setIACarRaceColor();
  } else {
    int paint = config.getPlayerCarColor(_carType);
    if (!setPlayerColor(paint)) {
      // A stored paint this motorcycle does not have (an old or damaged store) reads as its first.
      log::warning("settings: paint " + std::to_string(paint) + " is not one of the " +
                   std::to_string(PinturasLenght()) + " paints of this motorcycle; using paint 0");
      // Paint 0 is refused as well when the motorcycle has no paints, and its materials then keep
      // their own colours.
      setPlayerColor(0);
    }
    wheelR.setSkidmark();
    // In the garage, and for the opponent, _camara is not looked up here, so every later use of it
    // tests for null first.
    if (!e.find(names::kGarageNew))
      if (GameObject* cam = e.find(names::kMainCamera)) _camara = cam->getComponent<CameraController>();
  }
  // 6.
  if (CameraController* cam = _camara.get()) {
    cam->setEnabled(true);
    cam->setCameraInCollision(false);
  }
  // 7.
  EsMoto = true;
  // 8.
  if (GameObject* s = e.find(names::kSoundController))
    if (auto* sound = s->getComponent<SoundController>()) sound->playAllSound();
  // 9.
  startRoutine(FindPlayerCarAsync());
  started_ = true;
}

// Each side of a race searches for the other's tag, once per frame, since the two motorcycles need
// not appear in the same frame. An object that carries the tag but no CarController does not end
// the wait.
Routine CarController::FindPlayerCarAsync() {
  const char* wanted = isPlayer() ? tags::kIACarRace : tags::kPlayerCar;
  // An endless highway run has no opponent to wait for: no look-up every frame for nothing.
  if (RunLink* run = runOf(_game, world()); run && isPlayer()) {
    eGameMode mode = run->getGameMode();
    if (mode == eGameMode::OneWay || mode == eGameMode::TwoWay) co_return;
  }
  while (!_oponentCar) {
    if (GameObject* o = world().findWithTag(wanted))
      if (o != &gameObject()) _oponentCar = o->getComponent<CarController>();
    if (_oponentCar) break;
    co_await nextFrame();
  }
}

// ---- every frame ----

void CarController::update() {
  float dt = world().time().deltaTime;
  // (Looked up again only once the run manager has gone.)
  if (!runOf(_game, world())) {
    // Without a run manager there is no input, drive or wheel work, but frameEnd still runs so
    // that the tail lights follow night mode.
    _inGame = false;
    frameEnd(dt);
    return;
  }
  _inGame = true;
  bool night = nightMode();
  for (auto& l : frontLights)
    if (Light* light = l.get()) light->setEnabled(night);

  if (isOpponent()) {
    updateInputIACarRace();
  } else {
    // A driver component on the motorcycle (the autopilot) decides this frame's input.
    for (const auto& c : gameObject().components())
      if (auto* d = dynamic_cast<CarDriver*>(c.get()); d && c->enabled()) {
        // The first enabled driver wins and the rest are not asked. With none, inputer keeps what
        // the outside controls wrote.
        d->drive(*this);
        break;
      }
  }
  if (!_Conductor) findConductor(tags::kPlayerCar, _Conductor);
  // The race-end brake holds whatever the controls wrote this frame: the HUD that drives the
  // player's motorcycle ticks before it.
  if (_brakePlayer) inputer.vertical = -1;

  // The horn control reaches the horn once per press.
  bool horn = inputer.horn;
  // Cleared after reading, so a control has to set it again in each frame it is held. hornHeld_
  // remembers the previous frame, and only a change from false to true sounds: held, held,
  // released, held sounds in the first and fourth frames.
  inputer.horn = false;
  if (horn && !hornHeld_ && isPlayer()) tocarBocina();
  hornHeld_ = horn;

  driveStep(dt);
  // Must come before both WheelActions calls, which cast their rays against the underWheels_ list
  // filled here. It runs once for the pair instead of searching the scene per wheel.
  gatherUnderWheels();
  WheelActions(wheelF);
  WheelActions(wheelR);
  limitMovements();
  frameEnd(dt);
}

// Sets velocity only. Throttle is not applied here: it reaches the road as rear wheel torque in
// WheelActions, while steering and braking change the body's speed directly. World x is sideways
// and world z is along the road.
void CarController::driveStep(float dt) {
  Rigidbody* rb = body();
  speedometer.CalcSpeed(transform().position(), rb ? rb->velocity().z : 0.f);
  // Worked out for the gear in use before ShiftGears may change it, so after a shift the new
  // gear's RPM shows from the next frame.
  engine.RPM = CalcEngineRPM(engine.currentGear);
  ShiftGears();
  if (isPlayer()) {
    RideFigures& fig = world().local<RideFigures>();
    fig.maxKph = std::max(fig.maxKph, speedometer.KPH);
  }

  RunLink* game = _game.get();
  if (!game || !rb) return;
  if (game->getGameState() != eGameState::play) {
    // A finished race ends the run at once (won or lost): the race-end brake still stops the bike.
    if (_brakePlayer) {
      ConfigCar* config = _configCar.get();
      Vec3 v = rb->velocity();
      v.z = drive::brakeForward(v.z, breakSystem.breakForce(), isPlayer(), config ? config->BreakForce() : 1.f, dt);
      rb->setVelocity(v);
    }
    return;
  }
  Vec3 v = rb->velocity();
  float h = handling.handlingForce();
  float vx = drive::steer(v.x, transform().position().x, inputer.horizontal, h, dt);
  // The cast drops the fraction: 1 and -1 reach the camera unchanged, while 0.7 or -0.4 arrives as
  // 0, so the camera reacts only to a full press.
  if (CameraController* cam = _camara.get()) cam->setAcelerate(int(inputer.vertical));
  vx = drive::limitSideways(vx, h);
  // Comes after limitSideways so that the push from touching the other motorcycle is not cut down
  // by the handling limit.
  vx = drive::pushStep(_choquePlayerIA, timerChoque, vx, dt);
  setearValAnimacion("Doblar");
  float vz = v.z;
  if (inputer.vertical < 0) {
    ConfigCar* config = _configCar.get();
    vz = drive::brakeForward(vz, breakSystem.breakForce(), isPlayer(), config ? config->BreakForce() : 1.f, dt);
  }
  // The vertical speed is passed through untouched, which leaves falling and bumps to the
  // simulation.
  rb->setVelocity({vx, rb->velocity().y, vz});
}

void CarController::frameEnd(float dt) {
  if (isPlayer()) {
    if (drive::skidSoundStep(_skidSoundTime, _playSkidSound, inputer.horizontal, inputer.vertical, speedometer.KPH, dt))
      if (RunLink* game = _game.get(); game && _inGame) game->playSkidSound();
  }
  if (inputer.vertical < 0 || nightMode())
    ColorRearLights(kRed, true);
  else
    ColorRearLights(kBlack, false);
  // update sets the held brake only after its early return for a missing run manager, so this line
  // also keeps vertical at -1 in those frames.
  if (_brakePlayer) inputer.vertical = -1;
}

// ---- drive model ----

float CarController::CalcEngineRPM(int gearIndex) const {
  // The rear wheel is the driven one, so its speed stands for the engine's. A missing collider
  // reads as a wheel at rest.
  WheelCollider* wc = wheelR.collider.get();
  return engine.calcRPM(wc ? wc->rpm() : 0.f, gearIndex);
}

void CarController::ShiftGears() {
  WheelCollider* wc = wheelR.collider.get();
  if (engine.shift(wc ? wc->rpm() : 0.f)) {
    ++gearChanges_;
    // gearChanges_ counts for this motorcycle, whoever rides it; the run report counts the
    // player's shifts only.
    if (isPlayer()) ++world().local<RideFigures>().gearChanges;
  }
}

// Gives the ray from the wheel's anchor down along the suspension. Returns false, with ray and
// length untouched, when the collider or the visual is missing.
bool CarController::wheelLook(const Wheel& wheel, Ray& ray, float& length) {
  WheelCollider* wc = wheel.collider.get();
  if (!wc || !wheel.transform.get()) return false;
  Transform& ct = wc->transform();
  ray = Ray{ct.transformPoint(wc->center), -ct.up()};
  // The ray reaches the bottom of the tyre at full extension. With a suspension of 0.2, a radius
  // of 0.3 and a height scale of 1 it is 0.5 long.
  length = (wc->suspensionDistance + wc->radius) * transform().lossyScale().y;
  return true;
}

void CarController::gatherUnderWheels() {
  // One look at the broadphase for both wheels' rays.
  Vec3 lo{kInfinity, kInfinity, kInfinity}, hi = -lo;
  bool any = false;
  for (const Wheel* w : {&wheelF, &wheelR}) {
    Ray ray;
    float len = 0;
    if (!wheelLook(*w, ray, len)) continue;
    any = true;
    // Both ends of each ray widen the box. lo starts at plus infinity and hi at minus infinity, so
    // the first point sets both; with no usable wheel they would stay inverted, hence the return
    // below.
    for (Vec3 q : {ray.origin, ray.origin + ray.direction * len}) {
      lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
      hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
    }
  }
  if (!any) return;
  // Two upright rays in line with the road give a box of no width; the slack gives it some
  // thickness and covers rounding at the ray ends.
  const Vec3 slack{0.01f, 0.01f, 0.01f};
  Physics::gatherInBox(lo - slack, hi + slack, underWheels_, {}, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore);
}

void CarController::WheelActions(Wheel& wheel) {
  WheelCollider* wc = wheel.collider.get();
  if (!wc) return;
  wc->motorTorque =
      wheel.isFront ? 0.f : drive::rearTorque(engine, m_engineRPMFactor, inputer.vertical, speedometer.KPH);

  if (GameObject* visual = wheel.transform.get()) {
    Transform& ct = wc->transform();
    Ray down;
    float len = 0;
    // The result can be ignored: the collider and the visual, its two conditions, have both been
    // tested above.
    wheelLook(wheel, down, len);
    Vec3 c = down.origin;
    Vec3 u = ct.up();
    float s = transform().lossyScale().y;
    float r = wc->radius, d = wc->suspensionDistance;
    // The wheel hangs at full extension unless the ray finds ground. With ground, its centre sits
    // one scaled radius above the hit point instead.
    Vec3 place = c - u * (s * d);
    Physics::raycastAll(underWheels_, down, hits_, len, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, {});
    // Takes the first hit that is not the motorcycle's own and stops, so it relies on hits_
    // running from near to far.
    for (const RaycastHit& hit : hits_)
      if (!isOwn(hit.collider)) {
        place = hit.point + u * (s * r);
        break;
      }
    // The remainder keeps the stored angle within one turn, so a long ride does not wear away the
    // float's precision.
    wheel.rotationValue = std::fmod(wheel.rotationValue + wc->rpm() * drive::cSpinPerRpm * world().time().fixedDeltaTime, 360.f);
    Quat spin = Quat::euler(wheel.rotationValue, wheel.isFront ? inputer.horizontal * drive::cFrontSteerVisual : 0.f, 0);
    visual->transform().setPositionAndRotation(place, ct.rotation() * spin);
  }

  if (GameObject* mark = wheel.getSkidmark()) {
    // skidStep answers with a sign: positive shows the mark, negative hides it, and zero leaves it
    // alone, so the object is switched only on a change.
    int change = drive::skidStep(wheel.skidmarkTime, inputer.vertical, speedometer.KPH, world().time().fixedDeltaTime);
    if (change > 0) mark->setActive(true);
    if (change < 0) mark->setActive(false);
  }
}

void CarController::limitMovements() {
  Rigidbody* rb = body();
  Vec3 p = transform().position();
  Vec3 v = rb ? rb->velocity() : Vec3{};
  // Works from the position after driving and the sideways speed. The result carries the corrected
  // position, the rotation to show and whether the motorcycle is to fall.
  drive::Pose pose = drive::limitPose(p, v.x);
  if (pose.fall && rb) rb->setVelocity({v.x, drive::cFallSpeed, v.z});
  // Teleport only when a limit moved the motorcycle; the simulation owns it otherwise.
  if (pose.position.x != p.x || pose.position.y != p.y || pose.position.z != p.z) transform().setPosition(pose.position);
  Quat q = Quat::euler(pose.euler);
  Quat now = transform().rotation();
  // Writes the rotation only when it differs noticeably, for the same reason as the position: a
  // needless write would interfere with the simulation.
  if (std::fabs(q.x - now.x) + std::fabs(q.y - now.y) + std::fabs(q.z - now.z) + std::fabs(q.w - now.w) > 1e-6f)
    transform().setRotation(q);
}

void CarController::ColorRearLights(Color color, bool pEnabled) {
  bool braking = inputer.vertical < 0;
  bool night = nightMode();
  for (auto& l : rearLights) {
    Light* light = l.get();
    if (!light) continue;
    light->color = color;
    light->setEnabled(pEnabled);
    // Braking is tested first, so at night the lights still rise from 0.5 to 6.25. With neither,
    // intensity is left alone, since frameEnd switches the lights off in that case.
    if (braking)
      light->intensity = kBrakeLightIntensity;
    else if (night)
      light->intensity = kNightTailLightIntensity;
  }
}

// Acts on "Doblar" and for the player only. timerTurn carries the lean from frame to frame, so the
// rider leans gradually and not at once with the input.
void CarController::setearValAnimacion(const std::string& Anim) {
  if (Anim != "Doblar" || !isPlayer()) return;
  timerTurn = drive::leanStep(timerTurn, inputer.horizontal, world().time().deltaTime);
  if (GameObject* rider = _Conductor.get())
    if (auto* r = rider->getComponent<AnimatorToRagdoll>()) r->setAnimationTurn(timerTurn);
}

// The player's levels come from the store's upgrade tickets, where a missing store or ticket
// counts as level 0. Others start from the maximum, which opponentLevels may then replace.
void CarController::loadUpgrades() {
  engine.setCarType(_carType, Configuration::Instance().getCoeficienteUpgrade(_carType));
  if (isPlayer()) {
    auto level = [this](eUpgradeType kind) {
      Market::Store* store = Market::Store::Instance();
      auto ticket = store ? store->FindUpgradeTicket(int(_carType), int(kind)) : nullptr;
      return ticket ? ticket->upgradeLevel() : 0;
    };
    engine.upgrade(level(eUpgradeType::Engine));
    breakSystem.upgrade(level(eUpgradeType::Brake));
    handling.upgrade(level(eUpgradeType::Handling));
    return;
  }
  engine.upgrade(drive::cMaxUpgrade);
  breakSystem.upgrade(drive::cMaxUpgrade);
  handling.upgrade(drive::cMaxUpgrade);
  opponentLevels();
}

void CarController::opponentLevels() {
  RunLink* game = _game.get();
  if (!game) return;
  Configuration& config = Configuration::Instance();
  if (game->getGameMode() == eGameMode::RaceT) {
    int t = config.getLevelTournament();
    // The 28 tournament levels run through the four difficulties in turn: 1 gives 0, 4 gives 3, 5
    // gives 0 again and 28 gives 3. A level outside 1 to 28 keeps the designer's value.
    if (t >= 1 && t <= 28) _IALevel = eIALevel((t - 1) % 4);
    return;
  }
  if (game->getGameMode() != eGameMode::Race) return;
  _IALevel = config.getRaceModeDifficult();
  // In a single race the opponent is measured against the player's own purchases for the
  // opponent's motorcycle type. Brakes and handling match the tickets, and the engine adds by
  // difficulty: with a ticket level of 2 it is asked for 2, 3, 3 or 4 from Basic to Extreme.
  Market::Store* store = Market::Store::Instance();
  auto level = [&](eUpgradeType kind) {
    auto ticket = store ? store->FindUpgradeTicket(int(_carType), int(kind)) : nullptr;
    return ticket ? ticket->upgradeLevel() : 0;
  };
  int e = level(eUpgradeType::Engine);
  breakSystem.upgrade(level(eUpgradeType::Brake));
  handling.upgrade(level(eUpgradeType::Handling));
  switch (_IALevel) {
    case eIALevel::Basic:
      log::info("INTELIGENCIA B\xEF\xBF\xBDSICA.");
      engine.upgrade(e);
      break;
    case eIALevel::Medium:
      log::info("INTELIGENCIA MEDIA.");
      engine.upgrade(e + 1);
      break;
    case eIALevel::Hard:
      log::info("INTELIGENCIA HARD.");
      engine.upgrade(e + 1);
      _velocityReductionFactor *= 0.9f;
      _velocityIncreaseFactor *= 0.9f;
      break;
    case eIALevel::Extreme:
      log::info("INTELIGENCIA EXTREME.");
      engine.upgrade(e + 2);
      _velocityReductionFactor *= 1.5f;
      _velocityIncreaseFactor *= 1.5f;
      break;
  }
}

float CarController::getWheelRadius() const {
  WheelCollider* wc = wheelR.collider.get();
  return wc ? wc->radius : 0.f;
}

// Does not touch the speed. While a run is on, the next driveStep works the RPM out again from the
// rear wheel.
void CarController::StopEngine() {
  engine.currentGear = 0;
  engine.RPM = 0;
  if (CameraController* cam = _camara.get()) cam->DestroyEffect();
}

float CarController::predictedTopKph() const {
  return drive::predictedTopKph(engine, getWheelRadius(), m_engineRPMFactor);
}

// ---- controller ----

void CarController::setBrakePlayer(bool pBrake) {
  // Stays in force until it is set to false: update and frameEnd write full brake over the
  // controls while it is true.
  _brakePlayer = pBrake;
  inputer.SetAxis(-1, 0);
}

// The shade is chosen at the moment of painting, so it changes only when the motorcycle is painted
// again.
Color CarController::reflectColor() const {
  if (_inGame && nightMode()) return {0.025f, 0.025f, 0.025f, 1};
  return {0.1f, 0.1f, 0.1f, 1};
}

void CarController::applyPaint(GameObject& part, Color c, bool allSlots) {
  std::vector<MeshRenderer*> renderers;
  part.getComponents<MeshRenderer>(renderers);
  for (MeshRenderer* r : renderers) {
    Material& m = r->material();
    m.color = c;
    m.setColor("_ReflectColor", reflectColor());
    if (!allSlots) break;
  }
}

// Returns false for an index outside the paints and changes nothing then, which start uses to fall
// back to paint 0.
bool CarController::setPlayerColor(int pId) {
  if (pId < 0 || pId >= PinturasLenght()) return false;
  Color c = _pinturas[size_t(pId)];
  for (auto& b : _body)
    if (GameObject* part = b.get()) applyPaint(*part, c, true);
  return true;
}

// Colours another object with the same hierarchy using this motorcycle's paint and part lists.
// Parts the copy does not have are skipped.
bool CarController::paintCopy(GameObject& copy, int pId) {
  if (pId < 0 || pId >= PinturasLenght()) return false;
  Color c = _pinturas[size_t(pId)];
  for (auto& b : _body) {
    GameObject* part = b.get();
    if (!part) continue;
    // The part's path below this motorcycle names the same part of the copy.
    std::string path;
    // Climbs from the part to this motorcycle and puts each name in front: a part "Tank" below
    // "Body" gives "Body/Tank". The path stays empty when the part is the motorcycle itself, which
    // then means the copy's own root.
    for (Transform* t = &part->transform(); t && t != &transform(); t = t->parent())
      path = path.empty() ? t->gameObject().name : t->gameObject().name + "/" + path;
    Transform* same = path.empty() ? &copy.transform() : copy.transform().find(path);
    if (same) applyPaint(same->gameObject(), c, true);
  }
  return true;
}

void CarController::setIACarRaceColor() {
  for (auto& b : _body)
    if (GameObject* part = b.get()) {
      applyPaint(*part, _pinturaIACarRace, false);
      break;
    }
}

void CarController::tocarBocina() {
  RunLink* game = _game.get();
  if (!game) return;
  game->playHornSound();
  Vec3 p = transform().position();
  // Looks along the road's direction, not the motorcycle's, so a lean or turn does not aim the
  // horn aside. hits_ is shared with the wheel rays, and each cast replaces its contents.
  Physics::raycastAll(Ray{{p.x, 0.5f, p.z}, Vec3::forward()}, hits_, kHornRange);
  for (const RaycastHit& hit : hits_) {
    GameObject* o = hit.gameObject();
    // The tag and TrafficVehicle belong to the object with the body, while the collider that was
    // hit may sit on a child.
    if (Rigidbody* rb = hit.rigidbody) o = &rb->gameObject();
    if (o && o->compareTag(tags::kIACar))
      if (auto* car = o->getComponent<TrafficVehicle>()) car->darLugar();
  }
}

void CarController::generateFlames() {
  if (_FlamesPrefab.empty()) return;
  RunLink* game = _game.get();
  for (auto& point : _exhaust) {
    GameObject* at = point.get();
    if (!at) continue;
    // The flames are made children of the motorcycle so that they travel with it.
    world().instantiate(_FlamesPrefab, at->transform().position(), at->transform().rotation(), &transform());
    if (game && isPlayer()) game->playBackfireSound();
  }
}

// ---- race opponent ----

void CarController::updateInputIACarRace() { opponent_.update(*this, world().time().deltaTime); }

// The turn takes effect at once; the wait only keeps _turnRoutine non-zero for that time. Zero
// means that no turn is being held.
Routine CarController::turnOverTime(int turn, float time) {
  _obstacleTurn = turn;
  co_await waitSeconds(time);
  _turnRoutine = 0;
}

void CarController::TurnOverTime(int turn, float time) {
  // The routine may finish before startRoutine returns; only a still-running one is recorded.
  _turnRoutine = -1;
  int id = startRoutine(turnOverTime(turn, time));
  // A routine that has already ended left 0 here; storing its id over that would make the turn
  // look as if it were still running.
  if (_turnRoutine == -1) _turnRoutine = id;
}

// ---- contacts ----

void CarController::onCollisionEnter(const Collision& c) { applyContactRules(c); }

void CarController::onCollisionStay(const Collision& c) {
  if (!isPlayer() || !c.gameObject) return;
  GameObject* other = c.rigidbody ? &c.rigidbody->gameObject() : c.gameObject;
  if (!other->compareTag(tags::kIACar) && !other->compareTag(tags::kIACarRace)) return;
  Rigidbody* rb = body();
  if (!rb) return;
  Vec3 p = transform().position();
  float step = kSlideStep * world().time().timeScale;
  // Slides the motorcycle away from the vehicle while they touch: with the other at x 1.0 and this
  // one at 1.5, a call at normal time scale moves it to 1.55. At time scale 0 the step is 0, so
  // nothing moves during a pause.
  float x = other->transform().position().x < p.x ? rb->position().x + step : rb->position().x - step;
  transform().setPosition({x, p.y, p.z});
}

void CarController::applyContactRules(const Collision& c) {
  RunLink* game = _game.get();
  if (!game || !c.gameObject) return;
  Rigidbody* rb = body();
  // The struck collider may be a child, so the vehicle is taken from its rigidbody when there is
  // one. A road block is known by the tag on the root of its tree instead.
  GameObject* other = c.rigidbody ? &c.rigidbody->gameObject() : c.gameObject;
  GameObject* root = rootOf(c.gameObject);
  float k = speedometer.KPH, a = std::fabs(k);
  bool isTraffic = other->compareTag(tags::kIACar) || (root && root->compareTag(tags::kIACarBlock));
  auto halve = [rb] {
    if (rb) rb->setVelocity(rb->velocity() * 0.5f);
  };

  if (!isTraffic) {
    // 1. A crossing car or a cow hurts the player's motorcycle only.
    if (other->name == names::kTransversalCar || other->compareTag(tags::kCow) || c.gameObject->name == names::kTransversalCar ||
        c.gameObject->compareTag(tags::kCow)) {
      if (isPlayer()) game->reduceHealth(a);
      halve();
      game->playCrashSound();
      makeSpark(c);
    }
  } else {
    // 2.
    TrafficVehicle* traffic = other->getComponent<TrafficVehicle>();
    if (!traffic) traffic = c.gameObject->getComponent<TrafficVehicle>();
    bool block = root && root->compareTag(tags::kIACarBlock);
    if (traffic && !traffic->getCollision()) traffic->setCollision();
    // An ordinary vehicle hurts the player only on its first touch, remembered by the vehicle
    // itself; a block does so on each new contact.
    if (isPlayer() && (block || (traffic && !traffic->getPlayerCarCollision()))) {
      if (traffic) traffic->setPlayerCarCollision();
      Vec3 local = c.contacts.empty() ? Vec3{} : transform().inverseTransformPoint(c.contacts.front().point);
      bool hard;
      auto* blockCtl = block ? root->getComponent<TrafficBlock>() : nullptr;
      if (blockCtl && blockCtl->IsStaticBlock()) {
        hard = true;
      } else {
        bool forward = traffic ? traffic->getForward() : true;
        // A standing motorcycle touched by a vehicle going its way never takes a hard hit.
        // Otherwise one of three things makes it hard: speed above the limit, contact exactly on
        // the centre line, or contact at least 1 ahead. At low speed a contact at x 0.4, z 1.2 is
        // hard, but at x 0.4, z 0.3 it is a graze. A missing contact point reads as the centre
        // line.
        hard = (k != 0 || !forward) && (a > cHardHitKph || local.x == 0 || local.z >= 1);
      }
      if (hard) {
        // throwRider asks the engine to destroy this component, yet the steps after it still use
        // its members, so that destruction must not happen within the call.
        if (EsMoto && !ChocoLaMoto) throwRider();
        // Health is taken only while the race is on; a hard hit after the finish still wrecks the
        // motorcycle.
        if (game->getGameState() == eGameState::play) game->reduceHealth(game->getHealth() * 10);
        wreck();
      } else if (game->getHealth() == 0) {
        ChocoLaMoto = true;
        if (auto* src = gameObject().getComponent<AudioSource>()) src->stop();
        if (GameObject* rider = _Conductor.get()) ragdoll = rider->getComponent<AnimatorToRagdoll>();
        if (AnimatorToRagdoll* r = ragdoll.get()) {
          // The bodies must stop being kinematic before the push, because a kinematic body ignores
          // forces. The motorcycle's speed is handed to the rider before it is cleared below.
          r->SetChildRigidBodiesKinimatic(false);
          r->FuerzaALaEspina(rb ? rb->velocity() : Vec3{});
        }
        if (rb) rb->setVelocity({});
        if (AnimatorToRagdoll* r = ragdoll.get()) r->SetChildCollider(true);
      }
      halve();
      game->playCrashSound();
      makeSpark(c);
    }
    // 3. Knock the vehicle aside (every touch, any motorcycle).
    // (The first touch may just have given the vehicle its body: look it up now.)
    if (Rigidbody* orb = other->getComponent<Rigidbody>(); orb && !orb->isKinematic) {
      // The yaw is a tenth of the speed, signed by the side the vehicle is on: at 60 KPH a vehicle
      // at greater x turns at 6, one at smaller x at -6.
      float sign = transform().position().x < other->transform().position().x ? 1.f : -1.f;
      orb->setAngularVelocity({0, sign * a * 10 * 0.01f, 0});
      // Uses the motorcycle's speed as the steps above left it: 20 halved to 10 by the player's
      // hit sends the vehicle off at 1.
      orb->setVelocity((rb ? rb->velocity() : Vec3{}) * 0.1f);
    }
  }

  // 4. / 5. The two motorcycles of a race push apart.
  if (other->compareTag(tags::kIACarRace)) {
    // Points away from the other motorcycle: of two at x 1 and x 2, the first gets -1 and the
    // second 1. driveStep feeds it to pushStep.
    _choquePlayerIA = other->transform().position().x < transform().position().x ? 1 : -1;
    // Sounded only by the motorcycle that touched the opponent, so one touch between the two does
    // not play the crash twice.
    game->playCrashSound();
    makeSpark(c);
  } else if (other->compareTag(tags::kPlayerCar)) {
    _choquePlayerIA = other->transform().position().x < transform().position().x ? 1 : -1;
    makeSpark(c);
  }
}

void CarController::wreck() {
  // The overtake trigger goes first: nothing passing the wreck counts.
  std::vector<OvertakeCollider*> triggers;
  gameObject().getComponentsInChildren<OvertakeCollider>(triggers);
  GameObject* overtake = triggers.empty() ? nullptr : &triggers.front()->gameObject();
  for (OvertakeCollider* t : triggers) {
    t->setEnabled(false);
    t->gameObject().setActive(false);
  }
  // A fresh motorcycle carries no wreck component (it would wreck it at once): add it now.
  if (auto* w = gameObject().getComponent<ChoqueController>()) {
    // A wreck component that already names its overtake object keeps it; only an empty one gets
    // the trigger found here.
    if (!w->_Overtake) w->_Overtake = overtake;
    w->setEnabled(true);
  } else if (auto* added = gameObject().addComponent<ChoqueController>()) {
    added->_Overtake = overtake;
  }
}

void CarController::throwRider() {
  sk::Engine& e = world();
  Vec3 p = transform().position();
  // 1. The environment under the motorcycle.
  eEnvironment env = eEnvironment::Field;
  const float segment = RoadFigures::of(e).segmentLength;
  for (GameObject* road : e.findGameObjectsWithTag(tags::kRoad)) {
    if (road->name != names::kRoadBody) continue;
    float z = road->transform().position().z;
    // Finds the road segment below the motorcycle: with a length of 100, a segment at z 200 covers
    // positions between 200 and 300. Both ends are excluded, so exactly on a seam the environment
    // stays Field.
    if (z < p.z && p.z < z + segment)
      if (auto* rt = road->getComponent<RoadEnvironment>()) env = rt->getEnvironment();
  }
  CameraController* cam = _camara.get();
  if (cam) cam->CamInTunnel(env == eEnvironment::Tunnel);
  // 2.
  if (VdAds* ads = VdAds::Instance()) ads->GPUnlockIncrementalAchievement(Common::IDAchievementCrashDummy(), 1);
  // 3.
  if (RunLink* game = _game.get()) game->setRevivePosition(p);
  ChocoLaMoto = true;
  // 4. The camera follows the rider's hip from now on.
  if (GameObject* player = e.findWithTag(tags::kPlayerCar)) {
    std::vector<Transform*> hips;
    player->transform().findAllInTree("hip", hips);
    for (Transform* hip : hips) {
      // Detached so that the hip flies on its own and is no longer carried along by the
      // motorcycle's transform. With several hips the camera follows the last.
      hip->setParent(nullptr);
      if (cam) cam->setPlayerCar(&hip->gameObject());
    }
  }
  // 5.
  Rigidbody* rb = body();
  if (GameObject* rider = _Conductor.get()) ragdoll = rider->getComponent<AnimatorToRagdoll>();
  if (AnimatorToRagdoll* r = ragdoll.get()) {
    r->SetChildRigidBodiesKinimatic(false);
    r->FuerzaALaEspina(rb ? rb->velocity() : Vec3{});
  }
  // 6.
  if (rb) {
    rb->addForce((Vec3::up() + transform().forward()) * cThrowForce);
    // Cleared only after the ragdoll has taken this velocity; any earlier and the rider would drop
    // on the spot.
    rb->setVelocity({});
  }
  // 7.
  if (cam) cam->setCameraInCollision(true);
  if (AnimatorToRagdoll* r = ragdoll.get()) r->SetChildCollider(true);
  // Once this component is gone WheelActions no longer runs, so the last torque would otherwise
  // stay on the wheels and keep driving the wreck.
  if (WheelCollider* w = wheelF.collider.get()) w->motorTorque = 0;
  if (WheelCollider* w = wheelR.collider.get()) w->motorTorque = 0;
  // 8.
  e.destroy(this);
}

// Takes x and z from the first contact point but a fixed height, and does nothing when the
// collision reports no point.
void CarController::makeSpark(const Collision& c) {
  if (_sparkPrefab.empty() || c.contacts.empty()) return;
  Vec3 at = c.contacts.front().point;
  world().instantiate(_sparkPrefab, {at.x, cSparkHeight, at.z}, Quat{}, &transform());
}

SK_REGISTER_COMPONENT(CarController)

}  // namespace sk
