/*
 * Checks the life of traffic vehicles: built once into a pool, handed out by a round-robin search,
 * set on the road by a spawner, driven frame by frame and parked again for reuse. The bike drives
 * this cycle: it sets off the spawner's trigger ahead, and a return volume attached to it parks
 * vehicles left behind. Many tests call the triggers and frameStep() directly with hand-set
 * positions and speeds, so the expected numbers can be worked out exactly. The game mode is shared
 * through Configuration, while a vehicle also carries its own in _gameMode, so a test that
 * switches modes must mind both.
 */
#include <cmath>
#include <vector>

#include "WorldKit.h"
#include "core/PrefabsList.h"
#include "core/Names.h"
#include "world/CowController.h"
#include "world/IACarDelete.h"
#include "world/IaCarBlockController.h"

namespace sk::test {
namespace {

// ---- the pool ----

class Pool : public WorldTest {
 protected:
  IACarsPool* pool(int n, std::vector<TemplateRef> t = {"fixture/Car"}) { return IACarsPool::create(engine, n, t); }
};

// With two templates, slot i takes template i % 2, so the fifth slot starts a third round with
// Car. The slots must be children of the pool object itself.
TEST_F(Pool, SlotsRepeatTheTemplatesInOrderUnderOnePoolObject) {
  IACarsPool* p = pool(5, {"fixture/Car", "fixture/Truck"});
  ASSERT_EQ(p->size(), 5);
  const char* names[] = {"Car", "Truck", "Car", "Truck", "Car"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p->pool[size_t(i)]->name, names[i]);
    EXPECT_EQ(p->pool[size_t(i)]->transform().parent(), &p->transform());
  }
}

// Here _isActive means the slot is taken. With all ten taken the search must end after one lap and
// return null instead of looping on.
TEST_F(Pool, SearchIsRoundRobinAndWrapsOnce) {
  IACarsPool* p = pool(10);
  for (int i = 0; i < 10; ++i) p->controller(i)->_isActive = true;
  p->AutSelect = 5;
  EXPECT_EQ(p->getIACar(), nullptr);

  // From cursor 5 the search passes slots 5 to 9, wraps to 0 and stops at 3, leaving the cursor
  // one past the hit. The active count is still 9 because getIACar() does not mark the slot as
  // taken; the caller has to do that.
  p->controller(3)->_isActive = false;
  p->AutSelect = 5;
  EXPECT_EQ(p->getIACar(), p->pool[3].get());
  EXPECT_EQ(p->AutSelect, 4);
  EXPECT_EQ(p->cantIACarActive(), 9);

  // A cursor left at the end starts again from the first slot.
  for (int i = 0; i < 10; ++i) p->controller(i)->_isActive = i != 0;
  // 10 is one past the last slot, which is where a hit on slot 9 leaves the cursor. It must wrap
  // before it is used as an index.
  p->AutSelect = 10;
  EXPECT_EQ(p->getIACar(), p->pool[0].get());
  EXPECT_EQ(p->AutSelect, 1);
}

// Six slots are asked for, but with no templates to fill them the size is 0, not six empty
// entries. Search and init() must both cope with that, and the log line tells why the road stays
// bare.
TEST_F(Pool, AnEmptyCatalogueGivesAnEmptyPoolAndNoCrash) {
  LogCapture logs;
  IACarsPool* p = pool(6, {});
  EXPECT_EQ(p->size(), 0);
  EXPECT_EQ(p->getIACar(), nullptr);
  p->init();
  EXPECT_TRUE(logs.contains("no traffic"));
}

// The object count is taken once the pool and the spawner exist, so a vehicle instantiated or
// destroyed by any of the twelve batches would shift it.
TEST_F(Pool, RidingNeverCreatesOrDestroysATrafficVehicle) {
  IACarsPool* p = pool(10);
  p->init();
  IACarSpawner* s = spawner(100);
  int before = objectCount();
  for (int k = 0; k < 12; ++k) {
    s->SpawnIACars();
    s->transform().translate({0, 0, 150}, true);
    // Some come back to the pool between batches, as the return trigger does.
    for (int i = 0; i < 10; i += 3)
      if (p->controller(i)->getIsActive()) p->controller(i)->setIsActive(false);
    engine.frame(kFrame);
  }
  EXPECT_EQ(objectCount(), before);
  EXPECT_EQ(worldreport::counters(engine).trafficCreatedDuringRun, 0);
  // The pool holds ten vehicles, so more than ten placements prove that at least one slot was used
  // again.
  EXPECT_GT(worldreport::counters(engine).vehiclesPlaced, 10);
  // A vehicle made after the run began is counted: the pool is the only source.
  make("fixture/Car");
  // Shows that the counter really counts; without this step the zero above could come from a
  // counter that never moves.
  EXPECT_EQ(worldreport::counters(engine).trafficCreatedDuringRun, 1);
}

// ---- the spawner ----

class Spawner : public WorldTest {
 protected:
  // init() comes after create() and before any placement, so each spawner test starts with ten
  // parked vehicles ready to be handed out.
  void SetUp() override {
    WorldTest::SetUp();
    p = IACarsPool::create(engine, 10, {"fixture/Car"});
    p->init();
  }
  // Returns the active vehicles in slot order, which need not be their order along the road; a
  // test that needs road order sorts by z.
  std::vector<IACarController*> placed() {
    std::vector<IACarController*> out;
    for (int i = 0; i < p->size(); ++i)
      if (p->controller(i)->getIsActive()) out.push_back(p->controller(i));
    return out;
  }
  // The speed goes on the Rigidbody because that is where the spawner's trigger looks for it; x
  // stays at 5 in every test.
  GameObject* bike(float z, float vz) {
    GameObject* b = make("fixture/Bike", {5, 0, z});
    b->getComponent<Rigidbody>()->setVelocity({0, 0, vz});
    return b;
  }
  IACarsPool* p = nullptr;
};

// In TwoWay the size steps from 4 to 5 exactly at z = 5000, whereas in OneWay it is read from the
// curve, which is flat here so that the position cannot change it.
TEST_F(Spawner, BatchSizeFollowsTheModeTheCurveAndTheRoad) {
  Configuration::Instance().setGameMode(eGameMode::TwoWay);
  IACarSpawner* two = spawner(4999);
  EXPECT_EQ(two->batchSize(), 4.f);
  two->transform().setPosition({10, 0, 5000});
  EXPECT_EQ(two->batchSize(), 5.f);

  Configuration::Instance().setGameMode(eGameMode::OneWay);
  IACarSpawner* one = spawner(0, {{0, 2.3f}, {1, 2.3f}});
  EXPECT_FLOAT_EQ(one->batchSize(), 2.3f);
  // The spacing divides 150 by the unrounded 2.3, not by the 3 vehicles placed: 65.2 apart, so z
  // is 150, 215.2 and 280.4. Dividing by 3 would give 50.
  EXPECT_EQ(one->SpawnIACars(), 3);  // a fractional size rounds up
  std::vector<float> zs;
  for (auto* c : placed()) zs.push_back(c->transform().position().z);
  std::sort(zs.begin(), zs.end());
  ASSERT_EQ(zs.size(), 3u);
  EXPECT_FLOAT_EQ(zs[0], 150.f);
  EXPECT_NEAR(zs[1], 150.f + 150.f / 2.3f, 1e-3);
  EXPECT_NEAR(zs[2], 150.f + 2 * 150.f / 2.3f, 1e-3);
  // The first and third of a batch change lanes by themselves, the second does not.
  auto cars = placed();
  int automatic = 0;
  for (auto* c : cars) automatic += c->cambioCarrilAutomatico;
  EXPECT_EQ(automatic, 2);

  IACarSpawner* empty = spawner(0, {{0, 0}, {1, 0}});
  EXPECT_EQ(empty->SpawnIACars(), 0);
}

// Nine tries from z = 250 on lie 16.7 apart, so neighbours one or two tries apart (16.7 or 33.3)
// are too close to share a lane. Some tries may find no free lane, so the test asks only for more
// than zero vehicles and checks the gaps.
TEST_F(Spawner, ABatchSetsVehiclesOnlyInFreeLanes) {
  withPhysics();
  IACarController* standing = car(2, 250);  // already on the road, 150 ahead of the spawner's 100
  standing->velocity = 0;
  IACarSpawner* s = spawner(100, {{0, 9}, {1, 9}});  // 9 tries, 16.7 units apart
  int n = s->SpawnIACars();
  EXPECT_GT(n, 0);
  auto cars = placed();
  // The standing vehicle is not one of the pool's, so it is missing from placed() and gets its own
  // check against z = 250 in the loop below.
  EXPECT_EQ(int(cars.size()), n);
  // Where each was set down (the first and third have already begun a lane change).
  auto laneAt = [](Vec3 p) { return int(p.x / 2.5f) + 1; };
  // Lanes are 2.5 wide from x = 0, so x = 3.75 gives int(1.5) + 1 = lane 2. Starting j at i + 1
  // compares each pair once.
  for (size_t i = 0; i < cars.size(); ++i) {
    Vec3 a = cars[i]->transform().position();
    if (laneAt(a) == 2) {
      EXPECT_GE(std::fabs(a.z - 250.f), 50.f) << a.z;
    }
    for (size_t j = i + 1; j < cars.size(); ++j) {
      Vec3 b = cars[j]->transform().position();
      if (laneAt(a) == laneAt(b)) {
        EXPECT_GE(std::fabs(a.z - b.z), 50.f) << "lane " << laneAt(a);
      }
    }
  }
}

// laneIndex counts from 0 while getNumeroCarril() counts from 1. In TwoWay, indices 0 and 1 run
// against the rider at half the lane's one-way speed, with a negative sign and a heading of 180.
TEST_F(Spawner, OncomingLanesOnlyInTwoWay) {
  struct Case { eGameMode mode; int laneIndex; float speed; float heading; bool forward; };
  const Case cases[] = {{eGameMode::TwoWay, 1, -12.5f, 180, false}, {eGameMode::TwoWay, 0, -13.75f, 180, false},
                        {eGameMode::TwoWay, 2, 25.f, 0, true},      {eGameMode::OneWay, 1, 25.f, 0, true},
                        {eGameMode::OneWay, 3, 27.5f, 0, true}};
  for (const Case& c : cases) {
    Configuration::Instance().setGameMode(c.mode);
    IACarSpawner* s = spawner(0);
    GameObject* o = p->getIACar();
    ASSERT_NE(o, nullptr);
    auto* car = o->getComponent<IACarController>();
    // x is the same in every case, so the differing speeds and headings can only come from the
    // mode and the lane index.
    s->placeVehicle(*car, {1.25f, 0.2f, 300}, c.laneIndex);
    EXPECT_EQ(car->getNumeroCarril(), c.laneIndex + 1);
    EXPECT_FLOAT_EQ(car->getTargetVelocity(), c.speed) << toString(c.mode) << " lane " << c.laneIndex + 1;
    EXPECT_FLOAT_EQ(car->_angulo, c.heading);
    EXPECT_EQ(car->getForward(), c.forward);
  }
}

// The limit is 15 and belongs to the fast side. At 14.9 one vehicle appears 15 behind the bike, at
// z = 75, and the spawner moves on by 20. At 15 three more appear and it moves by 150, from 120 to
// 270.
TEST_F(Spawner, ASlowRiderGetsOneVehicleBehindAndAFastOneABatchAhead) {
  IACarSpawner* s = spawner(100);
  GameObject* slow = bike(90, 14.9f);
  s->onTriggerEnter(*slow->getComponent<BoxCollider>());
  ASSERT_EQ(placed().size(), 1u);
  EXPECT_FLOAT_EQ(placed()[0]->transform().position().z, 90.f - 15.f);
  EXPECT_FLOAT_EQ(s->transform().position().z, 120.f);

  engine.frame(kFrame);  // a new physics step: the same bike may trigger again
  GameObject* fast = bike(115, 15.f);
  s->onTriggerEnter(*fast->getComponent<BoxCollider>());
  EXPECT_EQ(placed().size(), 4u);
  EXPECT_FLOAT_EQ(s->transform().position().z, 270.f);

  // A collider that moves with no body is not a rider.
  GameObject* ghost = engine.createObject("Ghost");
  ghost->tag = "PlayerCar";
  s->onTriggerEnter(*ghost->addComponent<BoxCollider>());
  EXPECT_FLOAT_EQ(s->transform().position().z, 270.f);
}

// One block after three triggers shows that arming and placing take separate triggers; a block at
// every trigger would give 3. A distance of 0 and level 2 keep those two conditions from holding a
// block back.
TEST_F(Spawner, BlocksComeOnlyInOneWayAtTheTriggerAfterTheArmingOne) {
  make("PrefabsList");
  for (eGameMode mode : {eGameMode::TwoWay, eGameMode::Race, eGameMode::OneWay}) {
    Configuration::Instance().setGameMode(mode);
    // The counters belong to the engine, which all three modes share, so they are cleared to keep
    // one mode's blocks out of the next mode's count.
    worldreport::counters(engine) = {};
    IACarSpawner* s = spawner(100);
    s->difficultyLevel = 2;
    s->DistanceSpawnBlock = 0;
    for (int k = 0; k < 3; ++k) {
      engine.frame(kFrame);
      // Each trigger moves the spawner, so the bike is made at its current z rather than at a
      // fixed one.
      GameObject* b = bike(s->transform().position().z, 40.f);
      s->onTriggerEnter(*b->getComponent<BoxCollider>());
      engine.destroy(b);
    }
    EXPECT_EQ(worldreport::counters(engine).blocksPlaced, mode == eGameMode::OneWay ? 1 : 0) << toString(mode);
    // The old spawner and its blocks must be gone before the next mode starts. Destruction is
    // completed by the frame that follows, not by the destroy() call.
    engine.destroy(&s->gameObject());
    for (GameObject* blk : engine.findGameObjectsWithTag("IACarBlock")) engine.destroy(blk);
    engine.frame(kFrame);
  }
}

// A block is listed when its level is reached and its environment fits; All accepts every
// environment. The list is rebuilt at each refresh, so City's entry is gone once Field is asked
// for.
TEST_F(Spawner, EligibleBlocksFollowDifficultyAndEnvironment) {
  make("PrefabsList");
  IACarSpawner* s = spawner(0);
  auto names = [&] {
    std::vector<std::string> v;
    for (auto& t : s->iACarBlockList) v.push_back(t.name);
    return v;
  };
  using V = std::vector<std::string>;
  s->difficultyLevel = 1;
  s->refreshBlocksList(eEnvironment::City);
  EXPECT_EQ(names(), V{"blocks/CityOnly"});
  s->refreshBlocksList(eEnvironment::Field);
  EXPECT_EQ(names(), V{});
  s->difficultyLevel = 2;
  s->refreshBlocksList(eEnvironment::Field);
  EXPECT_EQ(names(), V{"blocks/Anywhere2"});
  s->refreshBlocksList(eEnvironment::All);
  // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // comma in the list would split the macro's arguments.
  EXPECT_EQ(names(), (V{"blocks/CityOnly", "blocks/Anywhere2"}));
}

TEST_F(Spawner, ABlockTriggerWithNoEligibleBlockKeepsTheTrafficComing) {
  make("PrefabsList");
  IACarSpawner* s = spawner(100);
  // Setting the flag by hand skips the arming trigger, so the next one tries to place a block at
  // once. It finds none, drops the flag, raises the level from 1 to 2 and places a normal batch,
  // moving on 150 as usual.
  s->activeBlock = true;  // level 1 and no road: the field has no level-1 block here
  GameObject* b = bike(100, 40.f);
  s->onTriggerEnter(*b->getComponent<BoxCollider>());
  EXPECT_FALSE(s->activeBlock);
  EXPECT_EQ(s->difficultyLevel, 2);
  EXPECT_EQ(worldreport::counters(engine).blocksPlaced, 0);
  EXPECT_FLOAT_EQ(s->transform().position().z, 250.f);
  EXPECT_FALSE(placed().empty());
}

// The shipped catalogue must offer a block in every environment from the first level on.
TEST(ShippedBlocks, EveryEnvironmentHasALevelOneBlock) {
  log::setQuiet(true);
  // A plain TEST with its own Engine is used because the WorldTest fixture loads small test
  // templates, which would say nothing about the real block list.
  Engine engine;  // the game's own content
  ASSERT_NE(engine.instantiate(TemplateRef("PrefabsList")), nullptr);
  ASSERT_NE(PrefabsList::Instance(), nullptr);
  GameObject* o = engine.createObject("IACarSpawner");
  auto* s = o->addComponent<IACarSpawner>();
  s->difficultyLevel = 1;
  for (int e = 0; e <= int(eEnvironment::All); ++e) {
    s->refreshBlocksList(eEnvironment(e));
    EXPECT_FALSE(s->iACarBlockList.empty()) << "environment " << e;
  }
  log::setQuiet(false);
}

// ---- returning to the pool ----

TEST_F(Spawner, OnlyVehiclesBehindTheRiderGoBackToThePool) {
  GameObject* b = bike(500, 40);
  GameObject* volume = engine.createObject("IACarDelete", &b->transform());
  volume->addComponent<IACarDelete>();
  IACarController* ahead = p->controller(0);
  IACarController* behind = p->controller(1);
  for (auto [c, z] : {std::pair{ahead, 501.f}, std::pair{behind, 499.f}}) {
    c->_isActive = true;
    c->setNumeroCarril(2);
    c->transform().setPosition({3.75f, 0.1f, z});
  }
  auto* del = volume->getComponent<IACarDelete>();
  del->onTriggerEnter(*ahead->gameObject().getComponent<BoxCollider>());
  del->onTriggerEnter(*behind->gameObject().getComponent<BoxCollider>());
  EXPECT_TRUE(ahead->getIsActive());
  EXPECT_FALSE(behind->getIsActive());
  EXPECT_EQ(behind->transform().position(), Vec3(0, 0, 0));
  EXPECT_EQ(behind->getNumeroCarril(), 0);
}

// ---- driving ----

TEST(Braking, FactorsNeverGoBelowZeroHoweverLongTheFrame) {
  struct Case { float k, dt, factor; };
  const Case cases[] = {{2, 1.f / 60, 1 - 2.f / 60}, {2, 0.5f, 0}, {2, 0.6f, 0}, {20, 0.01f, 0.8f}, {20, 0.1f, 0}};
  for (const Case& c : cases) EXPECT_NEAR(IACarController::brakeFactor(c.k, c.dt), c.factor, 1e-6) << c.k << " " << c.dt;
}

class Driving : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    withPhysics();
  }
};

