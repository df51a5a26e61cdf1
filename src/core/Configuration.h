// The player's settings: kept in memory and persisted in the engine's preference store under
// fixed keys. Booleans are stored as 1 and 0 and read as true only when exactly 1.
//
// One instance for the process, created (and loaded) on first use. Without a live engine the
// settings live in a private in-memory store, so nothing breaks before start-up or after shutdown.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "core/Enums.h"

namespace sk {

class Prefs;

class Configuration {
 public:
  using DateTime = std::chrono::sys_seconds;

  static Configuration& Instance();
  // Drops the instance; the next Instance() loads again. For tests that start a fresh engine.
  static void Reset();

  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;

  void loadData();
  // Deletes every preference and resets the inventory; the in-memory values stay as they are.
  void resetGame();

  float getCoeficienteUpgrade(ePlayerCarType _carType) const;

  sInputMode getInputMode() const { return _inputMode; }
  // One of the three schemes the screens offer (a stored pair that is none reads as the default).
  static bool isInputScheme(sInputMode m);
  void setAccelerationMode(eInputMode pMode);
  void setTurnMode(eInputMode pMode);

  void setHighScore(float pScore);
  float getHighScore() const;

  eGameMode getGameMode() const { return _gameMode; }
  void setGameMode(eGameMode pMode) { _gameMode = pMode; }
  eIALevel getRaceModeDifficult() const { return _RaceModeDifficult; }
  void setRaceModeDifficult(eIALevel pDifficult) { _RaceModeDifficult = pDifficult; }

  ePlayerCarType getPlayerCarType() const { return _playerCarType; }
  void setPlayerCarType(ePlayerCarType pType);
  void setIndexCarSelected(int pType);
  int getIndexCarSelect() const;
  int getPlayerCarColor(ePlayerCarType pType) const;
  void setPlayerCarColor(ePlayerCarType pType, int IdColor);

  ePlayerConductorType getPlayerConductorType() const { return _playerConductorType; }
  void setPlayerConductorType(ePlayerConductorType pType);
  void setIndexConductorSelected(int pType);
  int getIndexConductorSelect() const;
  int getIndexPlayerSelect() const;
  int getPlayerConductorColor(ePlayerConductorType pType) const;
  void setPlayerConductorColor(ePlayerConductorType pType, int IdColor);

  int getLevelTournament() const;
  // The level never passes 28.
  void setNextLevelTournament();

  eCamara getCamara() const;
  void setCamara(eCamara pType);
  void setCameraHandShowed();
  bool getCameraHandShowed() const;
  void setInputSelectionShowed();
  bool getInputSelectionShowed() const;
  void setTutorialShowed();
  bool getTutorialShowed() const;

  void changeSound();
  void changeMusic();
  void changeMusicInGame();
  bool getSound() const { return _soundEnabled; }
  // One stored setting decides whether any music plays; "Music" only records the menu toggle.
  bool getMusicInGame() const;
  bool getMusic() const { return getMusicInGame(); }

  // The screens' colour-blind-safe palette (the options screen's switch), stored.
  bool getColourBlindSafe() const { return _colourBlindSafe; }
  void setColourBlindSafe(bool on);
  void changeColourBlindSafe() { setColourBlindSafe(!_colourBlindSafe); }

  // The ghost of the mode's best run on the road (the options screen's switch), stored.
  bool getGhost() const { return _ghost; }
  void setGhost(bool on);
  void changeGhost() { setGhost(!_ghost); }

  bool getNightMode() const { return _nightMode; }
  void setNightMode(bool pMode) { _nightMode = pMode; }

  // Scales screen content to the display's aspect ratio.
  float getScaleXFactor() const;
  float getScaleYFactor() const { return 1.0f; }

  bool getLoginLeaderboardShowed() const;
  void setLoginLeaderboardShowed();

