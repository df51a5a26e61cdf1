// The shipped motorcycles on a flat test road with the real physics: full throttle through the
// gears to the top speed the rpm cap allows, steering within the road band, braking, the
// race-end brake, paint, lights in the garage, the overtake trigger and the contact rule that
// costs health.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "motorcycle/CarController.h"
#include "motorcycle/ChoqueController.h"
#include "motorcycle/ConfigCar.h"
#include "motorcycle/OvertakeCollider.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/audio/AudioListener.h"
#include "platform/device/Device.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "core/Configuration.h"
#include "run/Game.h"
#include "core/PrefabsList.h"
#include "world/IACarController.h"
#include "world/IACarDelete.h"
#include "world/IaCarBlockController.h"

namespace sk {
namespace {

// Checks motorcycles built from the game's templates in two ways. The driving tests write throttle
// and steering into the inputer before a frame, let the physics move the bike and read back speed,
// gears, lights and position. The rule tests write the speed and velocity by hand and pass a
// made-up collision or trigger exit straight to the handler, with no frame between the two that
// could change those figures. Tests that ride call startRun before creating a bike, and a bike
// without a run behaves as it does in the garage.
constexpr float kFrame = 1.f / 60.f;

// Cheapest first, as the store prices them.
const char* const kByPrice[] = {"motorcycles/MotoDucati900", "motorcycles/MotoChopper", "motorcycles/MotoHarley",
                                "motorcycles/MotoBrough",    "motorcycles/MotoDucati",  "motorcycles/MotoLotus",
                                "motorcycles/MotoDucati1199"};

// A flat road (x 0..10 plus shoulders), and optionally a run manager already riding.
class Ride : public ::testing::Test {
 protected:
  // Services and configuration outlive an engine, so they are reset before one is built. The data
  // directory carries the process id, which keeps test processes running side by side out of each
  // other's files, and it is emptied first in case an earlier process left something there.
  void SetUp() override {
    device::resetServices();
    Configuration::Reset();
    log::setQuiet(true);
    dir = (std::filesystem::temp_directory_path() / ("sk_moto_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine = std::make_unique<Engine>(SK_CONTENT_DIR);
    engine->setDataDir(dir);
    installPhysics(*engine);
    // Slabs of a road segment's length: rays against one huge box come back imprecise.
    for (int i = 0; i < 30; ++i) {
      GameObject* road = engine->createObject("RoadBody");
      road->layer = 12;
      // Slab i starts at z = -100 + 200i and its box is centred 100 further on, so the slabs join
      // end to end: slab 0 covers -100 to 100, slab 1 covers 100 to 300, and the last one ends at
      // 5900. That leaves room for the longest rides, which start at z = 50.
      road->transform().setPosition({0, 0, -100 + 200.f * float(i)});
      auto* box = road->addComponent<BoxCollider>();
      box->size = {30, 1, 200};
      // Half the box's thickness below the origin puts the road surface at exactly y = 0, and the
      // width of 30 around x = 5 reaches from -10 to 20.
      box->center = {5, -0.5f, 100};
    }
  }
  void TearDown() override {
    // The engine goes first, while the configuration, the services and the directory it was given
    // are still in place.
    engine.reset();
    Configuration::Reset();
    device::resetServices();
    log::setQuiet(false);
    std::filesystem::remove_all(dir);
  }

  // A run manager in the riding state (no catalogue: it builds nothing itself).
  Game* startRun() {
    GameObject* g = engine->createObject("Game");
    Game* game = g->addComponent<Game>();
    // The overtake test relies on this figure: its cases at 100 and 100.5 lie on either side of
    // the limit.
    game->MinVelocityOverTake = 100;
    game->setGameState(eGameState::play);
    return game;
  }
  // Creates a motorcycle from a template and returns its controller, or null after recording a
  // failure, so callers assert on the result before using it. The log is captured because it is
  // otherwise quiet, and its text then explains a template that would not build. A given tag
  // replaces the template's own before the next frame, so start-up code that runs in that frame
  // sees the new one.
  CarController* bike(const std::string& t, Vec3 at = {5, 0.05f, 50}, const char* tag = nullptr) {
    LogCapture log;
    GameObject* o = engine->instantiate(TemplateRef(t), at, Quat{});
    EXPECT_NE(o, nullptr) << t << "\n" << log.text();
    if (!o) return nullptr;
    if (tag) o->tag = tag;
    auto* c = o->getComponent<CarController>();
    EXPECT_NE(c, nullptr) << t;
    return c;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(kFrame);
  }
  Rigidbody& body(CarController& c) { return *c.body(); }

  std::string dir;
  std::unique_ptr<Engine> engine;
};

TEST_F(Ride, EachMotorcycleShiftsUpToTheTopSpeedItsCapAllowsAndCostlierOnesAreFaster) {
  startRun();
  // Carries the previous motorcycle's figure through the loop, so the order of kByPrice is part of
  // the test: a new model has to be inserted at its place by price.
  float lastTop = 0;
  for (const char* t : kByPrice) {
    SCOPED_TRACE(t);
    CarController* c = bike(t);
    ASSERT_NE(c, nullptr);
    frames(1);  // start: the figures are in place
    const float predicted = c->predictedTopKph();
    ASSERT_GT(predicted, 100);
    EXPECT_GT(predicted, lastTop) << "a costlier motorcycle should be faster";
    lastTop = predicted;
    // The garage shows the same figure for engine level 0.
    auto* config = c->gameObject().getComponent<ConfigCar>();
    ASSERT_NE(config, nullptr);
    EXPECT_NEAR(float(config->getVelocityLevel(0)), predicted, 1.f);

    // Seeded with the starting gear, which could otherwise be missed if the first frame already
    // shifts up.
    std::set<int> gears{c->engine.currentGear};
    float maxKph = 0;
    int changesBefore = c->getGearChanges();
    // 25 seconds at full throttle, long enough for the slowest climb through the gears to level
    // off at the top speed.
    for (int i = 0; i < 60 * 25; ++i) {
      c->inputer.SetAxis(1, 0);
      frames(1);
      gears.insert(c->engine.currentGear);
      maxKph = std::max(maxKph, c->getKPH());
      // The wheels never get torque from the front, and the motorcycle stays upright on the road.
      EXPECT_EQ(c->wheelF.collider->motorTorque, 0.f);
      // Ends the ride at the first failed expectation instead of repeating the message for up to
      // 1500 frames.
      if (HasFailure()) break;
    }
    EXPECT_EQ(int(gears.size()), int(c->engine.gearRatios.size())) << "every gear used";
    EXPECT_EQ(c->engine.currentGear, c->engine.lastGear());
    EXPECT_GE(c->getGearChanges() - changesBefore, c->engine.lastGear());
    // The ride may miss the calculated figure by 5% either way: for a prediction of 200, a
    // measured top between 190 and 210 passes.
    EXPECT_NEAR(maxKph, predicted, predicted * 0.05f);
    Vec3 p = c->transform().position();
    EXPECT_GE(p.y, 0.f);
    EXPECT_LE(p.y, 0.3f);
    // The next motorcycle is set down on the same spot, so this one is destroyed and a frame is
    // run before the loop goes on.
    engine->destroy(&c->gameObject());
    frames(1);
  }
}

TEST_F(Ride, SteeringStaysInTheRoadBandAndLeansIntoTheTurn) {
  startRun();
  CarController* c = bike("motorcycles/MotoDucati");
  ASSERT_NE(c, nullptr);
  // Two seconds straight ahead first, so that the steering is tested on a moving motorcycle.
  for (int i = 0; i < 120; ++i) {
    c->inputer.SetAxis(1, 0);
    frames(1);
  }
  float minX = 100, maxX = -100;
  bool leanedRight = false;
  for (int i = 0; i < 240; ++i) {
    c->inputer.SetAxis(1, 1);
    frames(1);
    float x = c->transform().position().x;
    maxX = std::max(maxX, x);
    // Moving towards +x yaws to the right and leans (rolls) to the right: a negative z angle.
    float vx = body(*c).velocity().x;
    if (vx > 2) {
      Vec3 e = c->transform().eulerAngles();
      // Euler angles are read here as 0 to 360, so a negative roll shows up above 180: a lean of
      // -15 degrees reads as 345. One frame with both the lean and a yaw to the right is enough.
      leanedRight = leanedRight || (e.z > 180 && e.y > 0 && e.y < 90);
    }
  }
  EXPECT_LE(maxX, 9.3f + 1e-4f);
  // The lower bound matters as much as the upper one: it proves that the bike reached the edge of
  // the band, since one that hardly steered would also stay below 9.3. The band is 4.3 to either
  // side of the centre line at x = 5, which gives 0.7 on the left.
  EXPECT_GE(maxX, 9.25f);
  EXPECT_TRUE(leanedRight);
  for (int i = 0; i < 300; ++i) {
    c->inputer.SetAxis(1, -1);
    frames(1);
    minX = std::min(minX, c->transform().position().x);
  }
  EXPECT_GE(minX, 0.7f - 1e-4f);
  EXPECT_LE(minX, 0.75f);
  // Let go: the sideways speed dies away and the bike sits up again.
  for (int i = 0; i < 180; ++i) {
    c->inputer.SetAxis(1, 0);
    frames(1);
  }
  EXPECT_NEAR(body(*c).velocity().x, 0, 0.2f);
  EXPECT_GT(c->getKPH(), 100);
}

TEST_F(Ride, BrakingStopsWithBrakeLightsAndASkidMarkButNeverRollsBack) {
  startRun();
  CarController* c = bike("motorcycles/MotoDucati900");
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < 60 * 12; ++i) {
    c->inputer.SetAxis(1, 0);
    frames(1);
  }
  ASSERT_GT(c->getKPH(), 100);
  // The mark exists from the start and is only switched on and off, so the pointer taken here
  // stays usable through the braking below.
  GameObject* mark = c->wheelR.getSkidmark();
  ASSERT_NE(mark, nullptr);
  EXPECT_FALSE(mark->activeSelf());
  bool markShown = false;
  int braking = 0;
  // The limit of ten seconds turns a brake that never stops the bike into a failed expectation
  // below instead of an endless loop.
  while (c->getKPH() > 0.5f && braking < 60 * 10) {
    c->inputer.SetAxis(-1, 0);
    frames(1);
    ++braking;
    markShown = markShown || mark->activeSelf();
    EXPECT_EQ(c->wheelR.collider->motorTorque, 0.f);
    Light* rear = c->rearLights.at(0).get();
    ASSERT_NE(rear, nullptr);
    EXPECT_TRUE(rear->enabled());
    EXPECT_FLOAT_EQ(rear->intensity, 6.25f);
  }
  EXPECT_TRUE(markShown);
  EXPECT_LT(braking, 60 * 10) << "the brake should stop the motorcycle";
  // The brake is held for another second after the stop, because a negative input must not turn
  // into reverse drive. Half a unit of backward speed is allowed for the physics settling.
  for (int i = 0; i < 60; ++i) {
    c->inputer.SetAxis(-1, 0);
    frames(1);
    EXPECT_GE(body(*c).velocity().z, -0.5f);
  }
  // Off the brake in daylight the tail light goes dark.
  c->inputer.SetAxis(0, 0);
  // The lights follow the input when a frame runs, not when it is written.
  frames(1);
  EXPECT_FALSE(c->rearLights.at(0)->enabled());
}

TEST_F(Ride, RaceEndBrakeKeepsTheBrakeOnWhateverTheDriverSays) {
  startRun();
  CarController* c = bike("motorcycles/MotoLotus");
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < 300; ++i) {
    c->inputer.SetAxis(1, 0);
    frames(1);
  }
  float before = c->getKPH();
  c->setBrakePlayer(true);
  EXPECT_TRUE(c->getBrakePlayer());
  for (int i = 0; i < 60; ++i) frames(1);  // nobody writes the input: it stays on the brake
  // The last value written by this test was 1, so the -1 must come from the race-end brake itself.
  EXPECT_FLOAT_EQ(c->inputer.vertical, -1);
  EXPECT_EQ(c->wheelR.collider->motorTorque, 0.f);
  EXPECT_TRUE(c->rearLights.at(0)->enabled());
  EXPECT_LT(c->getKPH(), before);
}

TEST_F(Ride, InTheGarageNothingDrivesAndOnlyNightModeLightsTheTail) {
  // No startRun here: the absence of a run manager is what makes this the garage.
  CarController* c = bike("motorcycles/MotoBrough", {0, 0.05f, 0});
  ASSERT_NE(c, nullptr);
  frames(5);
  EXPECT_FALSE(c->_inGame);
  EXPECT_FALSE(c->gameObject().getComponent<AudioListener>()->enabled());
  for (auto& l : c->frontLights) EXPECT_FALSE(l->enabled());
  EXPECT_FALSE(c->rearLights.at(0)->enabled());
  EXPECT_EQ(c->wheelR.collider->motorTorque, 0.f);
  // Half a second of full throttle, to show that the input alone moves nothing.
  c->inputer.SetAxis(1, 0);
  frames(30);
  EXPECT_EQ(c->wheelR.collider->motorTorque, 0.f) << "no drive step without a run";
  EXPECT_FLOAT_EQ(c->getKPH(), 0);

  // The setting changes while the motorcycle is already standing there, and one frame has to be
  // enough for the light to follow.
  Configuration::Instance().setNightMode(true);
  frames(1);
  EXPECT_TRUE(c->rearLights.at(0)->enabled());
  EXPECT_FLOAT_EQ(c->rearLights.at(0)->intensity, 0.5f);
  for (auto& l : c->frontLights) EXPECT_FALSE(l->enabled()) << "headlights stay off in the garage";
}

TEST_F(Ride, PaintCoversEveryBodyPartAndRejectsAnUnknownColour) {
  CarController* c = bike("motorcycles/MotoDucati", {0, 0.05f, 0});
  ASSERT_NE(c, nullptr);
  frames(1);
  // The test paints with index 2, so there must be at least three colours. An empty body list
  // would let the loop below pass without checking a part.
  ASSERT_GE(c->PinturasLenght(), 3);
  ASSERT_FALSE(c->_body.empty());
  auto colourOf = [](GameObject* part) { return part->getComponent<MeshRenderer>()->material().color; };
  EXPECT_TRUE(c->setPlayerColor(2));
  for (auto& part : c->_body) {
    ASSERT_NE(part.get(), nullptr);
    Color got = colourOf(part.get());
    EXPECT_FLOAT_EQ(got.r, c->_pinturas[2].r);
    EXPECT_FLOAT_EQ(got.g, c->_pinturas[2].g);
    Color reflect = part->getComponent<MeshRenderer>()->material().getColor("_ReflectColor");
    EXPECT_FLOAT_EQ(reflect.r, 0.1f);
  }
  // The count itself is one past the last valid index, the nearest wrong value above the range, as
  // -1 is the nearest below it.
  EXPECT_FALSE(c->setPlayerColor(c->PinturasLenght()));
  EXPECT_FALSE(c->setPlayerColor(-1));
  EXPECT_FLOAT_EQ(colourOf(c->_body.front().get()).r, c->_pinturas[2].r) << "unchanged";
}

TEST_F(Ride, TheCatalogueFindsEachMotorcycleByItsType) {
  GameObject* o = engine->instantiate(TemplateRef("PrefabsList"), {}, Quat{});
  ASSERT_NE(o, nullptr);
  auto* list = o->getComponent<PrefabsList>();
  ASSERT_NE(list, nullptr);
  std::set<std::string> seen;
  // The numbers 0 to 6 are cast to the type, so the count here and the 7 at the end must change
  // together when a motorcycle is added. The prototype is read directly, with no copy placed in
  // the scene.
  for (int t = 0; t < 7; ++t) {
    TemplateRef ref = list->getPlayerCar(ePlayerCarType(t));
    ASSERT_FALSE(ref.empty());
    GameObject* proto = ref.prototype();
    ASSERT_NE(proto, nullptr) << ref.name;
    EXPECT_EQ(int(proto->getComponent<CarController>()->getCarType()), t) << ref.name;
    EXPECT_EQ(proto->tag, "PlayerCar");
    seen.insert(ref.name);
  }
  EXPECT_EQ(seen.size(), 7u);
}

// The overtake trigger: a traffic vehicle leaving it counts when the player is strictly faster
// than the run's threshold, riding, and has not hit that vehicle.
TEST_F(Ride, OvertakesCountOnlyFastCleanPassesWhileRiding) {
  Game* game = startRun();
  CarController* c = bike("motorcycles/MotoDucati");
  ASSERT_NE(c, nullptr);
  frames(1);
  OvertakeCollider* trigger = c->gameObject().getComponentInChildren<OvertakeCollider>();
  ASSERT_NE(trigger, nullptr);
  // Neither vehicle ever passes through the trigger. Their colliders are handed to its exit
  // handler, which makes the speed at the moment of leaving exact.
  GameObject* car = engine->createObject("Traffic");
  car->tag = "IACar";
  auto* carBox = car->addComponent<BoxCollider>();
  GameObject* cow = engine->createObject("Cow");
  cow->tag = "cow";
  auto* cowBox = cow->addComponent<BoxCollider>();

  struct Case {
    const char* what;
    float kph;
    Collider* leaving;
    bool count;
  };
  // The first two cases fix the comparison as strict: 100 against a threshold of 100 does not
  // count, 100.5 does. The third is fast enough, so only its tag can keep it from counting.
  const Case cases[] = {
      {"at exactly the threshold", 100, carBox, false},
      {"just above it", 100.5f, carBox, true},
      {"not traffic", 150, cowBox, false},
  };
  for (const Case& k : cases) {
    // The counter runs on through the cases, so each one is judged by the difference it makes and
    // not by the total.
    int before = game->getOverTakes();
    c->speedometer.KPH = k.kph;
    trigger->onTriggerExit(*k.leaving);
    EXPECT_EQ(game->getOverTakes() - before, k.count ? 1 : 0) << k.what;
  }
  int before = game->getOverTakes();
  // The same vehicle at 150 would count while riding, so the game state is the one thing that can
  // stop it here.
  game->setSimpleGameState(eGameState::pause);
  c->speedometer.KPH = 150;
  trigger->onTriggerExit(*carBox);
  EXPECT_EQ(game->getOverTakes(), before) << "not while paused";
}

// A cow or crossing car costs health only when it is the player's motorcycle that hits it: the
// race opponent's accident is not the player's.
TEST_F(Ride, OnlyThePlayersAccidentCostsHealth) {
  Game* game = startRun();
  CarController* player = bike("motorcycles/MotoDucati", {3, 0.05f, 50});
  // Built from the same template as the player's, so the tag is what tells the two motorcycles
  // apart.
  CarController* opponent = bike("motorcycles/MotoDucati", {7, 0.05f, 50}, "IACarRace");
  ASSERT_TRUE(player && opponent);
  frames(1);
  GameObject* cow = engine->createObject("Cow");
  cow->tag = "cow";
  cow->transform().setPosition({7, 0, 52});
  // One record serves both motorcycles, so a different outcome cannot come from the contact. The
  // opponent goes first, while health is still at its full 100.
  Collision hit;
  hit.gameObject = cow;
  hit.contacts.push_back(ContactPoint{{7, 0.5f, 51}, {0, 0, -1}, nullptr, nullptr, 0});

  body(*opponent).setVelocity({0, 0, 60});
  opponent->speedometer.KPH = 120;
  opponent->applyContactRules(hit);
  EXPECT_FLOAT_EQ(game->getHealth(), 100) << "the opponent's cow";
  EXPECT_FLOAT_EQ(body(*opponent).velocity().z, 30) << "it still slows the opponent";

  body(*player).setVelocity({0, 0, 60});
  player->speedometer.KPH = 120;
  player->applyContactRules(hit);
  // At 120 the cow costs 12 health, 100 down to 88, and halves the speed from 60 to 30. The
  // opponent lost the same speed above but no health.
  EXPECT_FLOAT_EQ(game->getHealth(), 88);
  EXPECT_FLOAT_EQ(body(*player).velocity().z, 30);
}

// Hard and soft hits with traffic, by speed, the vehicle's direction and where the contact lies
// in the motorcycle's own coordinates (x across, z along).
TEST_F(Ride, TrafficHitsAreHardOrSoftBySpeedDirectionAndPlace) {
  // The contact is given in the motorcycle's own space: a positive z lies towards the front, so
  // 1.5 is ahead and -0.8 is behind. The pair at 80 and 80.5 marks the rear-end limit, where 80
  // itself is still soft. The last two rows show that a standing block makes a side touch hard at
  // 20, while moving traffic stays soft at 60.
  struct Case {
    const char* what;
    float kph;
    bool vehicleForward;
    Vec3 local;
    bool staticBlock;
    bool hard;
  };
  const Case cases[] = {
      {"standing, a vehicle going our way runs into us", 0, true, {0.3f, 0.5f, 1.5f}, false, false},
      {"standing, an oncoming vehicle ahead", 0, false, {0.3f, 0.5f, 1.5f}, false, true},
      {"rear-end touch at 80", 80, true, {0.3f, 0.5f, -0.8f}, false, false},
      {"rear-end touch at 80.5", 80.5f, true, {0.3f, 0.5f, -0.8f}, false, true},
      {"frontal at 10", 10, true, {0.3f, 0.5f, 1.0f}, false, true},
      {"side touch at 60", 60, true, {0.3f, 0.5f, 0.4f}, false, false},
      {"a standing block, side touch at 20", 20, true, {0.3f, 0.5f, 0.2f}, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case gets its own run and motorcycle, because a hard hit takes health to 0 and wrecks
    // the bike, which would spoil the next case.
    Game* game = startRun();
    CarController* c = bike("motorcycles/MotoDucati", {5, 0.05f, 50});
    ASSERT_NE(c, nullptr);
    frames(1);
    GameObject* block = nullptr;
    if (k.staticBlock) {
      block = engine->createObject("Block");
      block->tag = "IACarBlock";
      block->addComponent<IaCarBlockController>();
    }
    // For a standing block the vehicle becomes a child of the object with the block controller;
    // otherwise it has no parent.
    GameObject* car = engine->createObject("Traffic", block ? &block->transform() : nullptr);
    car->tag = "IACar";
    car->transform().setPosition({5.3f, 0, 53});
    car->addComponent<BoxCollider>();
    auto* traffic = car->addComponent<IACarController>();
    traffic->_forward = k.vehicleForward;

    body(*c).setVelocity({0, 0, k.kph / 2});
    c->speedometer.KPH = k.kph;
    Collision hit;
    hit.gameObject = car;
    // The rule works on world positions, so the local point is converted with the motorcycle's
    // present pose. No frame may run before the call, or the bike would have moved away from the
    // contact.
    hit.contacts.push_back(ContactPoint{c->transform().transformPoint(k.local), {0, 0, -1}, nullptr, nullptr, 0});
    c->applyContactRules(hit);

    EXPECT_TRUE(traffic->getCollision());
    EXPECT_TRUE(traffic->getPlayerCarCollision());
    // A soft hit halves the speed; the throw stops the motorcycle before the halving.
    EXPECT_FLOAT_EQ(body(*c).velocity().z, k.hard ? 0.f : k.kph / 4);
    EXPECT_EQ(c->ChocoLaMoto, k.hard);
    EXPECT_FLOAT_EQ(game->getHealth(), k.hard ? 0.f : 100.f);
    // The object is fetched before the frame because the controller may be gone after it. From
    // there on c must not be used in a hard case; the handle turns false instead of dangling.
    GameObject* bikeObject = &c->gameObject();
    Handle<CarController> controller(c);
    frames(1);
    EXPECT_EQ(bool(controller), !k.hard) << "a thrown rider's controller removes itself";
    auto* wreck = bikeObject->getComponent<ChoqueController>();
    EXPECT_EQ(wreck && wreck->enabled(), k.hard) << "the wreck tumbles";
    if (k.hard) {
      // The argument makes the search include inactive objects, since the trigger's object is
      // expected to be switched off by now.
      auto* trigger = bikeObject->getComponentInChildren<OvertakeCollider>(true);
      ASSERT_NE(trigger, nullptr);
      EXPECT_FALSE(trigger->gameObject().activeSelf()) << "no overtakes after a crash";
    }
    engine->destroy(bikeObject);
    // The vehicle is a child of the block, so destroying the block takes both away.
    engine->destroy(block ? block : car);
    engine->destroy(&game->gameObject());
    frames(1);
  }
}

// Each vehicle slows the player once; touching it again only knocks it aside again.
TEST_F(Ride, ASecondTouchOfTheSameVehicleOnlyKnocksItAside) {
  startRun();
  CarController* c = bike("motorcycles/MotoBrough", {5, 0.05f, 50});
  ASSERT_NE(c, nullptr);
  frames(1);
  GameObject* car = engine->createObject("Traffic");
  car->tag = "IACar";
  car->transform().setPosition({6, 0, 51});
  car->addComponent<BoxCollider>();
  // The vehicle starts without a Rigidbody, so the one found after the hit must have been added by
  // the contact rule.
  car->addComponent<IACarController>();
  Collision hit;
  hit.gameObject = car;
  hit.contacts.push_back(ContactPoint{{5.3f, 0.5f, 50.4f}, {-1, 0, 0}, nullptr, nullptr, 0});

  body(*c).setVelocity({0, 0, 30});
  c->speedometer.KPH = 60;
  c->applyContactRules(hit);
  EXPECT_FLOAT_EQ(body(*c).velocity().z, 15);
  auto* wreck = car->getComponent<Rigidbody>();
  ASSERT_NE(wreck, nullptr) << "the hit vehicle becomes a physical wreck";
  // The spin grows with the speed figure: 60 * 10 * 0.01 gives 6. It is positive here with the
  // vehicle at x = 6, to the right of the motorcycle at x = 5.
  EXPECT_FLOAT_EQ(wreck->angularVelocity().y, 60 * 10 * 0.01f) << "knocked aside, away from the bike";

  // Clearing the spin proves that the second 6 comes from a new knock and is not left over from
  // the first. The speed figure is still 60, as no frame has run since.
  wreck->setAngularVelocity({});
  c->applyContactRules(hit);
  EXPECT_FLOAT_EQ(body(*c).velocity().z, 15) << "no second slow-down";
  EXPECT_FLOAT_EQ(wreck->angularVelocity().y, 6);
  EXPECT_FLOAT_EQ(wreck->velocity().z, 1.5f);
}

// The horn control sounds the horn once per press and asks the traffic ahead in the ray to
// give way.
TEST_F(Ride, TheHornAsksTheVehicleAheadToGiveWay) {
  startRun();
  CarController* c = bike("motorcycles/MotoHarley", {5, 0.05f, 50});
  ASSERT_NE(c, nullptr);
  GameObject* car = engine->createObject("Traffic");
  car->tag = "IACar";
  // The box is 4 long and centred on z = 62, so its near face is at 60, ten units ahead of the
  // motorcycle's origin and in the same lane.
  car->transform().setPosition({5, 0, 62});
  auto* box = car->addComponent<BoxCollider>();
  box->size = {1.8f, 1.5f, 4};
  box->center = {0, 0.75f, 0};
  auto* traffic = car->addComponent<IACarController>();
  frames(1);
  // The frame before this lets both objects start. The check then shows that no lane change was
  // pending, so the one found later is due to the horn.
  ASSERT_FALSE(traffic->isInvoking("cambiarCarril"));
  c->inputer.SetHorn(true);
  frames(1);
  // This shows that the lane change has been scheduled; the test does not wait for the vehicle to
  // move over.
  EXPECT_TRUE(traffic->isInvoking("cambiarCarril"));
  EXPECT_FALSE(c->inputer.horn) << "read once per frame";
}

TEST_F(Ride, TheRaceOpponentLeavesTrafficToThePlayersReturnVolume) {
  startRun();
  CarController* player = bike("motorcycles/MotoDucati", {3, 0.05f, 50});
  CarController* opponent = bike("motorcycles/MotoDucati", {7, 0.05f, 50}, "IACarRace");
  ASSERT_TRUE(player && opponent);
  frames(1);
  EXPECT_NE(player->gameObject().getComponentInChildren<IACarDelete>(), nullptr);
  // Both motorcycles come from one template and differ in tag and position, so the missing parts
  // were taken off the opponent at start-up because of its tag.
  EXPECT_EQ(opponent->gameObject().getComponentInChildren<IACarDelete>(), nullptr);
  EXPECT_EQ(opponent->gameObject().getComponent<AudioListener>(), nullptr);
  EXPECT_FLOAT_EQ(opponent->_body.front()->getComponent<MeshRenderer>()->material().color.r,
                  opponent->_pinturaIACarRace.r);
}

TEST_F(Ride, TheReportCarriesTopSpeedAndGearChanges) {
  startRun();
  CarController* c = bike("motorcycles/MotoHarley");
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < 60 * 6; ++i) {
    c->inputer.SetAxis(1, 0);
    frames(1);
  }
  nlohmann::json r = report::build(*engine);
  ASSERT_TRUE(r.contains("max_kph"));
  ASSERT_TRUE(r.contains("gear_changes"));
  // The highest speed of the ride cannot be below the present one; one unit of slack is allowed.
  EXPECT_GE(r["max_kph"].get<float>(), c->getKPH() - 1);
  EXPECT_GE(r["gear_changes"].get<int>(), c->getGearChanges());
  // Without a real gear change the comparison above could pass as 0 against 0.
  EXPECT_GT(c->getGearChanges(), 0);
}

}  // namespace
}  // namespace sk