// Normal braking uses k = 2: one frame of 0.02 s takes 25 down to 25 * 0.96 = 24.
TEST_F(Driving, BrakesBehindASlowerVehicleOrTheRiderAndLightsItsBrakeLights) {
  IACarController* a = car(2, 100);
  IACarController* ahead = car(2, 120);
  IACarController* behind = car(2, 80);
  ahead->velocity = behind->velocity = 10;
  a->frameStep(0.02f);
  EXPECT_NEAR(a->velocity, 25.f * (1 - 2 * 0.02f), 1e-4);
  GameObject& al = *a->_lights.BrakeLeft.get();
  EXPECT_TRUE(al.activeSelf());
  // The one behind sees nothing ahead of it but `a`... and `a` is ahead: it brakes too.
  behind->frameStep(0.02f);
  // By now the vehicle in front does 24 against its 10, so it brakes because something is close
  // ahead, not because that something is slower.
  EXPECT_LT(behind->velocity, 10.f);
  // Moved away, the vehicle 20 behind no longer counts: `a` speeds up towards its lane speed.
  ahead->transform().setPosition({20, 0.1f, 500});
  settle();
  a->velocity = 20;
  a->frameStep(0.02f);
  // Speeding up closes a share dt of the gap to the lane speed each frame: 2% of 5 brings 20 to
  // 20.1.
  EXPECT_NEAR(a->velocity, 20 + (25 - 20) * 0.02f, 1e-4);
  EXPECT_FALSE(al.activeSelf());

  // The rider 15 ahead.
  make("fixture/Bike", {a->transform().position().x, 0, 115});
  settle();
  a->frameStep(0.02f);
  // The bound is the 20.1 reached just before, so the speed must have fallen, not merely risen
  // more slowly.
  EXPECT_LT(a->velocity, 20 + (25 - 20) * 0.02f);
  // A frame of half a second brakes to a standstill, never backwards.
  a->frameStep(0.6f);
  EXPECT_EQ(a->velocity, 0.f);
}