  // The riding scene for the time of day.
  std::string getRideSceneName() const;
  // Loads the scene that starts a run: the input-scheme screen before the very first run.
  void loadIngame();
  // Whether the unlock-all / full-version offer is due now; each call counts.
  bool getShowUnlockGui();
  bool getShowFullVersion();
  std::string GetSceneWorkShopString() const;

  DateTime InitGameTime() const { return _InitGameTime; }
  void setInitGameTime(DateTime t) { _InitGameTime = t; }
  std::chrono::seconds PlayedTime() const;

  float getScore() const { return _score; }

  // Preference keys (the stored names, shared with the screens that write them directly).
  static constexpr const char* kTurnMode = "TurnMode";
  static constexpr const char* kAccelerationMode = "AccelerationMode";
  static constexpr const char* kScore = "Score";
  static constexpr const char* kHighScore = "HighScore";
  static constexpr const char* kPlayerCar = "PlayerCar";
  static constexpr const char* kPlayerConductor = "PlayerConductor";
  static constexpr const char* kIndexCarSelection = "IndexCarSelection";
  static constexpr const char* kIndexConductorSelection = "IndexConductorSelection";
  static constexpr const char* kPlayerCarColor = "PlayerCarColor_";
  static constexpr const char* kLevelTournament = "LevelTournament";
  static constexpr const char* kCamara = "Camara";
  static constexpr const char* kCameraHand = "CameraHand";
  static constexpr const char* kInputSelection = "InputSelection";
  static constexpr const char* kTutorialShow = "TutorialShow";
  static constexpr const char* kSound = "Sound";
  static constexpr const char* kMusic = "Music";
  static constexpr const char* kMusicInGame = "MusicInGame";
  static constexpr const char* kLoginLeaderboardShowed = "LoginLeaderboardShowed";
  static constexpr const char* kUnlockGuiCount = "UnlockGuiCount";
  static constexpr const char* kUnlockGuiInitialShowed = "UnlockGuiInitialShowed";
  static constexpr const char* kFullVersionGuiCount = "FullVersionGuiCount";
  static constexpr const char* kFullVersionGuiInitialShowed = "FullVersionGuiInitialShowed";
  static constexpr const char* kRemoveAds = "removeads";
  static constexpr const char* kTotalMoney = "TotalMoney";
  static constexpr const char* kFirstRoad = "FirstRoad";
  static constexpr const char* kReturning = "returning";
  static constexpr const char* kIndexPlayerSelection = "IndexPlayerSelection";
  static constexpr const char* kPlayerConductorColor = "PlayerConductorColor_";
  static constexpr const char* kColourBlindSafe = "ColourBlindSafe";
  static constexpr const char* kGhost = "Ghost";

  // The highest tournament level.
  static constexpr int kMaxLevelTournament = 28;
  // No stored paint or selection index reaches this: a larger one is damage, read as 0.
  static constexpr int kMaxStoredIndex = 255;

 private:
  Configuration();
  ~Configuration();
  friend struct std::default_delete<Configuration>;

  Prefs& prefs() const;
  struct Offer {
    const char* counterKey;
    const char* flagKey;
    const char* initialProperty;
    int initialDefault;
    const char* repeatProperty;
    int repeatDefault;
  };
  bool offerDue(const Offer& o);

  sInputMode _inputMode;
  float _score = 0;
  ePlayerCarType _playerCarType = ePlayerCarType::MotoDucati900;
  ePlayerConductorType _playerConductorType = ePlayerConductorType::BikerMale;
  eGameMode _gameMode = eGameMode::OneWay;
  eIALevel _RaceModeDifficult = eIALevel::Basic;
  bool _loginLeaderboardShowed = false;
  bool _soundEnabled = true;
  bool _musicEnabled = true;
  bool _musicIngameEnabled = false;
  bool _nightMode = false;
  bool _colourBlindSafe = false;
  bool _ghost = false;
  DateTime _InitGameTime;
  mutable std::unique_ptr<Prefs> _fallback;  // used while no engine is alive
};

}  // namespace sk
