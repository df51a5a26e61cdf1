// The autopilot: what it does with the road ahead of the player's motorcycle.
#include <gtest/gtest.h>

#include <cmath>

#include "autopilot/Autopilot.h"
#include "autopilot/AutopilotInstaller.h"
#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/Rigidbody.h"
#include "core/Configuration.h"
#include "run/Game.h"
#include "world/IACarController.h"

namespace sk {
namespace {

constexpr float kFrame = 1.f / 60.f;

class RaceAutopilot : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    Configuration::Instance().setGameMode(eGameMode::OneWay);
    installPhysics(engine).setSleepingAllowed(false);
    game = engine.createObject("Game")->addComponent<Game>();
    game->setGameState(eGameState::play);
  }
  void TearDown() override { log::setQuiet(false); }
  // The player's motorcycle in lane `lane` (0..3) riding at `speed` units per second.
  CarController* bike(int lane, float speed) {
    GameObject* o = engine.createObject("Bike");
    o->tag = "PlayerCar";
    o->transform().setPosition({2.5f * float(lane) + 1.25f, 0.1f, 100});
    auto* rb = o->addComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->setVelocity({0, 0, speed});
    riding.emplace_back(rb, Vec3{0, 0, speed});
    auto* c = o->addComponent<CarController>();
    c->setEnabled(false);
    c->_game = game;
    c->breakSystem._breakForce = 20;
    c->handling._handlingForce = 5;
    pilot = o->addComponent<Autopilot>();
    return c;
  }
  GameObject* vehicle(int lane, float z, const char* tag = "IACar") {
    GameObject* o = engine.createObject(tag);
    o->tag = tag;
    o->transform().setPosition({2.5f * float(lane) + 1.25f, 0.1f, z});
    auto* box = o->addComponent<BoxCollider>();
    box->size = {1.8f, 1.5f, 4.f};
    box->center = {0, 0.75f, 0};
    return o;
  }
  // A driving traffic vehicle in lane index `lane` (0..3) heading for lane index `toLane` at
  // `speed` (negative: oncoming).
  IACarController* traffic(int lane, float z, int toLane, float speed) {
    auto* c = vehicle(lane, z)->addComponent<IACarController>();
    c->setEnabled(false);
    c->_isActive = true;
    c->_forward = speed >= 0;
    c->velocity = speed;
    c->setTargetVelocity(speed);
    c->setNumeroCarril(toLane + 1);
    return c;
  }
  GameObject* cow(float x, float z) {
    GameObject* o = engine.createObject("Cow");
    o->tag = "cow";
    o->transform().setPosition({x, 0.1f, z});
    auto* box = o->addComponent<BoxCollider>();
    box->size = {1.f, 1.5f, 2.f};
    box->center = {0, 0.75f, 0};
    return o;
  }
  // One frame of the world (the kinematic motorcycles keep the speeds they were given), then
  // the autopilot's decision for `car`.
  void decide(CarController* car) {
    frame();
    pilot->drive(*car);
  }
  void frame() {
    engine.frame(kFrame);
    for (auto& [body, v] : riding) body->setVelocity(v);
  }
  std::vector<std::pair<Rigidbody*, Vec3>> riding;
  // The race opponent (level `level`) at (x, z) riding at `speed` (and `side` across), known to
  // the player's motorcycle `car` as its controller knows it in a race.
  CarController* opponent(CarController* car, float x, float z, float speed, float side = 0,
                          eIALevel level = eIALevel::Extreme) {
    Configuration::Instance().setGameMode(eGameMode::Race);
    GameObject* o = engine.createObject("IACarRace");
    o->tag = "IACarRace";
    o->transform().setPosition({x, 0.1f, z});
    auto* rb = o->addComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->setVelocity({side, 0, speed});
    riding.emplace_back(rb, Vec3{side, 0, speed});
    auto* box = o->addComponent<BoxCollider>();
    box->size = {0.6f, 1.4f, 1.8f};
    box->center = {0, 0.7f, 0};
    auto* c = o->addComponent<CarController>();
    c->setEnabled(false);
    c->_collider = box;
    c->_IALevel = level;
    c->handling._handlingForce = 5;
    car->_oponentCar = c;
    return c;
  }
  // A traffic vehicle knocked loose by a motorcycle, sliding and turning.
  IACarController* wreck(int lane, float z, Vec3 velocity, float spin) {
    IACarController* c = traffic(lane, z, lane, 0);
    c->setCollision();
    auto* rb = c->gameObject().getComponent<Rigidbody>();
    rb->setVelocity(velocity);
    rb->setAngularVelocity({0, spin, 0});
    return c;
  }
  // Where the last survey's obstacle nearest to (x, z) is `seconds` from now.
  const Autopilot::Place& forecast(float x, float z, float seconds) {
    const auto& obstacles = pilot->obstacles();
    size_t best = 0;
    float bestD = 1e9f;
    for (size_t i = 0; i < obstacles.size(); ++i) {
      float d = std::fabs(obstacles[i].x - x) + std::fabs((obstacles[i].zMin + obstacles[i].zMax) * 0.5f - z);
      if (d < bestD) bestD = d, best = i;
    }
    EXPECT_LT(bestD, 1.f) << "nothing surveyed at " << x << ", " << z;
    return pilot->placeAt(int(std::lround(seconds / pilot->planStep)), best);
  }
  // The same as (x, speed, z).
  Vec3 predicted(float x, float z, float seconds) {
    const auto& at = forecast(x, z, seconds);
    return {at.x, at.speed, (at.zMin + at.zMax) * 0.5f};
  }
  Engine engine{SK_CONTENT_DIR};
  Game* game = nullptr;
  Autopilot* pilot = nullptr;
};