TEST_F(Driving, LaneSpeedFollowsTheLaneOnceHalfWayAcross) {
  IACarController* c = car(3, 100);
  EXPECT_FLOAT_EQ(c->getTargetVelocity(), 25.f);
  c->cambiarCarril();
  EXPECT_EQ(c->getNumeroCarril(), 4);
  c->frameStep(0.02f);
  EXPECT_FLOAT_EQ(c->getTargetVelocity(), 25.f);  // still in lane 3
  c->transform().setPosition({7.6f, 0.1f, 100});    // 1.15 from lane 4's centre
  settle();
  c->frameStep(0.02f);
  EXPECT_FLOAT_EQ(c->getTargetVelocity(), 27.5f);

  Configuration::Instance().setGameMode(eGameMode::TwoWay);
  IACarController* o = car(2, 300);
  EXPECT_FLOAT_EQ(o->getTargetVelocity(), -12.5f);
  EXPECT_FLOAT_EQ(o->_angulo, 180.f);
  o->cambiarCarril();
  o->transform().setPosition({1.5f, 0.1f, 300});
  o->frameStep(0.02f);
  EXPECT_EQ(o->getNumeroCarril(), 1);
  EXPECT_FLOAT_EQ(o->getTargetVelocity(), -13.75f);
  EXPECT_FALSE(o->getForward());
}

