// The object names, tags and message names the code looks up: written once here, and checked
// against the shipped scenes and templates by a content test.
#pragma once

namespace sk::names {

// Scene objects found by name.
inline constexpr const char* kGame = "Game";
inline constexpr const char* kGuiCamera = "GUI Camera";
// The object's name has a space; the tag of the same camera constant in sk::tags is "MainCamera"
// without one, so the two cannot be swapped.
inline constexpr const char* kMainCamera = "Main Camera";
inline constexpr const char* kLabels = "Labels";
inline constexpr const char* kCountDown = "CountDown";
inline constexpr const char* kMusicSource = "MusicSource";
inline constexpr const char* kSoundController = "SoundController";
inline constexpr const char* kIACarSpawner = "IACarSpawner";
inline constexpr const char* kDaylight = "Daylight";
inline constexpr const char* kWeather = "Weather";
inline constexpr const char* kLeaderBoard = "LeaderBoard";
inline constexpr const char* kRoads = "Roads";
inline constexpr const char* kVdAds = "VdAds";
inline constexpr const char* kFps = "FPS";
inline constexpr const char* kDistanceToCheckBar = "DistanceToCheckBar";
inline constexpr const char* kGhostGap = "GhostGap";
// Lower case with a space, unlike its neighbours; the spelling belongs to the scene object.
inline constexpr const char* kGarageNew = "garage new";
inline constexpr const char* kMain = "Main";
// Plain "Camera" is a different name from "Main Camera" and "GUI Camera", so a lookup needs the
// whole name.
inline constexpr const char* kShowroomCamera = "Camera";
inline constexpr const char* kCrossPromotionManager = "CrossPromotionManager";
// Made by the code.
inline constexpr const char* kIACarPool = "IACarPool";
// Same text as tags::kIACarRace, but this one is an object name; the namespace tells which kind of
// lookup is meant.
inline constexpr const char* kIACarRace = "IACarRace";
// Parts of templates found below their root.
inline constexpr const char* kRoadBody = "RoadBody";
// Capital F here, while the tag tags::kFrontLimit is "frontLimit"; the two differ only in that
// letter.
inline constexpr const char* kFrontLimit = "FrontLimit";
inline constexpr const char* kTransversalCar = "Transversal Car";
inline constexpr const char* kHip = "hip";

}  // namespace sk::names

// The scenes the screens load by name.
namespace sk::sceneNames {

inline constexpr const char* kFirst = "ScenePreLoading";
inline constexpr const char* kLoading = "SceneLoading";
// This and the Halloween name below are also the enumerator names of eScenes, so renaming a garage
// scene means changing both places.
inline constexpr const char* kWorkShop = "SceneWorkShop";
inline constexpr const char* kWorkShopHalloween = "SceneWorkShopHalloween";
inline constexpr const char* kModeSelection = "SceneModeSelection";
inline constexpr const char* kDifficultySelection = "SceneDifficultySelection";
// The scene's name; the preference key Configuration::kInputSelection is "InputSelection", without
// the prefix.
inline constexpr const char* kInputSelection = "SceneInputSelection";
inline constexpr const char* kInGame = "SceneInGame";
// Begins with the whole of "SceneInGame", so a test for the daytime scene must compare full names,
// not prefixes.
inline constexpr const char* kInGameNight = "SceneInGameNight";
inline constexpr const char* kOptions = "SceneOptions";
inline constexpr const char* kControls = "SceneControls";
inline constexpr const char* kCarSelection = "SceneCarSelection";
inline constexpr const char* kConductorSelection = "SceneConductorSelection";
inline constexpr const char* kStore = "SceneStore";
// Screens no other screen leads to; reached with --scene.
inline constexpr const char* kTimeSelection = "SceneTimeSelection";
inline constexpr const char* kMode1Vs1 = "SceneMode1Vs1";

}  // namespace sk::sceneNames

namespace sk::tags {

inline constexpr const char* kUntagged = "Untagged";
inline constexpr const char* kPrefabsList = "PrefabsList";
inline constexpr const char* kHud = "HUD";
inline constexpr const char* kMainCamera = "MainCamera";
// Same text as the preference key Configuration::kPlayerCar, which is unrelated to tags; changing
// one must not change the other.
inline constexpr const char* kPlayerCar = "PlayerCar";
// Also the beginning of the two tags below, so compare whole tags: a prefix test for "IACar" would
// take in "IACarBlock" and "IACarRace" too.
inline constexpr const char* kIACar = "IACar";
inline constexpr const char* kIACarBlock = "IACarBlock";
inline constexpr const char* kIACarRace = "IACarRace";
inline constexpr const char* kConductor = "Conductor";
inline constexpr const char* kFrontLimit = "frontLimit";
// Singular as a tag; the scene object names::kRoads is "Roads".
inline constexpr const char* kRoad = "Road";
inline constexpr const char* kCow = "cow";
inline constexpr const char* kCar = "Car";
inline constexpr const char* kTunnelIn = "TunnelIn";

}  // namespace sk::tags

namespace sk::messages {

// Sent by the run manager to the run's collaborators.
inline constexpr const char* kSetCount = "setCount";
inline constexpr const char* kEnableCheckPointNotice = "enableCheckPointNotice";
// The u of "up" is lower case; the receiver's name has to be spelled the same way.
inline constexpr const char* kShowTimeup = "showTimeup";
inline constexpr const char* kChangeGui = "changeGui";
// Spelled like RunEvents::setCrashGlass, which is a direct virtual call; this constant is the name
// used when sending a message instead.
inline constexpr const char* kSetCrashGlass = "setCrashGlass";
inline constexpr const char* kResetDistanceBlock = "resetDistanceBlock";
inline constexpr const char* kResetDifficultyLevel = "resetDifficultyLevel";
inline constexpr const char* kSetInTunnelLight = "setInTunnelLight";
inline constexpr const char* kInit = "init";
inline constexpr const char* kIsPlaying = "isPlaying";
inline constexpr const char* kStopAllSound = "stopAllSound";
inline constexpr const char* kPlayAllSound = "playAllSound";
inline constexpr const char* kSetInGameMusic = "setInGameMusic";
inline constexpr const char* kSetMenuMusic = "setMenuMusic";
inline constexpr const char* kSetPlayerCar = "setPlayerCar";
inline constexpr const char* kSetPlayerWinner = "setPlayerWinner";
inline constexpr const char* kSetSitDown = "setSitDown";
// The one message in this list that starts with a capital letter.
inline constexpr const char* kOnGameInitialized = "OnGameInitialized";
inline constexpr const char* kReportScore = "reportScore";
inline constexpr const char* kReportMaxHighSpeedTime = "reportMaxHighSpeedTime";
inline constexpr const char* kReportDistance = "reportDistance";
inline constexpr const char* kReportOppositeDistance = "reportOppositeDistance";
// Shares its spelling with RunQueries::getIACar, so a rename of that method does not by itself
// rename the message.
inline constexpr const char* kGetIACar = "getIACar";
inline constexpr const char* kCantIACarActive = "cantIACarActive";
// Sent by the road to the vehicle sound.
inline constexpr const char* kPlayAmbientSound = "playAmbientSound";

}  // namespace sk::messages