TEST_F(RaceAutopilot, AnOpenRoadIsFullThrottleStraightOn) {
  CarController* car = bike(1, 40);
  decide(car);
  EXPECT_EQ(car->inputer.vertical, 1.f);
  EXPECT_EQ(car->inputer.horizontal, 0.f);
  EXPECT_EQ(pilot->targetLane(), 1);
}

TEST_F(RaceAutopilot, BetweenSearchesItKeepsAPlanThatStillHolds) {
  CarController* car = bike(1, 40);
  traffic(3, 160, 3, 0);  // standing, just where the forecast has it
  for (int i = 0; i < pilot->searchEvery; ++i) decide(car);
  EXPECT_EQ(pilot->searches(), 1);
  EXPECT_EQ(car->inputer.vertical, 1.f);
  EXPECT_EQ(pilot->targetLane(), 1);
  decide(car);
  EXPECT_EQ(pilot->searches(), 2);
}

// After a search chose to ride on in lane 1, something changes right ahead of it: the next
// frame searches again and gets out of the way, whatever the cadence.
TEST_F(RaceAutopilot, AVehicleCuttingInIsSearchedForAtOnce) {
  CarController* car = bike(1, 40);
  IACarController* beside = traffic(2, 135, 2, 0);
  decide(car);
  ASSERT_EQ(pilot->targetLane(), 1);
  ASSERT_EQ(car->inputer.vertical, 1.f);
  beside->transform().setPosition({3.75f, 0.1f, 135});
  decide(car);
  EXPECT_EQ(pilot->searches(), 2);
  EXPECT_TRUE(pilot->targetLane() != 1 || car->inputer.vertical < 1.f);
}

TEST_F(RaceAutopilot, SomethingNewComingNearIsSearchedForAtOnce) {
  CarController* car = bike(1, 40);
  decide(car);
  ASSERT_EQ(pilot->targetLane(), 1);
  cow(3.75f, 135);  // not there at the search
  decide(car);
  EXPECT_EQ(pilot->searches(), 2);
  EXPECT_TRUE(pilot->targetLane() != 1 || car->inputer.vertical < 1.f);
}

TEST_F(RaceAutopilot, AStandingVehicleAheadSendsItToAFreeLaneAtFullThrottle) {
  CarController* car = bike(1, 40);
  // A standing vehicle 90 ahead: far enough not to brake yet, too close to stay in the lane.
  vehicle(1, 190);
  vehicle(0, 180);  // the left lane is no better
  decide(car);
  EXPECT_GE(pilot->targetLane(), 2);
  EXPECT_GT(car->inputer.horizontal, 0.f);
  EXPECT_EQ(car->inputer.vertical, 1.f);
}

TEST_F(RaceAutopilot, BoxedInItBrakes) {
  CarController* car = bike(1, 40);
  vehicle(1, 115);
  vehicle(0, 100);  // beside on both sides
  vehicle(2, 101);
  decide(car);
  EXPECT_EQ(pilot->targetLane(), 1);
  EXPECT_EQ(car->inputer.vertical, -1.f);
}