// Lane 4 is blocked alongside, so the change is undone in both places that hold it: the lane
// number returns to 3 and the target x to that lane's centre, 6.25.
TEST_F(Driving, ALaneChangeIntoATakenLaneIsCalledOffAtOnce) {
  IACarController* c = car(3, 100);
  car(4, 100);  // alongside in lane 4
  c->cambiarCarril();
  c->transform().setPosition({6.6f, 0.1f, 100});
  settle();
  c->frameStep(0.02f);
  EXPECT_EQ(c->getNumeroCarril(), 3);
  EXPECT_FLOAT_EQ(c->_targetPosX, 6.25f);

  // The counterpart with a clear neighbour lane: it is also 0.35 off its old centre, yet keeps its
  // new lane, so the other change was called off because of the vehicle beside it.
  IACarController* free = car(1, 300);
  free->cambiarCarril();
  free->transform().setPosition({1.6f, 0.1f, 300});
  settle();
  free->frameStep(0.02f);
  EXPECT_EQ(free->getNumeroCarril(), 2);
}

TEST_F(Driving, TurnSignalsBlinkTwiceASecondWhileMovingOver) {
  IACarController* c = car(1, 100);
  c->cambiarCarril();  // to lane 2, on the right
  GameObject& right = *c->_lights.TurnRight.get();
  GameObject& left = *c->_lights.TurnLeft.get();
  std::vector<bool> phases;
  for (int i = 0; i < 12; ++i) {  // 1.2 s in frames of 0.1 s, standing still
    // frameStep() would speed the vehicle up towards its lane speed, so the speed is cleared
    // before every step.
    c->velocity = 0;
    c->frameStep(0.1f);
    phases.push_back(right.activeSelf());
    EXPECT_FALSE(left.activeSelf());
  }
  int flips = 0;
  // Counts changes rather than lit frames, so the result does not depend on whether the signal
  // starts on or off. They fall at frames 3, 6, 9 and 12.
  for (size_t i = 1; i < phases.size(); ++i) flips += phases[i] != phases[i - 1];
  EXPECT_EQ(flips, 4);  // a flip each 0.3 s of frames past 0.25
  c->transform().setPosition({3.75f, 0.1f, 100});
  c->frameStep(0.1f);
  EXPECT_FALSE(right.activeSelf());
}

