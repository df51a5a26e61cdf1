// The race opponent: its levels and log lines, the catch-up factor, the side choice and how
// often it reverses a freshly chosen side, with an injected random source.
#include <gtest/gtest.h>

#include "motorcycle/CarController.h"
#include "motorcycle/OpponentDriver.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/Rigidbody.h"
#include "core/Configuration.h"
#include "run/Game.h"

namespace sk {
namespace {

constexpr float kFrame = 1.f / 60.f;

class RaceOpponent : public ::testing::Test {
 protected:
  void SetUp() override { log::setQuiet(true); }
  void TearDown() override {
    log::setQuiet(false);
    Configuration::Instance().setGameMode(eGameMode::OneWay);
  }
  Game* makeGame(eGameMode mode) {
    Configuration::Instance().setGameMode(mode);
    return engine.createObject("Game")->addComponent<Game>();
  }
  // The opponent's motorcycle standing at `at`: a body and a collider, its controller off so
  // only the routine under test runs.
  CarController* opponent(Game* game, Vec3 at) {
    GameObject* o = engine.createObject("IACarRace");
    o->tag = "IACarRace";
    o->transform().setPosition(at);
    auto* rb = o->addComponent<Rigidbody>();
    rb->isKinematic = true;
    auto* box = o->addComponent<BoxCollider>();
    box->size = {0.8f, 1.2f, 2.f};
    box->center = {0, 0.6f, 0};
    auto* c = o->addComponent<CarController>();
    c->setEnabled(false);
    c->_collider = box;
    c->_game = game;
    return c;
  }
  // A short vehicle (one unit long) so that it can stand very close without overlapping.
  GameObject* block(const char* tag, Vec3 at) {
    GameObject* o = engine.createObject(tag);
    o->tag = tag;
    o->transform().setPosition(at);
    auto* box = o->addComponent<BoxCollider>();
    box->size = {1.8f, 1.5f, 1.f};
    box->center = {0, 0.75f, 0};
    return o;
  }
  Engine engine{SK_CONTENT_DIR};
};

TEST_F(RaceOpponent, EachLevelLogsItsLineAndSetsItsEngineAndCatchUp) {
  struct Case {
    eIALevel level;
    const char* line;
    int engineLevel;
    float factorScale;
  };
  const Case cases[] = {
      // The basic line carries U+FFFD as its fifteenth character.
      {eIALevel::Basic, "INTELIGENCIA B\xEF\xBF\xBDSICA.", 0, 1.f},
      {eIALevel::Medium, "INTELIGENCIA MEDIA.", 1, 1.f},
      {eIALevel::Hard, "INTELIGENCIA HARD.", 1, 0.9f},
      {eIALevel::Extreme, "INTELIGENCIA EXTREME.", 2, 1.5f},
  };
  Game* game = makeGame(eGameMode::Race);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Configuration::Instance().setRaceModeDifficult(c.level);
    CarController* car = opponent(game, {2, 0, 50});
    car->_velocityReductionFactor = 2;
    car->_velocityIncreaseFactor = 4;
    LogCapture log;
    car->loadUpgrades();
    EXPECT_EQ(log.count(c.line), 1) << log.text();
    EXPECT_EQ(car->_IALevel, c.level);
    EXPECT_EQ(car->engine.upgradeLevel, c.engineLevel);  // no tickets bought: level 0 plus the bonus
    EXPECT_FLOAT_EQ(car->_velocityReductionFactor, 2 * c.factorScale);
    EXPECT_FLOAT_EQ(car->_velocityIncreaseFactor, 4 * c.factorScale);
    engine.destroy(&car->gameObject());
  }
}

TEST_F(RaceOpponent, TournamentLevelsCycleThroughTheFourAndADamagedLevelReadsAsTheFirst) {
  Game* game = makeGame(eGameMode::RaceT);
  struct Case {
    int tournament;
    eIALevel want;
  };
  const Case cases[] = {{1, eIALevel::Basic},   {2, eIALevel::Medium}, {3, eIALevel::Hard}, {4, eIALevel::Extreme},
                        {6, eIALevel::Medium}, {28, eIALevel::Extreme},
                        // A stored level that is no level reads as level 1.
                        {29, eIALevel::Basic}, {0, eIALevel::Basic}};
  for (const Case& c : cases) {
    engine.prefs().setInt(Configuration::kLevelTournament, c.tournament);
    CarController* car = opponent(game, {2, 0, 50});
    car->_IALevel = eIALevel::Hard;  // the template's
    LogCapture log;
    car->loadUpgrades();
    EXPECT_EQ(car->_IALevel, c.want) << c.tournament;
    EXPECT_EQ(car->engine.upgradeLevel, 3) << c.tournament;
    EXPECT_FALSE(log.contains("INTELIGENCIA"));
    engine.destroy(&car->gameObject());
  }
}

TEST(RaceOpponentCatchUp, FactorFollowsTheGapToThePlayer) {
  struct Case {
    float c;
    float want;
  };
  // Reduction distance 100 and factor 1; increase distance 50 and factor 1.
  const Case cases[] = {
      {0, 1},        // level with the player
      {300, 1.f / 3},  // three reduction distances ahead: a third of the cap
      {50, 1},       // close ahead: never above 1
      {-25, 1},      // a little behind: never below 1
      {-150, 3},     // three increase distances behind
  };
  for (const Case& k : cases)
    EXPECT_FLOAT_EQ(OpponentDriver::catchUpFactor(k.c, 100, 1, 50, 1), k.want) << k.c;
}

TEST(RaceOpponentSide, DecisionByBandRoomAndNeighbours) {
  constexpr float inf = OpponentDriver::cInfinite;
  auto heads = [] { return 0; };
  auto tails = [] { return 1; };
  struct Case {
    int band;
    float left, right, leftN, rightN;
    int coin;
    int want;
  };
  const Case cases[] = {
      {1, 0, 0, inf, inf, 0, +1},   // at the left edge: to the right if free
      {1, 0, 0, inf, 3, 0, 0},      // ... else nowhere
      {3, 0, 0, inf, inf, 0, -1},   // at the right edge: to the left if free
      {3, 0, 0, 3, inf, 0, 0},
      {2, 0, 8, inf, inf, 0, -1},   // nothing on the left, a car on the right: left
      {2, 0, 8, 4, inf, 0, 0},      // ... unless a neighbour is there
      {2, 8, 0, inf, inf, 0, +1},
      {2, 5, 9, inf, inf, 0, +1},   // more room on the right
      {2, 0, 0, 3, 6, 0, +1},       // equal room: away from the nearer neighbour
      {2, 0, 0, 6, 3, 0, -1},
      {2, 0, 0, inf, inf, 0, +1},   // equal all round: the coin
      {2, 0, 0, inf, inf, 1, -1},
  };
  for (const Case& c : cases) {
    int got = OpponentDriver::decideTurn(c.band, c.left, c.right, c.leftN, c.rightN,
                                         c.coin == 0 ? std::function<int()>(heads) : std::function<int()>(tails));
    EXPECT_EQ(got, c.want) << "band " << c.band << " L " << c.left << " R " << c.right;
  }
}

TEST_F(RaceOpponent, AFreshSideIsReversedByLevelChanceAndAVeryCloseCarMeansBraking) {
  installPhysics(engine).setSleepingAllowed(false);
  Game* game = makeGame(eGameMode::Race);
  block("IACar", {5, 0.1f, 51.8f});  // centre to centre 1.8 ahead: brake
  engine.frame(kFrame);
  struct Case {
    int reversePercent;
    int draw;
    int want;
  };
  // The coin always says +1 (nothing either side); the draw decides the reversal.
  const Case cases[] = {{75, 74, -1}, {75, 75, +1}, {50, 49, -1}, {50, 50, +1}, {25, 24, -1}, {0, 0, +1}};
  for (const Case& c : cases) {
    CarController* car = opponent(game, {5, 0.1f, 50});
    engine.frame(kFrame);
    car->opponentDriver().randomInt = [&c](int lo, int hi) { return hi == 100 ? c.draw : 0; };
    car->inputer.vertical = 1;
    car->opponentDriver().levelRoutine(*car, c.reversePercent);
    EXPECT_EQ(car->_obstacleTurn, c.want) << c.reversePercent << " / " << c.draw;
    EXPECT_EQ(car->inputer.horizontal, float(c.want));
    EXPECT_EQ(car->inputer.vertical, -1.f);
    engine.destroy(&car->gameObject());
    engine.frame(kFrame);
  }
}

TEST_F(RaceOpponent, ThePlayerAheadIsPassedButNeverBrakedFor) {
  installPhysics(engine).setSleepingAllowed(false);
  Game* game = makeGame(eGameMode::Race);
  GameObject* player = block("PlayerCar", {5, 0.1f, 51.5f});
  CarController* car = opponent(game, {5, 0.1f, 50});
  engine.frame(kFrame);
  GameObject* seen = nullptr;
  float d = car->opponentDriver().detectForwardCars(*car, &seen);
  EXPECT_EQ(seen, player);
  EXPECT_NEAR(d, 101.5f, 1e-3f);
  car->inputer.vertical = 1;
  car->opponentDriver().levelRoutine(*car, 0);
  EXPECT_EQ(car->inputer.vertical, 1.f);
}

TEST_F(RaceOpponent, WithNothingAheadTheRpmCapFollowsTheGapToThePlayer) {
  Game* game = makeGame(eGameMode::Race);
  GameObject* player = engine.createObject("Player");
  player->tag = "PlayerCar";
  player->transform().setPosition({5, 0, 100});
  CarController* car = opponent(game, {5, 0.1f, 400});
  car->_velocityReductionDistance = 100;
  car->_velocityReductionFactor = 1;
  car->opponentDriver().levelRoutine(*car, 0);
  EXPECT_FLOAT_EQ(car->m_engineRPMFactor, 1.f / 3);
  EXPECT_EQ(car->inputer.horizontal, 0.f);
  car->transform().setPosition({5, 0.1f, 100});
  car->opponentDriver().levelRoutine(*car, 0);
  EXPECT_FLOAT_EQ(car->m_engineRPMFactor, 1.f);
}

TEST_F(RaceOpponent, OutsideTheOuterLaneCentresItSteersBackIn) {
  Game* game = makeGame(eGameMode::Race);
  // Lane width 2.5: the outer centres are at 1.25 and 8.75.
  CarController* left = opponent(game, {1.2f, 0.1f, 50});
  left->opponentDriver().levelRoutine(*left, 0);
  EXPECT_EQ(left->inputer.horizontal, 1.f);
  CarController* right = opponent(game, {8.75f, 0.1f, 50});
  right->opponentDriver().levelRoutine(*right, 0);
  EXPECT_EQ(right->inputer.horizontal, -1.f);
}

}  // namespace
}  // namespace sk