// Level basic, seed 7: at 133 KPH in the middle lane, a taxi ahead pulling into the right-hand
// lane and the opponent riding level with it on the left. Blind to the opponent, the autopilot
// steered left into it, and the push apart threw the motorcycle into the taxi.
TEST_F(RaceAutopilot, ItDoesNotSteerIntoTheOpponentRidingBesideIt) {
  CarController* car = bike(2, 66.5f);
  traffic(2, 145, 3, 24.6f);
  opponent(car, 3.f, 100, 66.5f, 1.f, eIALevel::Basic);
  decide(car);
  EXPECT_GE(pilot->targetLane(), 2);
  EXPECT_GE(car->inputer.horizontal, 0.f);
  EXPECT_LT(car->inputer.vertical, 1.f);
}

TEST_F(RaceAutopilot, ItDropsBackRatherThanBePushedIntoTheVehicleBeside) {
  // Riding on, the opponent drifting in from the left touches it and the push apart throws it
  // into the vehicle on its right; dropping back, nothing touches it.
  CarController* car = bike(1, 50);
  opponent(car, 1.3f, 100.5f, 50, 4);
  traffic(2, 100, 2, 50);
  decide(car);
  EXPECT_EQ(car->inputer.vertical, -1.f);
}

TEST_F(RaceAutopilot, TheOpponentIsPlayedForwardByItsRoutineAndRunsIntoWhatItMeets) {
  CarController* car = bike(3, 40);
  // In line with a slower vehicle it does not brake for: it runs into it and both stop there,
  // the vehicle knocked spinning. Traffic does not see it coming, so the vehicle drives on until
  // then.
  opponent(car, 3.75f, 110, 60);
  traffic(1, 150, 1, 20);
  decide(car);
  EXPECT_NEAR(predicted(3.75f, 150, 0.5f).y, 20.f, 0.5f);
  EXPECT_LT(predicted(3.75f, 110, 2).y, 1.f);
  const Autopilot::Place& knocked = forecast(3.75f, 150, 2);
  EXPECT_LT(knocked.speed, 1.f);
  EXPECT_GT(knocked.halfWidth, 2.f);  // as far as its corners reach

  // With the lane clear it rides on at its speed, and it steers round the vehicle right ahead
  // of it (an extreme opponent keeps the side it chose, here the free lane to its right).
  CarController* other = bike(3, 40);
  other->transform().setPosition({8.75f, 0.1f, 1100});
  opponent(other, 3.75f, 1110, 60);
  vehicle(1, 1150);
  vehicle(0, 1150);
  frame();
  other->body()->setVelocity({0, 0, 40});
  pilot->drive(*other);
  EXPECT_GT(predicted(3.75f, 1110, 0.5f).x, 3.9f);

  // Just ahead of a vehicle, it is not braked for: traffic does not look out for it.
  CarController* third = bike(3, 40);
  third->transform().setPosition({8.75f, 0.1f, 2100});
  traffic(1, 2150, 1, 20);
  opponent(third, 3.75f, 2165, 25);
  frame();
  third->body()->setVelocity({0, 0, 40});
  pilot->drive(*third);
  EXPECT_NEAR(predicted(3.75f, 2150, 1).y, 20.f, 0.5f);
}

TEST_F(RaceAutopilot, AKnockedVehicleSlowsByItsDragAndTurnsAsItSpins) {
  CarController* car = bike(3, 40);
  wreck(1, 160, {0, 0, 10}, 3);
  decide(car);
  EXPECT_LT(predicted(3.75f, 160, 1).y, 0.5f);
  // Turned, it stands wider across the road than a vehicle in its lane.
  EXPECT_GT(forecast(3.75f, 160, 2).halfWidth, 1.5f);
}

TEST_F(RaceAutopilot, AVehicleStandingAcrossTheRoadIsNotRiddenThroughBetweenTwoSteps) {
  // Fast, the motorcycle covers more in a plan step than a bus standing across the road is
  // deep: wherever the bus stands, every way on meets it, so it brakes.
  for (int i = 0; i < 10; ++i) {
    float z = 1000.f * float(i + 1);
    CarController* car = bike(3, 85);
    car->transform().setPosition({8.75f, 0.1f, z});
    GameObject* bus = vehicle(2, 0);
    bus->getComponent<BoxCollider>()->size = {2.3f, 3.2f, 11.5f};
    bus->transform().setPosition({5.f, 0.1f, z + 80 + float(i)});
    bus->transform().setEulerAngles({0, 90, 0});
    decide(car);
    EXPECT_EQ(car->inputer.vertical, -1.f) << i;
  }
}