// A crossing car calls for k = 20 instead of 2, so one frame takes 25 down to 15, not 24.
TEST_F(Driving, ACrossingCarBrakesHardOnceAndAParkedVehicleForgetsIt) {
  IACarController* c = car(2, 100);
  GameObject* crossing = engine.createObject("Transversal Car");
  crossing->addComponent<BoxCollider>()->size = {4, 1.4f, 1.8f};
  crossing->transform().setPosition({3.75f, 0.7f, 115});
  settle();
  c->frameStep(0.02f);
  EXPECT_NEAR(c->velocity, 25.f * (1 - 20 * 0.02f), 1e-4);

  // Oncoming, it keeps its speed and the sighting.
  Configuration::Instance().setGameMode(eGameMode::TwoWay);
  IACarController* o = car(2, 130);
  o->frameStep(0.02f);
  EXPECT_FLOAT_EQ(o->velocity, -12.5f);
  EXPECT_TRUE(o->transversaldetect);
  engine.destroy(crossing);
  engine.frame(kFrame);

  // Parked and placed again going with the rider behind another vehicle: normal braking.
  Configuration::Instance().setGameMode(eGameMode::OneWay);
  // Parking has to clear the sighting, since the same vehicle is placed again below and must then
  // brake by the normal factor, from 25 to 24.
  o->setIsActive(false);
  EXPECT_FALSE(o->transversaldetect);
  // The vehicle was made in TwoWay and keeps that mode itself, so changing Configuration alone
  // would leave it oncoming.
  o->_gameMode = eGameMode::OneWay;
  o->setNumeroCarril(3);
  o->transform().setPosition({6.25f, 0.1f, 400});
  o->_isActive = true;
  o->setVelocity();
  o->velocity = 25;
  car(3, 415);  // settles the world with `o` in place
  o->frameStep(0.02f);
  EXPECT_NEAR(o->velocity, 25.f * (1 - 2 * 0.02f), 1e-4);
}

