/*
 * Serves the player's settings and progress through one object that is built on first use.
 * Building it loads some values from the preference store into fields, checking choices against
 * their ranges; the setters for those values change the field and the store together, so both must
 * be kept in step. Other values, such as tutorial flags and paint choices, have no field and go to
 * the store on each call. The store is the running engine's, or one held in memory while no engine
 * runs. Scene choice and the timing of purchase offers are decided here too, partly from remotely
 * served numbers.
 */
#include "core/Configuration.h"

#include <algorithm>

#include "core/Links.h"
#include "core/Names.h"
#include "core/SceneRequest.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

namespace sk {

namespace {
// A local static is built at the first call, so use from another file's static initialiser does
// not depend on initialisation order.
std::unique_ptr<Configuration>& slot() {
  static std::unique_ptr<Configuration> instance;
  return instance;
}

// Without a remote properties service the default stands, so callers need no null check.
int remoteInt(const char* name, int def) {
  RemoteProperties* remote = remoteProperties();
  return remote ? remote->GetIntProperty(name, def) : def;
}

// With no store service the answer is false, so offers are still considered.
bool ownsUnlockAll() {
  OwnedItems* items = ownedItems();
  return items && items->ownsUnlockAll();
}
}  // namespace

Configuration& Configuration::Instance() {
  auto& s = slot();
  if (!s) {
    // The object goes into the slot before it loads, so a call to Instance() made during loading
    // finds it instead of building a second one.
    s.reset(new Configuration());
    s->loadData();
  }
  return *s;
}

// The next Instance() builds a new object and reads the store again. References taken from
// Instance() before this call dangle afterwards.
void Configuration::Reset() { slot().reset(); }

Configuration::Configuration()
    : _InitGameTime(std::chrono::sys_days{std::chrono::year{1} / std::chrono::January / 1}) {}
Configuration::~Configuration() = default;

// The engine is looked up on each call, so the store can change during this object's life. What
// was written to the fallback is not copied to an engine that starts later.
Prefs& Configuration::prefs() const {
  if (Engine* e = Engine::current()) return e->prefs();
  if (!_fallback) {
    log::warning("settings: no engine is running; keeping them in memory only");
    _fallback = std::make_unique<Prefs>();
  }
  return *_fallback;
}

namespace {
// A stored number that is no value of its kind (an old or damaged store) reads as the default:
// these values index tables and template lists.
int storedChoice(Prefs& p, const char* key, int def, int lo, int hi) {
  // Both bounds are inclusive. The bad number is not overwritten, so the warning comes again at
  // each read until a setter stores a good one.
  int v = p.getInt(key, def);
  if (v >= lo && v <= hi) return v;
  log::warning(std::string("settings: \"") + key + "\" holds " + std::to_string(v) + ", not " + std::to_string(lo) +
               " to " + std::to_string(hi) + "; using " + std::to_string(def));
  return def;
}
}  // namespace

bool Configuration::isInputScheme(sInputMode m) {
  using M = eInputMode;
  return (m.turnMode == M::turnTouchButton && m.accelerateMode == M::accelerateTouchButton) ||
         (m.turnMode == M::turnAccelerometer && m.accelerateMode == M::accelerateTouchArea) ||
         (m.turnMode == M::turnTouchArea && m.accelerateMode == M::accelerateAutomatic);
}

void Configuration::loadData() {
  Prefs& p = prefs();
  _inputMode.turnMode = eInputMode(storedChoice(p, kTurnMode, int(eInputMode::turnTouchButton),
                                                int(eInputMode::turnTouchButton), int(eInputMode::turnTouchArea)));
  _inputMode.accelerateMode =
      eInputMode(storedChoice(p, kAccelerationMode, int(eInputMode::accelerateTouchButton),
                              int(eInputMode::accelerateTouchButton), int(eInputMode::accelerateTouchArea)));
  // Each half can be in range while the pair is not a scheme: turnTouchArea with
  // accelerateTouchButton passes both checks above and is caught here.
  if (!isInputScheme(_inputMode)) {
    log::warning("settings: the stored input scheme (" + std::to_string(int(_inputMode.turnMode)) + ", " +
                 std::to_string(int(_inputMode.accelerateMode)) + ") is none of the three; using the on-screen buttons");
    // Only the copy in memory is replaced; the store keeps its pair.
    _inputMode = sInputMode{};
  }
  _score = p.getFloat(kScore, 0);
  _playerCarType = ePlayerCarType(storedChoice(p, kPlayerCar, int(ePlayerCarType::MotoDucati900),
                                               int(ePlayerCarType::MotoDucati), int(ePlayerCarType::MotoHarley)));
  // Only a stored 1 counts as on. With nothing stored, sound and music start on, and the switches
  // below start off.
  _soundEnabled = p.getInt(kSound, 1) == 1;
  _musicEnabled = p.getInt(kMusic, 1) == 1;
  _musicIngameEnabled = p.getInt(kMusicInGame, 0) == 1;
  _colourBlindSafe = p.getInt(kColourBlindSafe, 0) == 1;
  _ghost = p.getInt(kGhost, 0) == 1;
}

void Configuration::setGhost(bool on) {
  _ghost = on;
  prefs().setInt(kGhost, on ? 1 : 0);
}

void Configuration::setColourBlindSafe(bool on) {
  _colourBlindSafe = on;
  prefs().setInt(kColourBlindSafe, on ? 1 : 0);
}

void Configuration::resetGame() {
  log::error("********************   RESET GAME   ********************");
  prefs().deleteAll();
  if (OwnedItems* items = ownedItems()) items->resetStore();
}

// The default branch has its own literal, so changing Common::cCoeficienteUpgrade does not alter
// it.
float Configuration::getCoeficienteUpgrade(ePlayerCarType _carType) const {
  switch (_carType) {
    case ePlayerCarType::MotoDucati: return 0.08f;
    case ePlayerCarType::MotoDucati1199: return 0.07f;
    case ePlayerCarType::MotoChopper: return 0.066f;
    case ePlayerCarType::MotoBrough: return 0.062f;
    case ePlayerCarType::MotoDucati900: return 0.05f;
    case ePlayerCarType::MotoLotus: return 0.07f;
    case ePlayerCarType::MotoHarley: return 0.04f;
    default: return 0.05f;
  }
}

// This and setTurnMode each save half of the scheme without checking the pair. Once both have run,
// the pair must satisfy isInputScheme, or the next loadData falls back to the buttons.
void Configuration::setAccelerationMode(eInputMode pMode) {
  _inputMode.accelerateMode = pMode;
  prefs().setInt(kAccelerationMode, int(pMode));
}
void Configuration::setTurnMode(eInputMode pMode) {
  _inputMode.turnMode = pMode;
  prefs().setInt(kTurnMode, int(pMode));
}

void Configuration::setHighScore(float pScore) { prefs().setFloat(kHighScore, pScore); }
float Configuration::getHighScore() const { return prefs().getFloat(kHighScore, 0); }

void Configuration::setPlayerCarType(ePlayerCarType pType) {
  _playerCarType = pType;
  prefs().setInt(kPlayerCar, int(pType));
}
void Configuration::setIndexCarSelected(int pType) { prefs().setInt(kIndexCarSelection, pType); }
int Configuration::getIndexCarSelect() const {
  return storedChoice(prefs(), kIndexCarSelection, 0, 0, int(ePlayerCarType::MaxCars) - 1);
}
// Each motorcycle has its own key, ending in the number of its type (type 3 gives a key ending in
// "3"), so renumbering the enum would hand stored paints to other motorcycles.
int Configuration::getPlayerCarColor(ePlayerCarType pType) const {
  // How many paints a motorcycle has is its own; the screens and the motorcycle check the top.
  std::string key = kPlayerCarColor + std::to_string(int(pType));
  return storedChoice(prefs(), key.c_str(), 0, 0, kMaxStoredIndex);
}
void Configuration::setPlayerCarColor(ePlayerCarType pType, int IdColor) {
  prefs().setInt(kPlayerCarColor + std::to_string(int(pType)), IdColor);
}

void Configuration::setPlayerConductorType(ePlayerConductorType pType) {
  _playerConductorType = pType;
  prefs().setInt(kPlayerConductor, int(pType));
}
void Configuration::setIndexConductorSelected(int pType) { prefs().setInt(kIndexConductorSelection, pType); }
int Configuration::getIndexConductorSelect() const {
  return storedChoice(prefs(), kIndexConductorSelection, 0, 0, int(ePlayerConductorType::GhostPumpkin));
}
int Configuration::getIndexPlayerSelect() const {
  return storedChoice(prefs(), kIndexPlayerSelection, 0, 0, int(ePlayerConductorType::GhostPumpkin));
}
int Configuration::getPlayerConductorColor(ePlayerConductorType pType) const {
  std::string key = kPlayerConductorColor + std::to_string(int(pType));
  return storedChoice(prefs(), key.c_str(), 0, 0, kMaxStoredIndex);
}
void Configuration::setPlayerConductorColor(ePlayerConductorType pType, int IdColor) {
  prefs().setInt(kPlayerConductorColor + std::to_string(int(pType)), IdColor);
}

int Configuration::getLevelTournament() const {
  return storedChoice(prefs(), kLevelTournament, 1, 1, kMaxLevelTournament);
}
void Configuration::setNextLevelTournament() {
  // The stored value as it is: a damaged one past the top is left alone (and reads as level 1).
  int level = prefs().getInt(kLevelTournament, 1);
  // At the top level nothing is written, so further wins leave it there.
  if (level < kMaxLevelTournament) prefs().setInt(kLevelTournament, level + 1);
}

eCamara Configuration::getCamara() const {
  return eCamara(storedChoice(prefs(), kCamara, int(eCamara::Camara1), int(eCamara::Camara1), int(eCamara::Camara2)));
}
void Configuration::setCamara(eCamara pType) { prefs().setInt(kCamara, int(pType)); }
void Configuration::setCameraHandShowed() { prefs().setInt(kCameraHand, 0); }
// This flag runs opposite to the two below: it reads true until setCameraHandShowed stores 0.
bool Configuration::getCameraHandShowed() const { return prefs().getInt(kCameraHand, 1) == 1; }
void Configuration::setInputSelectionShowed() { prefs().setInt(kInputSelection, 1); }
bool Configuration::getInputSelectionShowed() const { return prefs().getInt(kInputSelection, 0) == 1; }
void Configuration::setTutorialShowed() { prefs().setInt(kTutorialShow, 1); }
bool Configuration::getTutorialShowed() const { return prefs().getInt(kTutorialShow, 0) == 1; }

void Configuration::changeSound() {
  _soundEnabled = !_soundEnabled;
  prefs().setInt(kSound, _soundEnabled ? 1 : 0);
}
void Configuration::changeMusic() {
  _musicEnabled = !_musicEnabled;
  prefs().setInt(kMusic, _musicEnabled ? 1 : 0);
}
void Configuration::changeMusicInGame() {
  _musicIngameEnabled = !_musicIngameEnabled;
  prefs().setInt(kMusicInGame, _musicIngameEnabled ? 1 : 0);
}
// Reads the store, not the field; changeMusicInGame writes both. The default of 0 must match the
// one in loadData.
bool Configuration::getMusicInGame() const { return prefs().getInt(kMusicInGame, 0) == 1; }

float Configuration::getScaleXFactor() const {
  Engine* e = Engine::current();
  float w = e ? e->input().screenWidth() : 0, h = e ? e->input().screenHeight() : 0;
  if (w <= 0 || h <= 0) return 1.0f;  // no screen yet: draw as authored
  float ratio = h / w;
  // A screen whose height is 0.6 of its width gives 1. For example, 1920 by 1080 has a ratio of
  // 0.5625 and gives about 1.07, while 1080 by 1920 would give 0.34 and is held at 0.5.
  return std::clamp(0.6f / ratio, 0.5f, 2.0f);
}

bool Configuration::getLoginLeaderboardShowed() const { return prefs().getInt(kLoginLeaderboardShowed, 0) == 1; }
void Configuration::setLoginLeaderboardShowed() { prefs().setInt(kLoginLeaderboardShowed, 1); }

std::string Configuration::getRideSceneName() const { return _nightMode ? sceneNames::kInGameNight : sceneNames::kInGame; }

void Configuration::loadIngame() {
  Engine* e = Engine::current();
  if (!e) return;
  // Until an input selection has been recorded, a request to ride leads to the selection scene
  // instead.
  scenes::request(*e, getInputSelectionShowed() ? getRideSceneName() : std::string(sceneNames::kInputSelection));
}

// Each call that passes the two checks below counts as one opportunity, so asking has a side
// effect and should happen once per opportunity. The first showing comes when the counter equals
// the initial number; after that the flag is set and the repeat number rules.
bool Configuration::offerDue(const Offer& o) {
  if (ownsUnlockAll()) return false;
  Prefs& p = prefs();
  if (p.getInt(kRemoveAds, 0) == 0) return false;  // only players who removed ads see offers
  int counter = p.getInt(o.counterKey, 1);
  bool show = false;
  if (p.getInt(o.flagKey, 0) == 1) {
    int repeat = remoteInt(o.repeatProperty, o.repeatDefault);
    // A served repeat of 0 or less means "never again" rather than a division by zero.
    if (repeat > 0 && counter % repeat == 0) {
      show = true;
      counter = 0;
    }
  } else if (counter == remoteInt(o.initialProperty, o.initialDefault)) {
    p.setInt(o.flagKey, 1);
    counter = 0;
    show = true;
  }
  // The counter restarts at 1 after a showing. With an initial number of 2 and a repeat of 5, the
  // offer shows on calls 2, 7 and 12.
  p.setInt(o.counterKey, counter + 1);
  return show;
}

bool Configuration::getShowUnlockGui() {
  return offerDue({kUnlockGuiCount, kUnlockGuiInitialShowed, "unlock_all_initial_show", 2, "unlock_all_repeat_show", 5});
}
bool Configuration::getShowFullVersion() {
  return offerDue(
      {kFullVersionGuiCount, kFullVersionGuiInitialShowed, "full_version_initial_show", 1, "full_version_repeat_show", 8});
}

std::string Configuration::GetSceneWorkShopString() const {
  return remoteInt("HalloweenEnabled", 0) == 1 ? sceneNames::kWorkShopHalloween : sceneNames::kWorkShop;
}

std::chrono::seconds Configuration::PlayedTime() const {
  // Floored because chrono does not implicitly convert a finer clock tick to whole seconds. This
  // is the wall clock, so changing the device's time shifts the result.
  auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  return now - _InitGameTime;
}

}  // namespace sk