// Just past a slower vehicle in the next lane and drifting over ahead of it, the motorcycle's
// tail less than a unit ahead of its nose: every plan counted a touch with it, so it braked on
// an open road (one-way rides lost time to this whenever they cut in ahead of what they
// passed). The unit kept free behind the tail is for what can close in from behind.
TEST_F(RaceAutopilot, ASlowerVehicleJustPassedIsNoTouchBehindTheTail) {
  for (float past : {0.2f, 0.4f}) {
    CarController* car = bike(1, 85);
    float z = 1000.f * (past + 1.f);
    car->transform().setPosition({2.6f, 0.1f, z});
    riding.back().second.x = -5.5f;  // drifting towards it, as when cutting in ahead of it
    // (The box reaches 2 ahead of its centre; the tail is 1.4 behind the motorcycle's centre.)
    traffic(0, z - 1.4f - past - 2.f, 1, 25);  // pulling out behind it
    decide(car);
    EXPECT_EQ(car->inputer.vertical, 1.f) << past;
  }
}

TEST_F(RaceAutopilot, NearTheOpponentItRidesAtTheRaceSpeed) {
  struct Case {
    float gap;       // opponent z minus the motorcycle's
    float vertical;  // on an open road at 60 units/s
  };
  for (Case c : {Case{150, -1}, Case{-40, -1}, Case{-100, 1}, Case{300, 1}}) {
    CarController* car = bike(3, 60);
    car->transform().setPosition({8.75f, 0.1f, 100 + 2000 * c.gap / 100.f + 5000});
    float z = car->transform().position().z;
    opponent(car, 1.25f, z + c.gap, 60);
    frame();
    car->body()->setVelocity({0, 0, 60});
    pilot->drive(*car);
    EXPECT_EQ(car->inputer.vertical, c.vertical) << c.gap;
    EXPECT_EQ(pilot->targetLane(), 3) << c.gap;
  }
}

TEST_F(RaceAutopilot, ItPlansAcrossSeveralLanesToTheOneThatStaysFree) {
  CarController* car = bike(0, 40);
  vehicle(0, 160);
  vehicle(1, 200);  // passable on the way across, but no lane to stay in
  vehicle(2, 220);
  decide(car);
  EXPECT_GE(pilot->targetLane(), 1);
  EXPECT_GT(car->inputer.horizontal, 0.f);
  EXPECT_EQ(car->inputer.vertical, 1.f);
}

TEST_F(RaceAutopilot, InTwoWayItTakesAnOncomingLaneOnlyWhileNothingComesDownIt) {
  Configuration::Instance().setGameMode(eGameMode::TwoWay);
  CarController* car = bike(2, 40);
  vehicle(2, 190);  // its own lanes are both taken ahead
  vehicle(3, 185);
  decide(car);
  EXPECT_LE(pilot->targetLane(), 1);
  EXPECT_EQ(car->inputer.vertical, 1.f);

  // Oncoming traffic meets it just where it would pass: it stays on its side and brakes.
  CarController* other = bike(2, 40);
  other->transform().setPosition({6.25f, 0.1f, 1100});
  vehicle(2, 1190);
  vehicle(3, 1185);
  traffic(1, 1230, 1, -12);
  traffic(0, 1235, 0, -12);
  engine.frame(kFrame);
  other->body()->setVelocity({0, 0, 40});  // (the move above was a teleport)
  pilot->drive(*other);
  EXPECT_GE(pilot->targetLane(), 2);
  Configuration::Instance().setGameMode(eGameMode::OneWay);
}

TEST_F(RaceAutopilot, AVehicleChangingLanesIsPassedWhereItWillNotBe) {
  CarController* car = bike(1, 40);
  traffic(0, 150, 1, 10);  // still in the left lane, pulling out in front of us
  decide(car);
  EXPECT_GE(pilot->targetLane(), 2);

  // The same vehicle keeping to its lane leaves ours free.
  CarController* other = bike(3, 40);
  traffic(2, 150, 2, 10);
  decide(other);
  EXPECT_EQ(pilot->targetLane(), 3);
  EXPECT_EQ(other->inputer.vertical, 1.f);
}