// A cow counts when it is in the lane within the look-ahead, or beside it and walking towards it.
// _AIzq true means it came from the left and walks right, so at x = 9.75 it is leaving and at
// -2.25 it is approaching.
TEST_F(Driving, StopsShortForACowAheadOrWalkingTowardsItsPathOnly) {
  IACarController* c = car(2, 100);  // lane 2 (x = 3.75), front near z = 102
  GameObject* cow = engine.createObject("Cow");
  cow->tag = tags::kCow;
  cow->addComponent<BoxCollider>()->size = {1, 1.5f, 2};
  auto* walk = cow->addComponent<CowController>();
  struct Case {
    const char* what;
    Vec3 at;
    bool fromLeft;
    bool stops;
  };
  const Case cases[] = {
      {"in its lane ahead", {3.75f, 0.75f, 120}, false, true},
      {"in its lane past the look-ahead", {3.75f, 0.75f, 140}, false, false},
      {"on the right, walking towards the lane", {9.75f, 0.75f, 114}, false, true},
      {"on the right, walking away", {9.75f, 0.75f, 114}, true, false},
      {"on the left, walking towards the lane", {-2.25f, 0.75f, 114}, true, true},
      {"far off the road", {60, 0.75f, 114}, true, false},
  };
  for (const Case& k : cases) {
    cow->transform().setPosition(k.at);
    walk->_AIzq = k.fromLeft;
    settle();
    // Each case starts again from the lane speed of 25, so a frame without braking leaves it at 25
    // and a hard stop gives 15.
    c->velocity = 25;
    c->frameStep(0.02f);
    EXPECT_NEAR(c->velocity, k.stops ? 25.f * (1 - 20 * 0.02f) : 25.f, 1e-4) << k.what;
  }
}

