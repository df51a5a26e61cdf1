// The autopilot: what it does with the road ahead of the player's motorcycle.
#include <gtest/gtest.h>

#include "motorcycle/Autopilot.h"
#include "motorcycle/AutopilotInstaller.h"
#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/Rigidbody.h"
#include "run/Configuration.h"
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
    auto* c = o->addComponent<CarController>();
    c->setEnabled(false);
    c->_game = game;
    c->breakSystem._breakForce = 20;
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
  // A driving traffic vehicle in `lane` heading for lane `toLane` at `speed`.
  IACarController* traffic(int lane, float z, int toLane, float speed) {
    auto* c = vehicle(lane, z)->addComponent<IACarController>();
    c->setEnabled(false);
    c->_isActive = true;
    c->_forward = true;
    c->velocity = speed;
    c->_targetPosX = 2.5f * float(toLane) + 1.25f;
    return c;
  }
  Engine engine{SK_CONTENT_DIR};
  Game* game = nullptr;
  Autopilot* pilot = nullptr;
};

TEST_F(RaceAutopilot, AnOpenRoadIsFullThrottleStraightOn) {
  CarController* car = bike(1, 40);
  engine.frame(kFrame);
  pilot->drive(*car);
  EXPECT_EQ(car->inputer.vertical, 1.f);
  EXPECT_EQ(car->inputer.horizontal, 0.f);
  EXPECT_EQ(pilot->targetLane(), 1);
}

TEST_F(RaceAutopilot, ASlowVehicleAheadSendsItToTheFreeNeighbourLane) {
  CarController* car = bike(1, 40);
  // A standing vehicle 90 ahead: far enough not to brake yet, too close to stay in the lane.
  vehicle(1, 190);
  vehicle(0, 180);  // the left lane is no better
  engine.frame(kFrame);
  pilot->drive(*car);
  EXPECT_EQ(pilot->targetLane(), 2);
  EXPECT_GT(car->inputer.horizontal, 0.f);
  EXPECT_EQ(car->inputer.vertical, 1.f);
}

TEST_F(RaceAutopilot, BoxedInItBrakesAndItIgnoresTheRaceOpponent) {
  CarController* car = bike(1, 40);
  vehicle(1, 115);
  vehicle(0, 100);  // beside on both sides
  vehicle(2, 101);
  engine.frame(kFrame);
  pilot->drive(*car);
  EXPECT_EQ(pilot->targetLane(), 1);
  EXPECT_EQ(car->inputer.vertical, -1.f);

  CarController* other = bike(3, 40);
  vehicle(3, 110, "IACarRace");
  engine.frame(kFrame);
  pilot->drive(*other);
  EXPECT_EQ(other->inputer.vertical, 1.f);
}

TEST_F(RaceAutopilot, ItHeadsOneLaneAtATimeForTheLaneWithTheMostRoad) {
  CarController* car = bike(0, 40);
  vehicle(0, 160);
  vehicle(1, 200);  // passable on the way across, but no lane to stay in
  vehicle(2, 220);
  engine.frame(kFrame);
  pilot->drive(*car);
  EXPECT_EQ(pilot->targetLane(), 1);
  EXPECT_GT(car->inputer.horizontal, 0.f);
}

TEST_F(RaceAutopilot, InTwoWayItTakesAnOncomingLaneOnlyWhileItIsClearAllTheWay) {
  Configuration::Instance().setGameMode(eGameMode::TwoWay);
  CarController* car = bike(2, 40);
  vehicle(2, 190);  // its own lanes are both taken ahead
  vehicle(3, 185);
  engine.frame(kFrame);
  pilot->drive(*car);
  EXPECT_EQ(pilot->targetLane(), 1);

  // Something coming far up the oncoming lane: it stays on its side.
  CarController* other = bike(2, 40);
  other->transform().setPosition({6.25f, 0.1f, 1100});
  vehicle(2, 1190);
  vehicle(3, 1185);
  vehicle(1, 1240);
  vehicle(0, 1240);
  engine.frame(kFrame);
  pilot->drive(*other);
  EXPECT_EQ(pilot->targetLane(), 2);
  Configuration::Instance().setGameMode(eGameMode::OneWay);
}

TEST_F(RaceAutopilot, AVehicleChangingLanesAlreadyFillsTheLaneItHeadsFor) {
  CarController* car = bike(1, 40);
  traffic(0, 150, 1, 10);  // still in the left lane, pulling out in front of us
  engine.frame(kFrame);
  pilot->drive(*car);
  EXPECT_NE(pilot->targetLane(), 1);

  // The same vehicle keeping to its lane leaves ours free.
  CarController* other = bike(3, 40);
  traffic(2, 150, 2, 10);
  engine.frame(kFrame);
  pilot->drive(*other);
  EXPECT_EQ(pilot->targetLane(), 3);
  EXPECT_EQ(other->inputer.vertical, 1.f);
}

TEST_F(RaceAutopilot, LeavingForAClearLaneItKeepsTheThrottleOpen) {
  CarController* car = bike(1, 40);
  vehicle(1, 142);  // too close to stop behind, far enough to be out of its way in time
  vehicle(0, 140);
  engine.frame(kFrame);
  pilot->drive(*car);
  EXPECT_EQ(pilot->targetLane(), 2);
  EXPECT_EQ(car->inputer.vertical, 1.f);
}

TEST_F(RaceAutopilot, ItBrakesByItsMotorcyclesOwnBrake) {
  CarController* car = bike(1, 40);
  // 60 ahead of a standing vehicle at 40 units/s, every other lane shut beside us: a strong
  // brake can wait, a weak one must brake now.
  vehicle(1, 160);
  vehicle(0, 100);
  vehicle(2, 100);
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
  engine.frame(kFrame);
  pilot->drive(*car);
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
