/*
 * Runs a ride from the countdown to the credited coins. awake prepares what lasts across rides and
 * calls init, which rebuilds road, motorcycles and traffic and enters begin. update then drives
 * the countdown into play, scores the player's motorcycle there, and asks for revive or end when
 * health or time runs out or a race gate is crossed. setRevive leads back to begin, and
 * SavePlayerGameInfo turns the score into coins. A record kept per engine holds the live Game and
 * the last figures for the report.
 */
#include "run/Game.h"

#include <algorithm>
#include <cmath>

#include "market/Store.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "core/Common.h"
#include "core/Configuration.h"
#include "core/PrefabsList.h"
#include "core/Names.h"
#include "core/RoadFigures.h"
#include "services/VdAds.h"
#include "world/RoadSequencer.h"

namespace sk {

SK_REGISTER_COMPONENT(Game)

namespace {

// The figures of the last run, kept for the report when its Game is gone.
struct Figures {
  bool any = false;
  float score = 0, distance = 0, health = 0, timer = 0, multiplier = 1, coinCoefficient = 0;
  float highSpeedTime = 0, maxHighSpeedTime = 0, oppositeDistance = 0;
  int overtakes = 0, checkpoints = 0;
};

// What an engine's runs leave for its report.
struct RunRecord {
  // A handle and not a plain pointer, so that instance() and the report find nothing once the Game
  // is gone.
  Handle<Game> live;
  Figures last;
  // Summed over the rides of this engine; init does not clear it.
  int64_t coinsCredited = 0;
};

// Copies the figures through the getters, both for a report on a live Game and for the copy that
// onDestroy leaves behind.
Figures figuresOf(const Game& g) {
  Figures f;
  f.any = true;
  f.score = g.getScore();
  f.distance = g.getDistance();
  f.health = g.getHealth();
  f.timer = g.getTimer();
  f.multiplier = g.getMultiplier();
  f.coinCoefficient = g.getCoeficienteMoney();
  f.highSpeedTime = g.getTotalHighSpeedTime();
  f.maxHighSpeedTime = g.getMaxHighSpeedTime();
  f.oppositeDistance = g.getOppositeDistance();
  f.overtakes = g.getOverTakes();
  f.checkpoints = g.getCheckPointCount();
  return f;
}

// Registered during static initialization, before an engine runs. A live Game is read at the
// moment of the report, otherwise the copy left by onDestroy is used, and an engine that had no
// Game reports the defaults in Figures.
[[maybe_unused]] const bool kReportRegistered = report::addContributor("run", [](const Engine& e, nlohmann::json& out) {
  const RunRecord& r = e.local<RunRecord>();
  Figures f = r.live ? figuresOf(*r.live.get()) : r.last;
  // Another contributor may have written the states already, so the empty list is added just when
  // the key is absent.
  if (!out.contains("states")) out["states"] = nlohmann::json::array();
  out["score"] = f.score;
  out["distance"] = f.distance;
  out["overtakes"] = f.overtakes;
  out["health"] = f.health;
  out["timer"] = f.timer;
  out["checkpoints"] = f.checkpoints;
  out["multiplier"] = f.multiplier;
  out["coin_coefficient"] = f.coinCoefficient;
  out["high_speed_time"] = f.highSpeedTime;
  out["max_high_speed_time"] = f.maxHighSpeedTime;
  out["opposite_distance"] = f.oppositeDistance;
  out["coins_credited"] = r.coinsCredited;
  // The player's motorcycle as the program ends (0 once it is gone or lies crashed).
  float kph = 0, d = 0;
  if (Game* g = r.live.get(); g && !g->readSpeedometer(kph, d)) kph = 0;
  out["kph_at_exit"] = kph;
});

// A receiver that is not in the scene is skipped silently, so a scene may leave out the labels,
// the spawner or the daylight object.
void sendTo(Engine& e, std::string_view objectName, std::string_view message, const MsgArg& arg = {}) {
  if (GameObject* o = e.find(objectName)) o->sendMessage(message, arg);
}

bool isRace(eGameMode m) { return m == eGameMode::Race || m == eGameMode::RaceT; }

// The motorcycle's controller: the component that is its RunMotorcycle.
Component* carControllerOf(GameObject* bike) {
  // Null when there is no motorcycle or it carries no RunMotorcycle.
  return bike ? componentOf(bike->getComponent<RunMotorcycle>()) : nullptr;
}

// Race bonus per motorcycle and level value per opponent level; anything outside the tables
// earns nothing.
float raceBonus(ePlayerCarType t) {
  // Indexed by the number of the enum value, so reordering ePlayerCarType would shift the bonuses.
  // Index 1 gives 1.5, while index 8 or a negative one gives 0 and with it no race bonus.
  static constexpr float kBonus[] = {1.2f, 1.5f, 1.4f, 1.3f, 1.0f, 1.6f, 1.1f, 1.0f};
  int i = int(t);
  return i >= 0 && i < int(std::size(kBonus)) ? kBonus[i] : 0.f;
}
float levelValue(eIALevel l) {
  // addcheckPoint multiplies this by raceBonus: motorcycle index 1 against level index 2 earns 1.5
  // times 50000, which is 75000 points.
  static constexpr float kValue[] = {10000, 20000, 50000, 100000};
  int i = int(l);
  return i >= 0 && i < int(std::size(kValue)) ? kValue[i] : 0.f;
}

// The bands include both their ends: level 4 still meets MotoLotus and level 5 is the first with
// MotoDucati900. Levels outside 1 to 20, 0 included, get MotoBrough.
ePlayerCarType tournamentOpponent(int level) {
  if (level >= 1 && level <= 2) return ePlayerCarType::MotoHarley;
  if (level >= 3 && level <= 4) return ePlayerCarType::MotoLotus;
  if (level >= 5 && level <= 8) return ePlayerCarType::MotoDucati900;
  if (level >= 9 && level <= 12) return ePlayerCarType::MotoDucati1199;
  if (level >= 13 && level <= 16) return ePlayerCarType::MotoDucati;
  if (level >= 17 && level <= 20) return ePlayerCarType::MotoChopper;
  return ePlayerCarType::MotoBrough;
}

// Takes the frame's delta time off the volume, so the 0.75 set by playBackNitroSound fades in
// about 0.75 s of game time. The handle is read again after each wait because the source may be
// destroyed between frames, which ends the routine.
Routine fadeOut(Handle<AudioSource> source) {
  while (AudioSource* s = source.get()) {
    // The source is left playing at volume 0; playBackNitroSound sets the volume again before it
    // plays.
    if (s->volume <= 0) {
      s->volume = 0;
      break;
    }
    s->volume = std::max(0.f, s->volume - s->engine().time().deltaTime);
    co_await nextFrame();
  }
}

}  // namespace

// Binds settings and methods to the strings they are reached by. The strings are independent of
// the C++ names, so renaming a member should leave its string alone unless its users change too.
void Game::describe(Fields<Game>& f) {
  f.field("_modoDebug", &Game::_modoDebug)
      .field("PlayerCarType", &Game::PlayerCarType)
      .field("PlayerConductorType", &Game::PlayerConductorType)
      .field("GameMode", &Game::GameMode)
      .field("MaxHealth", &Game::MaxHealth)
      .field("MinVelocityOverTake", &Game::MinVelocityOverTake)
      .field("MinVelocityHighSpeed", &Game::MinVelocityHighSpeed)
      .field("MinVelocityOppositeDistance", &Game::MinVelocityOppositeDistance)
      .field("ScoreOverTake", &Game::ScoreOverTake)
      .field("ScoreHighSpeedTime", &Game::ScoreHighSpeedTime)
      .field("ScoreDistance", &Game::ScoreDistance)
      .field("ScoreOppositeDistance", &Game::ScoreOppositeDistance)
      .field("ScoreCheckpoint", &Game::ScoreCheckpoint)
      .field("ScoreWinRace", &Game::ScoreWinRace)
      .field("RaceDistance", &Game::RaceDistance)
      .field("CheckpointInitialMultiplicator", &Game::CheckpointInitialMultiplicator)
      .field("CheckpointStepMultiplicator", &Game::CheckpointStepMultiplicator)
      .field("MaxIACarPool", &Game::MaxIACarPool)
      .field("InitialTime", &Game::InitialTime)
      .field("CheckpointTime", &Game::CheckpointTime)
      .field("CoeficienteMoneyDay", &Game::CoeficienteMoneyDay)
      .field("CoeficienteMoneyNight", &Game::CoeficienteMoneyNight)
      .field("_checkpoint", &Game::_checkpoint)
      .field("_hornSound", &Game::_hornSound)
      .field("_crashSounds", &Game::_crashSounds)
      .field("_skidSound", &Game::_skidSound)
      .field("_backfireSound", &Game::_backfireSound)
      .field("checkpointSound", &Game::checkpointSound)
      .field("AudioSourceNitro", &Game::AudioSourceNitro)
      .field("IACarHornSound", &Game::IACarHornSound)
      .field("_tutorialSprite", &Game::_tutorialSprite)
      .field("AnchoRoad", &Game::AnchoRoad)
      .field("CantidadCarriles", &Game::CantidadCarriles)
      // The run.
      .message("init", &Game::init)
      .message("crearPlayerCar", &Game::crearPlayerCar)
      .message("crearRoad", &Game::crearRoad)
      .message("crearIACarRace", &Game::crearIACarRace)
      .message("crearIACarRaceT", &Game::crearIACarRaceT)
      .message("setRevive", &Game::setRevive)
      .message("SavePlayerGameInfo", &Game::SavePlayerGameInfo)
      .message("getGameState", &Game::getGameState)
      .message("setGameState", &Game::setGameState)
      .message("setSimpleGameState", &Game::setSimpleGameState)
      // Events.
      .message("addOvertake", &Game::addOvertake)
      .message("reduceHealth", &Game::reduceHealth)
      .message("addcheckPoint", &Game::addcheckPoint)
      .message("IncCheckpointInThisGame", &Game::IncCheckpointInThisGame)
      .message("addTime", &Game::addTime)
      .message("setNitro", &Game::setNitro)
      .message("addDistance", &Game::addDistance)
      .message("addHighSpeedTime", &Game::addHighSpeedTime)
      .message("addOppositeDistance", &Game::addOppositeDistance)
      .message("addDistanceIA", &Game::addDistanceIA)
      .message("setCrashGlass", &Game::setCrashGlass)
      .message("setVioVideo", &Game::setVioVideo)
      .message("createTimeUpPopup", &Game::createTimeUpPopup)
      // Figures.
      .message("getHealth", &Game::getHealth)
      .message("getNitro", &Game::getNitro)
      .message("getScore", &Game::getScore)
      .message("getOverTakes", &Game::getOverTakes)
      .message("getTotalHighSpeedTime", &Game::getTotalHighSpeedTime)
      .message("getLastHighSpeedTime", &Game::getLastHighSpeedTime)
      .message("getDistance", &Game::getDistance)
      .message("getOppositeDistance", &Game::getOppositeDistance)
      .message("getTimer", &Game::getTimer)
      .message("getCheckPointCount", &Game::getCheckPointCount)
      .message("getPlayerWinRace", &Game::getPlayerWinRace)
      .message("getGameMode", &Game::getGameMode)
      .message("GetModoDebug", &Game::GetModoDebug)
      .message("getMinVelocityOverTake", &Game::getMinVelocityOverTake)
      .message("getCoeficienteMoney", &Game::getCoeficienteMoney)
      .message("getRaceDistance", &Game::getRaceDistance)
      .message("getCheckPointDistance", &Game::getCheckPointDistance)
      .message("getIACarDistance", &Game::getIACarDistance)
      .message("getIACarPositionX", &Game::getIACarPositionX)
      .message("getCheckPointPosition", &Game::getCheckPointPosition)
      .message("setCheckPointPosition", &Game::setCheckPointPosition)
      .message("getPlayerWinner", &Game::getPlayerWinner)
      .message("setPlayerWinner", &Game::setPlayerWinner)
      .message("getIAWinner", &Game::getIAWinner)
      .message("setIAWinner", &Game::setIAWinner)
      .message("getPlayerCar", &Game::getPlayerCar)
      .message("getIACar", &Game::getIACar)
      .message("instantiateIACars", &Game::instantiateIACars)
      .message("getIACarsActive", &Game::getIACarsActive)
      .message("getRoadCount", &Game::getRoadCount)
      .message("setRoadCount", &Game::setRoadCount)
      .message("getMaxRoadCount", &Game::getMaxRoadCount)
      .message("setMaxRoadCount", &Game::setMaxRoadCount)
      .message("getRoadType", &Game::getRoadType)
      .message("setRoadType", &Game::setRoadType)
      .message("GetSecuencia", &Game::GetSecuencia)
      .message("GetShowingTutorial", &Game::GetShowingTutorial)
      // Sound.
      .message("playHornSound", &Game::playHornSound)
      .message("playCrashSound", &Game::playCrashSound)
      .message("playSkidSound", &Game::playSkidSound)
      .message("playBackfireSound", &Game::playBackfireSound)
      .message("playBackNitroSound", &Game::playBackNitroSound)
      .message("StopBackNitroSound", &Game::StopBackNitroSound)
      .message("setMusic", &Game::setMusic);
}

// Looks in the record of the given engine, so engines living side by side do not see one another's
// Game. Null before awake and after onDestroy.
Game* Game::instance(const Engine& e) { return e.local<RunRecord>().live.get(); }
Game* Game::instance() {
  Engine* e = Engine::current();
  return e ? instance(*e) : nullptr;
}
int64_t Game::coinsCreditedTotal(const Engine& e) { return e.local<RunRecord>().coinsCredited; }

// ---- creation ----

void Game::awake() {
  Engine& e = engine();
  // Registered first, because objects created further down may ask for the Game through instance()
  // while they wake.
  e.local<RunRecord>().live = this;
  const RoadFigures& road = RoadFigures::of(e);
  // Zero or less counts as not set. The shared figures must be in place before init, which uses
  // the width to place the motorcycles and the gate.
  if (AnchoRoad <= 0) AnchoRoad = road.roadWidth;
  if (CantidadCarriles <= 0) CantidadCarriles = road.laneCount;
  // Needed before init, which resets the sequencer and asks it for the road type.
  if (!gameObject().getComponent<RoadSequencer>()) gameObject().addComponent<RoadSequencer>();
  audio = gameObject().getComponent<AudioSource>();
  // Read now what a ride would otherwise read at its first checkpoint, horn or crash.
  if (audio) {
    for (const std::string* clip : {&checkpointSound, &_hornSound, &_skidSound, &_backfireSound}) audio->preload(*clip);
    for (const std::string& clip : _crashSounds) audio->preload(clip);
  }
  Common::loadIdentifiers();
  // Must exist before init, which sets the begin state through it.
  gameState = GameState(&e);
  setMusic(true);
  Configuration& cfg = Configuration::Instance();
  if (GameObject* m = e.find(names::kMusicSource))
    if (auto* src = m->getComponent<AudioSource>()) src->volume = cfg.getMusicInGame() ? 1.f : 0.f;
  e.audio().setListenerVolume(cfg.getSound() ? 1.f : 0.f);
  if (GameObject* p = e.findWithTag(tags::kPrefabsList)) _PrefabsList = p->getComponent<PrefabsList>();
  // Made before init, which sends the pool its kInit message.
  createTrafficPool(MaxIACarPool);
  // Kept because addcheckPoint raises the multiplier during a ride and init puts this copy back.
  // With a start of 1 and a step of 0.5, two gates make it 2, and the next ride begins at 1 again.
  backUpInitialMul = CheckpointInitialMultiplicator;
  init();
}

void Game::onDestroy() {
  RunRecord& r = engine().local<RunRecord>();
  // Copied while the Game still exists, since the report may be written after it is gone.
  r.last = figuresOf(*this);
  // Another Game may have registered itself in the meantime, and its entry must stay.
  if (r.live == this) r.live.reset();
}

// ---- the run ----

void Game::init() {
  // The order matters. The settings are read before the motorcycles are made, because the mode
  // decides where they start and whether there is an opponent. The sequencer is reset before
  // crearRoad asks it for a road type, and the player's motorcycle exists before the spawner is
  // placed relative to it.
  Engine& e = engine();
  // 1. Traffic of the last run.
  clearTraffic(/*moveSpawnerToPlayer=*/false);
  // 2.-3.
  e.prefs().setInt(Configuration::kFirstRoad, 0);
  setGameState(eGameState::begin);
  // 4. The tutorial overlay until the player has seen it once.
  if (!Configuration::Instance().getTutorialShowed())
    if (GameObject* t = _tutorialSprite.get(); t && !t->activeSelf()) t->setActive(true);
  // 5.
  _timer = _modoDebug ? 0 : InitialTime;
  // The same Game serves the next ride, so a new per-ride figure has to be cleared in this list
  // too.
  _checkPointCount = 0;
  _distance = 0;
  _oppositeDistance = 0;
  _countDownCount = 0;
  _countDownTime = 0;
  _score = 0;
  _cantOverTakes = 0;
  _Nitrolevel = 0;
  _totalHighSpeedTime = 0;
  _maxHighSpeedTime = 0;
  _lastHighSpeedTime = 0;
  _playerWinRace = false;
  _clearLastHighSpeedTime = false;
  _healt = MaxHealth;
  // Lets SavePlayerGameInfo pay again, once, for the new ride.
  _coinsCredited = false;
  // 6. Re-tag first so that no road spawner finds a dying marker.
  for (GameObject* o : e.findGameObjectsWithTag(tags::kFrontLimit)) {
    o->tag = tags::kUntagged;
    e.destroy(o);
  }
  // 7.
  if (RoadSequencer* seq = sequencer()) seq->reset();
  // 8.
  Configuration& cfg = Configuration::Instance();
  // Read again at the start of a ride, so that a choice changed since the last one takes effect.
  PlayerCarType = cfg.getPlayerCarType();
  PlayerConductorType = cfg.getPlayerConductorType();
  GameMode = cfg.getGameMode();
  // 9.-10.
  crearPlayerCar(false);
  crearRoad();
  if (GameObject* spawner = e.find(names::kIACarSpawner)) {
    // The spawner starts 10 ahead of the motorcycle: one placed at z 50 puts it at z 60.
    if (GameObject* bike = _playerCar.get()) spawner->transform().setPosition({10, 0, bike->transform().position().z + 10});
    spawner->sendMessage(messages::kResetDistanceBlock);
  }
  // 11.
  if (GameMode == eGameMode::RaceT) crearIACarRaceT();
  else if (GameMode == eGameMode::Race) crearIACarRace();
  // 12.-13.
  initTrafficPool();
  // The part of the road below 40 percent of its width counts as the opposite side: on a road 20
  // wide, scoreFrame pays the extra points for x below 8.
  _maxPosOppositeDistance = AnchoRoad * 0.4f;
  _hud = e.findWithTag(tags::kHud);
  // 14.-15.
  placeCheckpoint();
  CheckpointInitialMultiplicator = backUpInitialMul;
  // 16.
  sendTo(e, names::kIACarSpawner, messages::kResetDifficultyLevel);
  sendTo(e, names::kDaylight, messages::kSetInTunnelLight, false);
  sendTo(e, names::kMainCamera, messages::kInit);
  // 17. The race judge, if there is one, learns of the new run.
  gameObject().sendMessage(messages::kOnGameInitialized, static_cast<Component*>(this));
  // 18.
  showHiScore = true;
}

// A lane count of 0 is taken as 1, giving the full road width instead of a division by zero. A
// road 20 wide with 4 lanes gives 5.
float Game::laneWidth() const { return AnchoRoad / float(std::max(1, CantidadCarriles)); }

LaneGeometry Game::lanes() const {
  // Also asked by objects that wake before this one, while the road's figures are not yet copied.
  const RoadFigures& road = RoadFigures::of(engine());
  return LaneGeometry{AnchoRoad > 0 ? AnchoRoad : road.roadWidth,
                      std::max(1, CantidadCarriles > 0 ? CantidadCarriles : road.laneCount)};
}

RoadSequencer* Game::sequencer() const { return gameObject().getComponent<RoadSequencer>(); }

namespace {
// Default values that the getters below return while there is no sequencer; the setters then drop
// the value they are given.
const RoadSequenceState kNoSequence{};
}
int Game::getRoadCount() const { return sequencer() ? sequencer()->state.roadCount : kNoSequence.roadCount; }
void Game::setRoadCount(int v) {
  if (RoadSequencer* s = sequencer()) s->state.roadCount = v;
}
int Game::getMaxRoadCount() const { return sequencer() ? sequencer()->state.maxRoadCount : kNoSequence.maxRoadCount; }
void Game::setMaxRoadCount(int v) {
  if (RoadSequencer* s = sequencer()) s->state.maxRoadCount = v;
}
eRoadType Game::getRoadType() const { return sequencer() ? sequencer()->state.roadType : kNoSequence.roadType; }
void Game::setRoadType(eRoadType v) {
  if (RoadSequencer* s = sequencer()) s->state.roadType = v;
}
int Game::GetSecuencia() const { return sequencer() ? sequencer()->state.secuencia : kNoSequence.secuencia; }

// Places the rider at the motorcycle, turns it half round and makes it a child so that it moves
// along. A sitDownCarType below 0 sends no seating message: the player's rider gets that from
// update on every frame, the opponent's gets it once here. Null when the catalogue has no template
// or nothing could be created.
GameObject* Game::createRider(ePlayerConductorType type, GameObject& bike, int sitDownCarType) {
  PrefabsList* list = _PrefabsList.get();
  TemplateRef t = list ? list->getPlayerConductor(type) : TemplateRef();
  if (t.empty()) {
    log::warning("Game: no rider template for rider type " + std::to_string(int(type)));
    return nullptr;
  }
  GameObject* rider = engine().instantiate(t, bike.transform().position(), Quat{});
  if (!rider) return nullptr;
  if (sitDownCarType >= 0) rider->sendMessage(messages::kSetSitDown, sitDownCarType);
  rider->transform().rotate({0, 180, 0});
  rider->transform().setParent(&bike.transform());
  return rider;
}

// Replaces the player's motorcycle and rider, for a new ride or after a revive. The handles are
// cleared before a step can fail, so an early return leaves the run without a motorcycle, not with
// one about to vanish.
void Game::crearPlayerCar(bool revive) {
  Engine& e = engine();
  if (GameObject* old = _playerCar.get()) e.destroy(old);
  if (GameObject* old = _playerConductor.get()) e.destroy(old);
  _playerCar.reset();
  _playerConductor.reset();
  _playerCarController.reset();
  // onApplicationPause ignores pauses while this is set; from here on leaving the program pauses
  // the ride again.
  viendoVideo = false;
  // The player's riders only (a thrown one lies apart from its motorcycle): the race
  // opponent's rider stays on the opponent, which a tournament revive keeps.
  GameObject* opponent = iacar.get();
  for (GameObject* o : e.findGameObjectsWithTag(tags::kConductor))
    if (!opponent || !o->transform().isChildOf(&opponent->transform())) e.destroy(o);

  // Tried again because the catalogue may not have been there when awake looked.
  if (!_PrefabsList)
    if (GameObject* p = e.findWithTag(tags::kPrefabsList)) _PrefabsList = p->getComponent<PrefabsList>();
  PrefabsList* list = _PrefabsList.get();
  TemplateRef bikeTemplate = list ? list->getPlayerCar(PlayerCarType) : TemplateRef();
  if (bikeTemplate.empty()) {
    log::error("Game: no motorcycle template (is the catalogue tagged \"PrefabsList\" in the scene?)");
    return;
  }

  float w = laneWidth();
  Vec3 pos, velocity;
  // In both race modes the player starts in the middle of the third lane and the opponent, at 1.5
  // lane widths, in the middle of the second: with lanes 4 wide that is x 10 and x 6. The other
  // modes start in the middle of the road with a forward velocity of 10.
  if (isRace(GameMode)) {
    pos = {2.5f * w, 0.1f, 50};
  } else {
    // A revive goes back to the z that setGameState stored when the revive was asked for.
    pos = {AnchoRoad * 0.5f, 0, revive ? revivePosition.z : 50.f};
    velocity = {0, 0, 10};
  }
  GameObject* bike = e.instantiate(bikeTemplate, pos, Quat{});
  if (!bike) return;
  _playerCar = bike;
  if (auto* body = bike->getComponent<Rigidbody>()) body->setVelocity(velocity);

  _playerConductor = createRider(PlayerConductorType, *bike, -1);

  // Sound is heard from the player's motorcycle.
  if (auto* listener = bike->getComponent<AudioListener>()) listener->setEnabled(true);
  Component* controller = carControllerOf(bike);
  if (GameObject* cam = e.findWithTag(tags::kMainCamera)) {
    cam->sendMessage(messages::kSetPlayerCar, bike);
    cam->sendMessage(messages::kSetPlayerWinner, controller);
  }
  setPlayerWinner(controller);
}

void Game::crearRoad() {
  Engine& e = engine();
  // The segments hang under one named object, so the road of the last ride can be found and
  // removed as a whole. The search comes before the new object is made, which has the same name.
  if (GameObject* old = e.find(names::kRoads)) e.destroy(old);
  GameObject* roads = e.createObject(names::kRoads);
  PrefabsList* list = _PrefabsList.get();
  float z = 0;
  // A segment starts where the FrontLimit of the one before it stands, so pieces of different
  // length join up: if the first has its limit at z 120, the second is placed at 120. Without a
  // segment there is no next z, so a failure ends the road there.
  for (int i = 0; i < kFirstRoadSegments && list; ++i) {
    TemplateRef t = list->getRandomRoad(getRoadType());
    if (t.empty()) break;
    GameObject* segment = e.instantiate(t, {0, 0, z}, Quat{}, &roads->transform());
    if (!segment) break;
    if (Transform* front = segment->transform().find(names::kFrontLimit)) {
      z = front->position().z;
    } else {
      log::error("Game: road segment " + t.name + " has no \"FrontLimit\" child; the road stops here");
      break;
    }
  }
}

void Game::crearIACarRace() {
  // The opponent rides the player's own type of motorcycle. The controller is cleared first, so
  // that a failed spawn does not leave the last opponent's behind.
  _IACarController.reset();
  if (GameObject* opponent = spawnOpponent(PlayerCarType)) _IACarController = carControllerOf(opponent);
}

void Game::crearIACarRaceT() {
  // The tournament opponent rides the level's motorcycle; the race judge stays out of it.
  spawnOpponent(tournamentOpponent(Configuration::Instance().getLevelTournament()));
  if (GameObject* rider = _IACarConductor.get()) rider->transform().setLocalScale({1, 1, 1});
}

// Null means the race has no opponent. The run goes on without one: getIACarDistance then gives 0,
// and addcheckPoint counts the player as ahead.
GameObject* Game::spawnOpponent(ePlayerCarType type) {
  Engine& e = engine();
  if (GameObject* old = e.findWithTag(tags::kIACarRace)) e.destroy(old);
  if (GameObject* old = iacar.get()) e.destroy(old);
  iacar.reset();
  _IACarConductor.reset();
  PrefabsList* list = _PrefabsList.get();
  TemplateRef t = list ? list->getPlayerCar(type) : TemplateRef();
  if (t.empty()) return nullptr;
  GameObject* opponent = e.instantiate(t, {1.5f * laneWidth(), 0.1f, 50}, Quat{});
  if (!opponent) return nullptr;
  // getIACarDistance and addcheckPoint find the opponent by this tag, while the handle stored
  // below lets crearPlayerCar spare its rider.
  opponent->tag = tags::kIACarRace;
  opponent->name = "IACarRace";
  iacar = opponent;
  // The upper bound is left out, as in playCrashSound, so rider types 0 to 3 can come up.
  auto riderType = ePlayerConductorType(e.random().range(0, 4));
  _IACarConductor = createRider(riderType, *opponent, int(type));
  return opponent;
}

void Game::placeCheckpoint() {
  float z = kEndlessCheckpointZ;
  if (GameMode == eGameMode::Race) {
    z = kRaceCheckpointZ;
    _checkpointPosition = kRaceCheckpointZ;
  } else if (GameMode == eGameMode::RaceT) {
    z = kRaceCheckpointZ;
  }
  // Kept beside the gate's own position so that getCheckPointDistance has an answer when the scene
  // has no gate.
  _checkpointZ = z;
  if (GameObject* gate = _checkpoint.get()) gate->transform().setPosition({AnchoRoad * 0.5f, 0, z});
}

// Gives the z of the gate along the road, not the gap between it and the motorcycle.
float Game::getCheckPointDistance() const {
  if (GameObject* gate = _checkpoint.get()) return gate->transform().position().z;
  return _checkpointZ;
}

// Positive while the opponent leads: opponent at z 130 and player at z 100 gives 30. When either
// is missing the answer is 0, the same as riding level.
float Game::getIACarDistance() const {
  GameObject* opponent = engine().findWithTag(tags::kIACarRace);
  GameObject* bike = _playerCar.get();
  if (!opponent || !bike) return 0;
  return opponent->transform().position().z - bike->transform().position().z;
}

float Game::getIACarPositionX() const {
  GameObject* opponent = engine().findWithTag(tags::kIACarRace);
  return opponent ? opponent->transform().position().x - 8 : 0;
}

// Stores the controller of the player's motorcycle; whether the player won is kept in
// _playerWinRace, which addcheckPoint sets.
void Game::setPlayerWinner(Component* controller) {
  log::info("SETEO EL PLAYER WINNER");
  _playerCarController = controller;
}

// ---- traffic ----
// The pool is the "IACarsPool" component on an object "IACarPool" made here, its size set
// through its designer field "CantAutos" before it wakes; until that type exists there is no
// traffic and these calls do nothing.

void Game::createTrafficPool(int count) {
  const ComponentType* type = ComponentRegistry::instance().find("IACarsPool");
  if (!type) return;
  GameObject* pool = engine().createObject(names::kIACarPool);
  pool->setActive(false);
  Component* c = pool->addComponent("IACarsPool");
  // The size goes in by field name as JSON, so no header of the pool's type is needed here. A
  // rejected value is logged and the pool is still switched on.
  if (const FieldDesc* size = type->findField("CantAutos"); c && size) {
    LoadContext ctx;
    std::string err = size->set(*c, nlohmann::json(count), ctx);
    if (!err.empty()) log::error("Game: IACarsPool.CantAutos " + err);
  }
  pool->setActive(true);
  _iaCarsPool = pool;
}

// The size is given while the pool is being made, so a new size means a new pool.
void Game::instantiateIACars(int pCant) {
  if (GameObject* old = _iaCarsPool.get()) engine().destroy(old);
  _iaCarsPool.reset();
  createTrafficPool(pCant);
}

void Game::initTrafficPool() {
  if (GameObject* pool = _iaCarsPool.get()) pool->sendMessage(messages::kInit);
}

// Null covers no pool, no reply to the message and a reply that holds no object, so callers need a
// single test.
GameObject* Game::getIACar() {
  GameObject* pool = _iaCarsPool.get();
  if (!pool) return nullptr;
  MsgResult r = pool->sendMessage(messages::kGetIACar);
  if (!r) return nullptr;
  auto p = std::get_if<GameObject*>(&*r);
  return p ? *p : nullptr;
}

int Game::getIACarsActive() {
  GameObject* pool = _iaCarsPool.get();
  if (!pool) return 0;
  MsgResult r = pool->sendMessage(messages::kCantIACarActive);
  return r ? msg::toInt(*r) : 0;
}

// Blocks are destroyed outright. Of the tagged cars, those without a parent are destroyed; those
// with one stay and, on a revive, are moved to the origin.
void Game::clearTraffic(bool moveSpawnerToPlayer) {
  Engine& e = engine();
  GameObject* spawner = e.find(names::kIACarSpawner);
  // The stored revive position is the fallback for when the motorcycle has already gone.
  float playerZ = revivePosition.z;
  if (GameObject* bike = _playerCar.get()) playerZ = bike->transform().position().z;
  for (GameObject* block : e.findGameObjectsWithTag(tags::kIACarBlock)) {
    // The spawner may ride on a block: take it off before the block goes.
    if (spawner) {
      spawner->transform().setParent(nullptr);
      if (moveSpawnerToPlayer) spawner->transform().setPosition({10, 0, playerZ + 10});
    }
    e.destroy(block);
  }
  for (GameObject* car : e.findGameObjectsWithTag(tags::kIACar)) {
    if (!car->transform().parent()) e.destroy(car);
    else if (moveSpawnerToPlayer) car->transform().setPosition({0, 0, 0});
  }
}

// ---- state ----

void Game::setGameState(eGameState pState) {
  Engine& e = engine();
  GameObject* bike = _playerCar.get();
  // Tested on the way into revive, so that asking again while already there does not repeat the
  // notice. It comes before pState can turn into end, so the time-up label also shows when no
  // revive can be offered. The timer is exactly 0 because update clamps it.
  if (getGameState() != eGameState::revive && pState == eGameState::revive && _timer == 0) {
    if (RunMotorcycle* m = playerMotorcycle()) m->StopEngine();
    sendTo(e, names::kLabels, messages::kShowTimeup);
  }
  if (pState == eGameState::revive) {
    // Stored now because the motorcycle may be gone by the time crearPlayerCar needs the place.
    if (bike) revivePosition = bike->transform().position();
    VdAds* ads = VdAds::Instance();
    bool video = ads && ads->IsRewardedAdAvailableToShow();
    if (!video) {
      float coins = 0;
      if (Market::Store* store = Market::Store::Instance())
        if (Market::CurrencyPtr coin = store->FindCoin()) coins = coin->Stock();
      if (coins < kReviveCoins) pState = eGameState::end;
    }
  }
  gameState.setGameState(pState, true);
  if (pState == eGameState::play && audio) audio->play();
}

// Bypasses the revive checks, the time-up notice and the start of the sound in setGameState, and
// passes false where that passes true.
void Game::setSimpleGameState(eGameState pState) { gameState.setGameState(pState, false); }

// Pauses a ride that is running or counting down; other states are left as they are. Coming back
// does not resume the ride, since a call with paused false returns at once.
void Game::onApplicationPause(bool paused) {
  if (!paused || viendoVideo) return;
  eGameState s = getGameState();
  if (s == eGameState::play || s == eGameState::begin) setGameState(eGameState::pause);
}

bool Game::GetShowingTutorial() const {
  GameObject* t = _tutorialSprite.get();
  // An overlay under a hidden parent counts as not showing, so it does not hold up the countdown
  // in update.
  return t && t->activeInHierarchy();
}

// ---- every frame ----

RunMotorcycle* Game::playerMotorcycle() const {
  GameObject* bike = _playerCar.get();
  // A motorcycle marked for destruction counts as gone, though its handle may still lead to it.
  if (!bike || bike->destroying()) return nullptr;
  return bike->getComponent<RunMotorcycle>();
}

// On false both outputs keep the caller's values, so callers set them to 0 first. The distance is
// an amount that scoreFrame adds to the total, not the total itself.
bool Game::readSpeedometer(float& kph, float& distance) const {
  RunMotorcycle* m = playerMotorcycle();
  if (!m) return false;  // the controller removed itself after a crash
  kph = m->getKPH();
  distance = m->getDistance();
  return true;
}

// During play the frame is scored first, then the timer moves, then the end is tested, so the
// frame in which time runs out still earns its points.
void Game::update() {
  Engine& e = engine();
  float dt = e.time().deltaTime;
  if (GameObject* rider = _playerConductor.get()) rider->sendMessage(messages::kSetSitDown, int(PlayerCarType));

  // (Looked up again only once the one found has gone: no search by name every frame.)
  GameObject* sound = _soundController.get();
  if (!sound || sound->destroying() || !sound->activeInHierarchy() || sound->name != names::kSoundController) {
    sound = e.find(names::kSoundController);
    _soundController = sound;
  }
  // Has three answers: playing, silent, or unknown when there is no controller or it does not
  // reply. Comparing with true or false below keeps unknown from starting or stopping sound, and
  // also ensures that sound is not null where it is used.
  auto soundPlaying = [sound]() -> std::optional<bool> {
    if (!sound) return std::nullopt;
    MsgResult r = sound->sendMessage(messages::kIsPlaying);
    if (!r) return std::nullopt;
    return msg::toBool(*r);
  };

  if (getGameState() != eGameState::play) {
    if (getGameState() == eGameState::begin) {
      if (soundPlaying() == true) sound->sendMessage(messages::kStopAllSound);
      if (!GetShowingTutorial()) countDownStep(dt);
    }
    return;
  }

  float kph = 0, d = 0;
  // A true answer means the motorcycle exists, so _playerCar can be read in the same statement
  // without another test.
  if (readSpeedometer(kph, d)) scoreFrame(d, kph, dt, _playerCar->transform().position().x);
  if (soundPlaying() == false) sound->sendMessage(messages::kPlayAllSound);

  if (!isRace(GameMode)) {
    // Debug mode counts up from the 0 set by init, and the test further down is skipped. Otherwise
    // time stops at exactly 0, which the comparisons with 0 here and in setGameState rely on. In
    // the race modes the timer does not move.
    _timer = _modoDebug ? _timer + dt : std::max(_timer - dt, 0.f);
  } else if (_checkPointCount >= 1) {
    setGameState(eGameState::end);  // the finish has been crossed
    return;
  }

  // Race ends at once, while the other modes, RaceT included, ask for a revive, which setGameState
  // may turn into end.
  if (!_modoDebug && (_healt == 0 || _timer == 0))
    setGameState(GameMode == eGameMode::Race ? eGameState::end : eGameState::revive);
}

// Counts up to 4, sending the number to the countdown object, and starts play at 4. With frames of
// 0.000002, three calls gather 0.000006, and the fourth finds that above 0.000005 and takes a
// step. A delta of exactly 0 adds nothing, so the count needs a very small time scale and not a
// zero one.
void Game::countDownStep(float dt) {
  Engine& e = engine();
  if (_countDownTime > 0.000005f) {
    ++_countDownCount;
    _countDownTime = 0;
    sendTo(e, names::kCountDown, messages::kSetCount, _countDownCount);
  }
  // Sent again on each call until the first step, so a countdown object that appears late still
  // receives the 0.
  if (_countDownCount == 0) sendTo(e, names::kCountDown, messages::kSetCount, 0);
  if (_countDownCount == 4) {
    setGameState(eGameState::play);
    _countDownCount = 0;
    _countDownTime = 0;
  }
  // Only frozen frames count: the frame in which `begin` was entered still ran at full speed.
  if (dt < 0.0001f) _countDownTime += dt;
}

// Here d is the distance of this frame and v the speed in km/h. With ScoreDistance at 10, a d of
// 0.5 adds 5 points.
void Game::scoreFrame(float d, float v, float dt, float x) {
  _distance += d;
  _score += d * float(ScoreDistance);
  if (v > float(MinVelocityHighSpeed)) {
    // The time of the last fast stretch stays readable after the speed drops and is cleared when
    // the next one starts. Fast for 3 s, slow, then fast for 2 s leaves a last time of 2, a
    // longest of 3 and a total of 5.
    if (_clearLastHighSpeedTime) {
      _clearLastHighSpeedTime = false;
      _lastHighSpeedTime = 0;
    }
    _lastHighSpeedTime += dt;
    _totalHighSpeedTime += dt;
    _score += dt * float(ScoreHighSpeedTime);
    _maxHighSpeedTime = std::max(_maxHighSpeedTime, _lastHighSpeedTime);
  } else {
    _clearLastHighSpeedTime = true;
  }
  if (GameMode == eGameMode::TwoWay && x < _maxPosOppositeDistance && v > float(MinVelocityOppositeDistance)) {
    // These points come on top of the ordinary distance points already given for the same d.
    _oppositeDistance += d;
    _score += d * float(ScoreOppositeDistance);
  }
}

// ---- events ----

void Game::addOvertake() {
  // Outside play an overtake changes neither score nor nitro, so a late sensor event cannot alter
  // the figures of an ended ride.
  if (getGameState() != eGameState::play) return;
  // The overtake sensor checks the speed as well; keeping the rule here holds it for any caller.
  float kph = 0, d = 0;
  // Riding at exactly the minimum is not enough: with a minimum of 100, a speed of 100 is refused
  // and 100.5 counts.
  if (readSpeedometer(kph, d) && kph <= float(MinVelocityOverTake)) return;
  ++_cantOverTakes;
  // Twenty overtakes fill an empty nitro level; beyond 100 nothing is added.
  _Nitrolevel = std::min(_Nitrolevel + 5, 100.f);
  _score += float(ScoreOverTake);
}

void Game::reduceHealth(float pValue) {
  // A tenth of the value is taken off: 50 lowers the health by 5. What is left below 1 becomes
  // exactly 0, which is what update compares with, so 5.5 less 5 ends the ride.
  _healt -= 0.1f * pValue;
  if (_healt < 1) _healt = 0;
}

void Game::addcheckPoint() {
  if (getGameState() != eGameState::play) return;
  oneShot(checkpointSound);
  // In the race modes a count of 1 makes the next update in play end the ride, so the winner is
  // settled here, at the crossing.
  ++_checkPointCount;
  if (VdAds* ads = VdAds::Instance()) ads->GPUnlockIncrementalAchievement(Common::IDAchievementProStreetRacer(), 1);
  if (!isRace(GameMode)) {
    // SavePlayerGameInfo applies the multiplier to the whole score, not to points as they are
    // earned, so passing a gate also raises the worth of the points before it.
    CheckpointInitialMultiplicator += CheckpointStepMultiplicator;
    sendTo(engine(), names::kLabels, messages::kEnableCheckPointNotice);
    return;
  }
  // A race: the player wins by crossing ahead of the opponent (or with no opponent left).
  GameObject* bike = _playerCar.get();
  GameObject* opponent = engine().findWithTag(tags::kIACarRace);
  bool ahead = bike && (!opponent || bike->transform().position().z > opponent->transform().position().z);
  // Riding exactly level does not win. The second test keeps the bonus from being added twice.
  if (!ahead || _playerWinRace) return;
  _playerWinRace = true;
  if (GameMode == eGameMode::Race)
    _score += raceBonus(PlayerCarType) * levelValue(Configuration::Instance().getRaceModeDifficult());
}

void Game::IncCheckpointInThisGame() {
  const std::string* id = nullptr;
  // The counter picks the achievement: calls that find it at 0 to 4 unlock one, and later calls
  // just raise it.
  switch (_CheckpointInThisGame) {
    case 0: id = &Common::IDAchievementCheck1(); break;
    case 1: id = &Common::IDAchievementCheck2(); break;
    case 2: id = &Common::IDAchievementCheck3(); break;
    case 3: id = &Common::IDAchievementCheck4(); break;
    case 4: id = &Common::IDAchievementCheck5(); break;
    default: break;
  }
  if (id)
    if (VdAds* ads = VdAds::Instance()) ads->GPUnlockAchievement(*id);
  ++_CheckpointInThisGame;
}

void Game::addTime() {
  // A gate touched after the time has run out cannot bring the timer back, because the state has
  // left play by then.
  if (getGameState() == eGameState::play) _timer += CheckpointTime;
}

// Adds to the level, despite its name, and stops at 100: 97 plus 5 gives 100.
void Game::setNitro(float val) { _Nitrolevel = std::min(_Nitrolevel + val, 100.f); }

// Does the same sums as scoreFrame for a caller with its own figures. update already counts the
// player's motorcycle, so sending that distance here as well would count it twice.
void Game::addDistance(float d) {
  _distance += d;
  _score += float(ScoreDistance) * d;
}
void Game::addHighSpeedTime(float dt) {
  _totalHighSpeedTime += dt;
  _lastHighSpeedTime += dt;
  _score += float(ScoreHighSpeedTime) * dt;
}
void Game::addOppositeDistance(float d) {
  _oppositeDistance += d;
  _score += float(ScoreOppositeDistance) * d;
}
void Game::addDistanceIA(float d) { _distanceIA += d; }

GameObject* Game::hudObject() {
  // Finds a HUD that was created or replaced after init made its own search.
  if (!_hud) _hud = engine().findWithTag(tags::kHud);
  return _hud.get();
}

void Game::setCrashGlass(bool val) {
  _CrashGlass = val;
  if (GameObject* hud = hudObject()) hud->sendMessage(messages::kSetCrashGlass, true);
}

// ---- revive and end ----

void Game::setRevive() {
  if (GameMode == eGameMode::Race) {
    init();  // a race starts again from the line
    return;
  }
  // Comes before crearPlayerCar, because the spawner is placed by the old motorcycle's z and that
  // call destroys it.
  clearTraffic(/*moveSpawnerToPlayer=*/true);
  crearPlayerCar(true);
  // Time left above InitialTime is kept: with InitialTime at 60, 12 becomes 60 and 75 stays 75.
  _timer = std::max(_timer, InitialTime);
  initTrafficPool();
  _healt = MaxHealth;
  Engine& e = engine();
  sendTo(e, names::kMainCamera, messages::kInit);
  sendTo(e, names::kIACarSpawner, messages::kResetDifficultyLevel);
  // Comes last, so the countdown starts with everything in place. Score, distance and checkpoints
  // are not cleared, since the same ride goes on.
  setGameState(eGameState::begin);
}

int Game::SavePlayerGameInfo() {
  // init clears this flag and a revive outside Race does not, so a ride continued by revives pays
  // once.
  if (_coinsCredited) {
    log::warning("Game: this run's coins were already credited");
    return 0;
  }
  _coinsCredited = true;
  // A score of 1234.5 with multiplier 1.5 and coefficient 0.1 comes to 185.175, which pays 185
  // coins.
  double earned = std::floor(double(_score) * double(CheckpointInitialMultiplicator) * double(CoeficienteMoneyDay));
  // The cap lies below the largest 32-bit int, because converting a double beyond that range is
  // undefined. A negative or not-a-number result pays 0.
  int coins = earned > 0 ? int(std::min(earned, 2e9)) : 0;
  Market::Store* store = Market::Store::Instance();
  Market::CurrencyPtr coin = store ? store->FindCoin() : nullptr;
  if (coin) {
    store->Give(coin, float(coins));
    store->Save();
    engine().local<RunRecord>().coinsCredited += coins;
  } else {
    log::warning("Game: no store; " + std::to_string(coins) + " coins could not be credited");
    // The return value is what was really credited, so it is 0 without a store.
    coins = 0;
  }
  if (GameObject* board = engine().find(names::kLeaderBoard)) {
    // The board gets the score with its multiplier but without the money coefficient, and hears of
    // the ride even when no coins could be credited.
    board->sendMessage(messages::kReportScore, _score * CheckpointInitialMultiplicator);
    board->sendMessage(messages::kReportMaxHighSpeedTime, _maxHighSpeedTime);
    board->sendMessage(messages::kReportDistance, _distance);
    board->sendMessage(messages::kReportOppositeDistance, _oppositeDistance);
  }
  return coins;
}

// ---- sound ----

void Game::oneShot(const std::string& clip) {
  // A missing source or an empty clip name plays nothing, so the callers need no test for sounds
  // the scene leaves out.
  if (audio && !clip.empty()) audio->playOneShot(clip);
}
void Game::playHornSound() { oneShot(_hornSound); }
void Game::playSkidSound() { oneShot(_skidSound); }
void Game::playBackfireSound() { oneShot(_backfireSound); }
void Game::playCrashSound() {
  // With no clips there is no valid index to draw.
  if (_crashSounds.empty()) return;
  oneShot(_crashSounds[size_t(engine().random().range(0, int(_crashSounds.size())))]);
}

void Game::playBackNitroSound() {
  GameObject* o = AudioSourceNitro.get();
  AudioSource* src = o ? o->getComponent<AudioSource>() : nullptr;
  if (!src) return;
  // A fade still running would go on lowering the new volume, so it is stopped first. An id of 0
  // stands for no fade.
  if (_nitroFade) stopRoutine(_nitroFade);
  _nitroFade = 0;
  src->volume = 0.75f;
  src->play();
}

void Game::StopBackNitroSound() {
  GameObject* o = AudioSourceNitro.get();
  AudioSource* src = o ? o->getComponent<AudioSource>() : nullptr;
  if (!src) return;
  // Faded over the following frames, not in one loop (which never ends in a frame of no time).
  if (_nitroFade) stopRoutine(_nitroFade);
  // The id is kept so that playBackNitroSound, or a second stop, can end this fade.
  _nitroFade = startRoutine(fadeOut(src));
}

void Game::setMusic(bool pInGame) { sendTo(engine(), "MusicSource", pInGame ? "setInGameMusic" : "setMenuMusic"); }

}  // namespace sk