// The pool has a single slot, so getIACar() can only succeed by handing the wreck back. The crash
// switches the controller off and frees the body for physics; parking must undo both.
TEST_F(Driving, AWreckGoesBackToThePoolReadyToDriveAgain) {
  IACarsPool* p = IACarsPool::create(engine, 1, {"fixture/Car"});
  p->init();
  IACarController* c = p->controller(0);
  c->setNumeroCarril(2);
  c->transform().setPosition({3.75f, 0.1f, 100});
  c->_isActive = true;
  c->setVelocity();
  c->setCollision();
  EXPECT_TRUE(c->getCollision());
  EXPECT_FALSE(c->enabled());
  auto* body = c->gameObject().getComponent<Rigidbody>();
  EXPECT_FALSE(body->isKinematic);
  EXPECT_FLOAT_EQ(body->mass, 5000.f);

  c->setIsActive(false);  // what the return trigger does
  EXPECT_TRUE(c->enabled());
  EXPECT_FALSE(c->getCollision());
  EXPECT_TRUE(body->isKinematic);
  EXPECT_EQ(c->transform().position(), Vec3(0, 0, 0));
  EXPECT_EQ(p->getIACar(), &c->gameObject());

  // Placed again, it drives.
  c->setNumeroCarril(3);
  c->transform().setPosition({6.25f, 0.1f, 300});
  c->_isActive = true;
  c->setVelocity();
  c->velocity = 25;
  for (int i = 0; i < 30; ++i) engine.frame(kFrame);
  // Ten units at 25 a second take 0.4 s. These frames run through the engine rather than
  // frameStep(), so a controller still switched off by the crash would not move.
  EXPECT_GT(c->transform().position().z, 310.f);
}

}  // namespace
}  // namespace sk::test
