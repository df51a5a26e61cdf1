// The run manager on the scene object "Game": builds a run (road, the player's motorcycle and
// rider, the race opponent, the traffic pool, the checkpoint gate), counts down in a frozen
// world, keeps the run's state, score and bars, decides between revive and end, revives, and
// credits the coins when the run is over.
//
// The road, the traffic and the motorcycles reach it through RunQueries and RunEvents (core),
// and it reads the player's motorcycle through RunMotorcycle. The other collaborators are
// reached by object name or tag and a named message, and skipped while missing, so each can
// come and go without touching this class:
//   "PlayerCar" rider: setSitDown
//   "Main Camera": init          "MainCamera" (tag): setPlayerCar, setPlayerWinner
//   "CountDown": setCount        "Labels": enableCheckPointNotice, showTimeup
//   "GUI Camera": changeGui      "HUD" (tag): setCrashGlass
//   "IACarSpawner": resetDistanceBlock, resetDifficultyLevel    "Daylight": setInTunnelLight
//   "SoundController": isPlaying, stopAllSound, playAllSound
//   "MusicSource": setInGameMusic, setMenuMusic                 "LeaderBoard": report*
//   "IACarPool" (created here when the traffic pool type exists): init, getIACar, cantIACarActive
//   own object: OnGameInitialized
// Everything placed in the world is kept through handles: a crashed motorcycle's controller
// removes itself and a thrown rider may go, and a missing one counts as absent.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "core/Enums.h"
#include "core/Links.h"
#include "run/GameState.h"

namespace sk {

class AudioSource;
class PrefabsList;
class RoadSequencer;

class Game : public Component, public RunLink {
  SK_COMPONENT(Game)
 public:
  // The coin stock at which a revive can be paid for without a video.
  static constexpr float kReviveCoins = 10000;
  // Where the finish line of a race and the checkpoint of an endless run stand.
  static constexpr float kRaceCheckpointZ = 3000;
  static constexpr float kEndlessCheckpointZ = 2000;
  static constexpr int kFirstRoadSegments = 5;

  // ---- designer values ----
  bool _modoDebug = false;
  ePlayerCarType PlayerCarType = ePlayerCarType::MotoDucati900;
  ePlayerConductorType PlayerConductorType = ePlayerConductorType::BikerMale;
  eGameMode GameMode = eGameMode::OneWay;
  float MaxHealth = 100;
  int MinVelocityOverTake = 0;
  int MinVelocityHighSpeed = 0;
  int MinVelocityOppositeDistance = 0;
  int ScoreOverTake = 0;
  int ScoreHighSpeedTime = 0;
  int ScoreDistance = 0;
  int ScoreOppositeDistance = 0;
  int ScoreCheckpoint = 0;
  int ScoreWinRace = 0;
  float RaceDistance = 0;
  float CheckpointInitialMultiplicator = 1;
  float CheckpointStepMultiplicator = 0;
  int MaxIACarPool = 0;
  float InitialTime = 60;
  float CheckpointTime = 0;
  float CoeficienteMoneyDay = 0;
  float CoeficienteMoneyNight = 0;
  Handle<GameObject> _checkpoint;
  std::string _hornSound;
  std::vector<std::string> _crashSounds;
  std::string _skidSound;
  std::string _backfireSound;
  std::string checkpointSound;
  Handle<GameObject> AudioSourceNitro;
  std::string IACarHornSound;
  Handle<GameObject> _tutorialSprite;
  // 0: the road the segments are built for (settings/road.json).
  float AnchoRoad = 0;
  int CantidadCarriles = 0;

  // The HUD may still announce a beaten high score; the HUD clears it.
  bool showHiScore = true;

  static void describe(Fields<Game>& f);
  // The Game of the engine's running scene, or null.
  static Game* instance(const Engine& e);
  static Game* instance();  // of the current engine

  void awake() override;
  void update() override;
  void onApplicationPause(bool paused) override;
  void onDestroy() override;

  // ---- the run ----
  void init();
  void crearPlayerCar(bool revive);
  void crearRoad();
  void crearIACarRace();
  void crearIACarRaceT();
  void setRevive();
  // Credits floor(score x multiplier x coin coefficient) coins once per run, saves the
  // inventory and reports the leaderboards. Returns the coins credited.
  int SavePlayerGameInfo();

  // ---- state ----
  eGameState getGameState() const override { return gameState.getGameState(); }
  void setGameState(eGameState pState);
  void setSimpleGameState(eGameState pState);

  // ---- events from other subsystems ----
  void addOvertake() override;
  void reduceHealth(float pValue) override;
  void addcheckPoint();
  void IncCheckpointInThisGame();
  void addTime();
  void setNitro(float val);
  void addDistance(float d);
  void addHighSpeedTime(float dt);
  void addOppositeDistance(float d);
  void addDistanceIA(float d);
  void setCrashGlass(bool val) override;
  void setVioVideo(bool val) { viendoVideo = val; }
  void setRevivePosition(Vec3 p) override { revivePosition = p; }
  void createTimeUpPopup() {}

  // One frame of scoring: d metres ridden, v km/h shown, dt seconds, x the rider's lateral
  // position. The per-frame update feeds it from the motorcycle's speedometer.
  void scoreFrame(float d, float v, float dt, float x);
  // One frame of the countdown with dt the frame's (frozen) scaled time.
  void countDownStep(float dt);

