#include <vector>

#include "WorldKit.h"
#include "run/Game.h"
#include "core/PrefabsList.h"
#include "motorcycle/CarController.h"
#include "world/RoadDestroyer.h"
#include "world/RoadSequence.h"
#include "world/RoadSpawner.h"

namespace sk::test {
namespace {

using R = eRoadType;

// Stands in for the sound controller: notes the kinds it is told.
class Ears : public Component {
  SK_COMPONENT(Ears)
 public:
  std::vector<int> heard;
  void playAmbientSound(int k) { heard.push_back(k); }
  static void describe(Fields<Ears>& f) { f.message("playAmbientSound", &Ears::playAmbientSound); }
};
SK_REGISTER_COMPONENT(Ears)

// One lap of the environments after a field stretch, as the designers laid it out.
std::vector<R> lapAfterField() {
  std::vector<R> v;
  auto add = [&](R k, int n) { v.insert(v.end(), size_t(n), k); };
  add(R::RoadsCityIn, 1), add(R::RoadsCity, 4), add(R::RoadsBridgeIn, 1), add(R::RoadsBridge, 3);
  add(R::RoadsBridgeOut, 1), add(R::RoadDesertIn, 1), add(R::RoadDesert, 4), add(R::RoadDesertOut, 1);
  add(R::RoadsDesertBridgeIn, 1), add(R::RoadsDesertBridge, 4), add(R::RoadsDesertBridgeOut, 1);
  add(R::RoadsMontainIn, 1), add(R::RoadsMontain, 1), add(R::RoadsMontainOut, 1);
  add(R::RoadsTunnelIn, 1), add(R::RoadsTunnel, 4), add(R::RoadsTunnelOut, 1);
  return v;
}

TEST(RoadSequence, ARunIsFourteenFieldSegmentsThenTheThirtyFiveSegmentCycle) {
  RoadSequenceState s;  // as every run starts: count 1 of 10, field, rule 7
  std::vector<R> kinds(Game::kFirstRoadSegments, R::RoadNewField);  // placed before counting
  for (int i = 0; i < 9 + 35 * 3; ++i) kinds.push_back(advanceRoadSequence(s));

  std::vector<R> expected(14, R::RoadNewField);
  std::vector<R> lap = lapAfterField();
  ASSERT_EQ(lap.size() + 4, 35u);
  for (int n = 0; n < 3; ++n) {
    expected.insert(expected.end(), lap.begin(), lap.end());
    if (n < 2) expected.insert(expected.end(), 4, R::RoadNewField);  // after the tunnel: 4, not 10
  }
  expected.insert(expected.end(), 4, R::RoadNewField);
  expected.resize(kinds.size());
  EXPECT_EQ(kinds, expected);
}

TEST(RoadSequence, OtherRulesKeepTheKindAndRuleThreeAsksForItsLogLine) {
  struct Case { int rule; int count; int max; int countAfter; bool log; };
  const Case cases[] = {{1, 3, 3, 1, false}, {2, 1, 3, 2, false}, {3, 3, 3, 1, true}, {9, 3, 3, 3, false}};
  for (const Case& c : cases) {
    RoadSequenceState s{R::RoadsCity, c.count, c.max, c.rule};
    bool log = false;
    EXPECT_EQ(advanceRoadSequence(s, &log), R::RoadsCity) << c.rule;
    EXPECT_EQ(s.roadCount, c.countAfter) << c.rule;
    EXPECT_EQ(s.maxRoadCount, c.max) << c.rule;
    EXPECT_EQ(log, c.log) << c.rule;
  }
}

TEST(RoadDestroyer, RemovesOnlyBeyondAThousandUnitsOutsideRacesAndNotWhileCrashed) {
  struct Case { eGameMode mode; float bikeZ; bool crashed; bool removed; };
  const Case cases[] = {
      {eGameMode::OneWay, 1000.f, false, false},  {eGameMode::OneWay, 1000.5f, false, true},
      {eGameMode::TwoWay, 1200.f, false, true},   {eGameMode::Drag, 1200.f, false, true},
      {eGameMode::OneWay, 5000.f, true, false},   {eGameMode::Race, 1e6f, false, false},
      {eGameMode::RaceT, 1e6f, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoadDestroyer::shouldRemove(c.mode, 0.f, c.bikeZ, c.crashed), c.removed)
        << toString(c.mode) << " at " << c.bikeZ;
}

// The run manager builds the first stretch; the road then grows by one segment per trigger.
class Road : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    make("PrefabsList");
    GameObject* g = engine.createObject("Game");
    g->setActive(false);
    game = g->addComponent<Game>();
    game->MaxIACarPool = 4;
    g->setActive(true);
  }
  std::vector<RoadSpawner*> spawners() {
    std::vector<RoadSpawner*> out;
    engine.find("Roads")->getComponentsInChildren<RoadSpawner>(out);
    return out;
  }
  int segments() { return engine.find("Roads")->transform().childCount(); }
  // The fixture bike is a bare body; a riding bike carries its controller (idle here).
  CarController* ride(GameObject* bike) {
    auto* c = bike->addComponent<CarController>();
    c->setEnabled(false);
    return c;
  }
  Collider& bikeCollider() { return *game->getPlayerCar()->getComponent<BoxCollider>(); }
  Game* game = nullptr;
};

TEST_F(Road, EachTriggerAddsOneSegmentAtTheFarEndOfTheWholeRoad) {
  ASSERT_EQ(segments(), 5);
  ASSERT_NE(game->getPlayerCar(), nullptr);
  auto s = spawners();
  GameObject* opponent = engine.createObject("Opponent");
  opponent->tag = "IACarRace";
  auto* opponentBox = opponent->addComponent<BoxCollider>();

  // The bike and then the opponent cross the second segment's trigger: one segment, at 1000.
  s[1]->onTriggerEnter(bikeCollider());
  s[1]->onTriggerEnter(*opponentBox);
  ASSERT_EQ(segments(), 6);
  Transform* added = engine.find("Roads")->transform().child(5);
  EXPECT_FLOAT_EQ(added->position().z, 1000.f);
  // An older trigger fires later: the new segment still goes after the farthest one.
  s[0]->onTriggerEnter(*opponentBox);
  ASSERT_EQ(segments(), 7);
  EXPECT_FLOAT_EQ(engine.find("Roads")->transform().child(6)->position().z, 1200.f);
  // The counting has begun: two of the nine field segments after the first five.
  EXPECT_EQ(game->getRoadCount(), 3);

  GameObject* tunnelMouth = engine.createObject("Mouth");
  tunnelMouth->tag = "TunnelIn";
  GameObject* stranger = engine.createObject("Stranger");
  s[2]->onTriggerEnter(*tunnelMouth->addComponent<BoxCollider>());
  s[2]->onTriggerEnter(*stranger->addComponent<BoxCollider>());
  EXPECT_EQ(segments(), 7);
  EXPECT_FALSE(s[2]->_collision);
}

TEST_F(Road, TheAmbientSoundHearsTheKindOfThePreviousSegment) {
  GameObject* sound = engine.createObject("SoundController");
  auto* ears = sound->addComponent<Ears>();
  game->setRoadCount(10);  // the first stretch is complete: the next segment opens the city
  spawners()[0]->onTriggerEnter(bikeCollider());
  EXPECT_EQ(game->getRoadType(), R::RoadsCityIn);
  ASSERT_EQ(ears->heard.size(), 1u);
  EXPECT_EQ(ears->heard[0], int(R::RoadNewField));
}

TEST_F(Road, SegmentsFarBehindTheBikeGoAndTheRestStay) {
  GameObject* bike = game->getPlayerCar();
  ride(bike);
  bike->transform().setPosition({5, 0, 1000});  // exactly 1000 past the first segment
  engine.frame(kFrame);
  engine.frame(kFrame);
  EXPECT_EQ(segments(), 5);
  bike->transform().setPosition({5, 0, 1201});  // past the first two
  engine.frame(kFrame);
  engine.frame(kFrame);
  EXPECT_EQ(segments(), 3);
  EXPECT_EQ(worldreport::counters(engine).segmentsRemoved, 2);
}

TEST_F(Road, AfterARevivalSegmentsFollowTheNewBike) {
  engine.frame(kFrame);
  game->setRevivePosition({5, 0, 100});
  game->crearPlayerCar(true);  // the old bike goes at the end of this frame
  engine.frame(kFrame);
  engine.frame(kFrame);
  GameObject* bike = game->getPlayerCar();
  ASSERT_NE(bike, nullptr);
  ride(bike);
  bike->transform().setPosition({5, 0, 1001});
  engine.frame(kFrame);
  engine.frame(kFrame);
  EXPECT_EQ(segments(), 4);
}

TEST_F(Road, TheRoadBehindABikeWithoutItsControllerStays) {
  GameObject* bike = game->getPlayerCar();
  CarController* controller = ride(bike);
  engine.frame(kFrame);
  // The throw takes the controller off the bike: it lies crashed and the road stays for a revive.
  engine.destroy(controller);
  engine.frame(kFrame);
  bike->transform().setPosition({5, 0, 1201});
  engine.frame(kFrame);
  engine.frame(kFrame);
  EXPECT_EQ(segments(), 5);
  EXPECT_EQ(worldreport::counters(engine).segmentsRemoved, 0);
  // A controller back on the bike (a revive seats one): the road goes again.
  ride(bike);
  engine.frame(kFrame);
  EXPECT_EQ(segments(), 3);
}

TEST_F(Road, AKindWithNoTemplateStopsTheRoadWithALogLine) {
  PrefabsList::Instance()->RoadsNewCityIn.clear();
  game->setRoadCount(10);
  LogCapture logs;
  spawners()[0]->onTriggerEnter(bikeCollider());
  EXPECT_EQ(segments(), 5);
  EXPECT_TRUE(logs.contains("RoadsCityIn"));
}

}  // namespace
}  // namespace sk::test
