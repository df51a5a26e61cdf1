// The shared vocabulary of the game. The numbers are stored in the preferences and used as
// indexes into tables and template lists, so they never change.
#pragma once
#include <cstdint>

namespace sk {

enum class eGameMode : int32_t { OneWay = 0, TwoWay = 1, Race = 2, Drag = 3, RaceT = 4 };

enum class eGameState : int32_t { play = 0, end = 1, pause = 2, begin = 3, revive = 4, endRace = 5 };

// 0..2 steer, 3..5 throttle.
enum class eInputMode : int32_t {
  turnTouchButton = 0,
  turnAccelerometer = 1,
  turnTouchArea = 2,
  accelerateTouchButton = 3,
  accelerateAutomatic = 4,
  accelerateTouchArea = 5,
};

enum class eCamara : int32_t { Camara1 = 0, Camara2 = 1, MaxCamaras = 2 };

// The value's name is the garage scene's name.
enum class eScenes : int32_t { SceneWorkShop = 0, SceneWorkShopHalloween = 1 };

enum class eWorkShopState : int32_t { Initial = 0, Motorcycle = 1, Driver = 2 };

enum class ePopupBuy : int32_t { BuyCar = 0, BuyUpgradeSpeed = 1, BuyUpgradeHandling = 2, BuyUpgradeBrake = 3 };

enum class ePlayerCarType : int32_t {
  MotoDucati = 0,
  MotoDucati1199 = 1,
  MotoChopper = 2,
  MotoBrough = 3,
  MotoDucati900 = 4,
  MotoLotus = 5,
  MotoHarley = 6,
  MaxCars = 7,
};

enum class ePlayerConductorType : int32_t { BikerMale = 0, SexyGirl = 1, Grimbald = 2, GhostPumpkin = 3 };

// "In" and "Out" kinds are the transition pieces into and out of an environment.
enum class eRoadType : int32_t {
  RoadNewField = 0,
  RoadDesertIn = 1,
  RoadDesertOut = 2,
  RoadDesert = 3,
  RoadsDesertBridgeIn = 4,
  RoadsDesertBridgeOut = 5,
  RoadsDesertBridge = 6,
  RoadsMontainIn = 7,
  RoadsMontainOut = 8,
  RoadsMontain = 9,
  RoadsBridgeIn = 10,
  RoadsBridgeOut = 11,
  RoadsBridge = 12,
  RoadsCityIn = 13,
  RoadsCity = 14,
  RoadsTunnelIn = 15,
  RoadsTunnel = 16,
  RoadsTunnelOut = 17,
};
constexpr int kRoadTypeCount = 18;

enum class eEnvironment : int32_t {
  Bridge = 0,
  City = 1,
  Desert = 2,
  DesertBridge = 3,
  Field = 4,
  Montain = 5,
  Tunnel = 6,
  All = 7,
};

enum class eUpgradeType : int32_t { Engine = 0, Handling = 1, Brake = 2 };

enum class eColorMaterial : int32_t { Rojo = 0, Azul = 1, Verde = 2 };

enum class eIALevel : int32_t { Basic = 0, Medium = 1, Hard = 2, Extreme = 3 };

// One input scheme: how the rider steers and how the throttle works. Copied by value.
struct sInputMode {
  eInputMode accelerateMode = eInputMode::accelerateTouchButton;
  eInputMode turnMode = eInputMode::turnTouchButton;
  bool operator==(const sInputMode&) const = default;
};

// Names for logs and the run report.
const char* toString(eGameState s);
const char* toString(eGameMode m);
// The value's own name ("turnTouchButton"), as the analytics events carry it.
const char* toString(eInputMode m);

}  // namespace sk