  // ---- figures ----
  float getHealth() const override { return _healt; }
  float getNitro() const { return _Nitrolevel; }
  float getScore() const { return _score; }
  int getOverTakes() const { return _cantOverTakes; }
  float getTotalHighSpeedTime() const { return _totalHighSpeedTime; }
  float getLastHighSpeedTime() const { return _lastHighSpeedTime; }
  float getMaxHighSpeedTime() const { return _maxHighSpeedTime; }
  float getDistance() const { return _distance; }
  float getOppositeDistance() const { return _oppositeDistance; }
  float getTimer() const { return _timer; }
  int getCheckPointCount() const override { return _checkPointCount; }
  int getCheckpointInThisGame() const { return _CheckpointInThisGame; }
  bool getPlayerWinRace() const { return _playerWinRace; }
  eGameMode getGameMode() const override { return GameMode; }
  bool GetModoDebug() const override { return _modoDebug; }
  int getMinVelocityOverTake() const override { return MinVelocityOverTake; }
  float getMultiplier() const { return CheckpointInitialMultiplicator; }
  float getCoeficienteMoney() const { return CoeficienteMoneyDay; }
  int getCountDownCount() const { return _countDownCount; }
  float getRaceDistance() const { return getCheckPointDistance() - _distance; }
  float getCheckPointDistance() const;
  float getIACarDistance() const;
  float getIACarPositionX() const;
  float getCheckPointPosition() const { return _checkpointPosition; }
  void setCheckPointPosition(float v) { _checkpointPosition = v; }
  Vec3 getRevivePosition() const { return revivePosition; }
  // The player's speedometer: false when the motorcycle or its controller is gone.
  bool readSpeedometer(float& kph, float& distance) const;
  // Lane width: AnchoRoad over the lanes (at least one lane).
  float laneWidth() const;
  LaneGeometry lanes() const override;

  // The motorcycle controllers of the race: the component that is the bike's RunMotorcycle.
  Component* getPlayerWinner() const { return _playerCarController.get(); }
  void setPlayerWinner(Component* controller);
  Component* getIAWinner() const { return _IACarController.get(); }
  void setIAWinner(Component* controller) { _IACarController = controller; }
  GameObject* getPlayerCar() const override { return _playerCar.get(); }
  GameObject* getPlayerConductor() const { return _playerConductor.get(); }
  GameObject* getIACarRace() const { return iacar.get(); }

  // Traffic pool.
  GameObject* getIACar() override;
  void instantiateIACars(int pCant);
  int getIACarsActive();

  // Road sequence: kept by the road's RoadSequencer on this object.
  int getRoadCount() const;
  void setRoadCount(int v);
  int getMaxRoadCount() const;
  void setMaxRoadCount(int v);
  eRoadType getRoadType() const;
  void setRoadType(eRoadType v);
  int GetSecuencia() const;

  bool GetShowingTutorial() const;

  // ---- sound ----
  void playHornSound() override;
  void playCrashSound() override;
  void playSkidSound() override;
  void playBackfireSound() override;
  void playBackNitroSound();
  void StopBackNitroSound();
  void setMusic(bool pInGame);

  // Coins credited by every run of this engine (the run report).
  static int64_t coinsCreditedTotal(const Engine& e);

 private:
  void oneShot(const std::string& clip);
  // Replaces the race opponent with a new one on the given motorcycle, at the start line.
  GameObject* spawnOpponent(ePlayerCarType type);
  RunMotorcycle* playerMotorcycle() const;
  RoadSequencer* sequencer() const;
  void clearTraffic(bool moveSpawnerToPlayer);
  void placeSpawnerAhead();
  void initTrafficPool();
  void createTrafficPool(int count);
  GameObject* hudObject();
  GameObject* createRider(ePlayerConductorType type, GameObject& bike, int sitDownCarType);
  void placeCheckpoint();

  AudioSource* audio = nullptr;
  bool viendoVideo = false;
  float _score = 0;
  float _healt = 100;
  bool _playerWinRace = false;
  int _cantOverTakes = 0;
  float _Nitrolevel = 0;
  float _totalHighSpeedTime = 0;
  float _maxHighSpeedTime = 0;
  float _lastHighSpeedTime = 0;
  bool _clearLastHighSpeedTime = false;
  float _distance = 0;
  float _distanceIA = 0;
  float _oppositeDistance = 0;
  float _maxPosOppositeDistance = 4;
  float backUpInitialMul = 1;
  GameState gameState;
  int _countDownCount = 0;
  float _countDownTime = 0;
  bool _CrashGlass = false;
  Handle<GameObject> _iaCarsPool;
  Handle<GameObject> _playerCar;
  Handle<GameObject> _playerConductor;
  Handle<GameObject> iacar;
  Handle<GameObject> _IACarConductor;
  float _timer = 0;
  int _checkPointCount = 0;
  Handle<PrefabsList> _PrefabsList;
  Handle<GameObject> _hud;
  Handle<GameObject> _soundController;
  Handle<Component> _playerCarController;
  Handle<Component> _IACarController;
  float _checkpointPosition = kRaceCheckpointZ;
  float _checkpointZ = kEndlessCheckpointZ;  // where the gate was put, also when there is none
  int _CheckpointInThisGame = 0;
  Vec3 revivePosition;
  bool _coinsCredited = false;  // this run's coins went to the store
  int _nitroFade = 0;           // routine fading the nitro loop
};

}  // namespace sk