TEST_F(RaceAutopilot, TrafficIsPlayedForwardByTheRulesItDrivesBy) {
  CarController* car = bike(3, 40);
  // Free: keeps its speed. Close behind another vehicle: brakes. A cow in its path: stops.
  traffic(0, 150, 0, 20);
  traffic(1, 150, 1, 20);
  vehicle(1, 162);
  traffic(2, 200, 2, 20);
  cow(6.25f, 215);
  // Heading into a lane taken beside it: turns back. On its lane-change timer: swaps lanes.
  traffic(3, 230, 2, 20);
  traffic(2, 232, 2, 20);
  IACarController* swapper = traffic(0, 260, 0, 20);
  swapper->invoke("cambiarCarrilAutomatico", 1.f);
  decide(car);

  EXPECT_NEAR(predicted(1.25f, 150, 1).y, 20.f, 0.5f);
  EXPECT_NEAR(predicted(1.25f, 150, 1).z, 170.f, 1.f);
  EXPECT_LT(predicted(3.75f, 150, 1).y, 5.f);
  EXPECT_LT(predicted(6.25f, 200, 1).y, 0.5f);
  EXPECT_NEAR(predicted(8.75f, 230, 1).x, 8.75f, 0.2f);
  EXPECT_NEAR(predicted(1.25f, 260, 0.9f).x, 1.25f, 0.01f);
  EXPECT_NEAR(predicted(1.25f, 260, 2).x, 1.25f + 1.5f, 0.2f);
}

TEST_F(RaceAutopilot, LeavingForAClearLaneItKeepsTheThrottleOpen) {
  CarController* car = bike(1, 40);
  vehicle(1, 142);  // too close to stop behind, far enough to be out of its way in time
  vehicle(0, 140);
  decide(car);
  EXPECT_GE(pilot->targetLane(), 2);
  EXPECT_EQ(car->inputer.vertical, 1.f);
}

TEST_F(RaceAutopilot, ItBrakesByItsMotorcyclesOwnBrake) {
  CarController* car = bike(1, 40);
  // 60 ahead of a standing vehicle at 40 units/s, the lanes either side shut all the way: a
  // strong brake can wait, a weak one must brake now.
  vehicle(1, 160);
  for (float z = 100; z <= 170; z += 5) {
    vehicle(0, z);
    vehicle(2, z);
  }
  struct Case { float force; float vertical; };
  for (Case c : {Case{40.f, 1.f}, Case{10.f, -1.f}}) {
    car->breakSystem._breakForce = c.force;
    EXPECT_FLOAT_EQ(Autopilot::brakeDecel(*car), c.force);
    engine.frame(kFrame);
    car->body()->setVelocity({0, 0, 40});
    pilot->drive(*car);
    EXPECT_EQ(car->inputer.vertical, c.vertical) << c.force;
  }
  // The race opponent's drive step brakes twice as hard.
  car->gameObject().tag = "IACarRace";
  EXPECT_FLOAT_EQ(Autopilot::brakeDecel(*car), 20.f);
}

TEST_F(RaceAutopilot, SomethingAtTheFrontWheelIsBrakedForEvenWithAWayOut) {
  CarController* car = bike(1, 20);
  vehicle(1, 103);  // a wreck touching the front wheel; lane 2 is open
  decide(car);
  EXPECT_EQ(car->inputer.vertical, -1.f);
}

TEST_F(RaceAutopilot, OutsidePlayItOnlyBrakes) {
  CarController* car = bike(1, 40);
  game->setGameState(eGameState::end);
  pilot->drive(*car);
  EXPECT_EQ(car->inputer.vertical, -1.f);
  EXPECT_EQ(car->inputer.horizontal, 0.f);
}

TEST_F(RaceAutopilot, TheInstallerSeatsOneAutopilotOnEachNewPlayerMotorcycle) {
  AutopilotInstaller::install(engine);
  EXPECT_EQ(AutopilotInstaller::install(engine), engine.find("Autopilot")->getComponent<AutopilotInstaller>());
  GameObject* o = engine.createObject("Bike");
  o->tag = "PlayerCar";
  o->addComponent<CarController>()->setEnabled(false);
  engine.frame(kFrame);
  engine.frame(kFrame);
  std::vector<Autopilot*> pilots;
  o->getComponents<Autopilot>(pilots);
  EXPECT_EQ(pilots.size(), 1u);
}

}  // namespace
}  // namespace sk
