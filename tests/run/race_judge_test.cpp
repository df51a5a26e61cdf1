// The race judge, the checkpoint gate and its notice, against a real run manager.
#include <gtest/gtest.h>

#include <filesystem>

#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/device/Device.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "run/CheckPointNotice.h"
#include "run/Checkpoint.h"
#include "core/Configuration.h"
#include "run/DeterminateWinner.h"
#include "run/Game.h"

namespace sk {
namespace {

// Checks the end of a race and the passing of a checkpoint at three levels. The pure functions
// judge and bonusText are called with plain numbers. RaceRun and Gate place motorcycles and
// colliders by hand around a real Game, without installed physics, and either step the engine or
// call the gate's trigger directly. The last test rides the shipped scene with physics, where the
// HUD and the judge both act on the same motorcycle. The game mode lives in the shared
// Configuration and is set before the Game is created.
constexpr float kFrame = 1.f / 60.f;

class RaceRun : public ::testing::Test {
 protected:
  void SetUp() override { log::setQuiet(true); }
  // Configuration outlives the fixture's engine, so a race mode left behind would leak into the
  // next test.
  void TearDown() override {
    log::setQuiet(false);
    Configuration::Instance().setGameMode(eGameMode::OneWay);
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.frame(kFrame);
  }
  // The mode goes in first, so that the Game finds it from the moment it is added.
  Game* makeGame(eGameMode mode) {
    Configuration::Instance().setGameMode(mode);
    GameObject* o = engine.createObject("Game");
    return o->addComponent<Game>();
  }
  // A motorcycle that stands where the test puts it: its controller is switched off so the
  // drive model leaves it alone.
  CarController* bike(const char* tag, Vec3 at) {
    GameObject* o = engine.createObject(tag);
    o->tag = tag;
    o->transform().setPosition(at);
    auto* c = o->addComponent<CarController>();
    c->setEnabled(false);
    return c;
  }
  Engine engine{SK_CONTENT_DIR};
};

TEST(RaceJudge, ARiderHasCrossedOnlyMoreThanHalfAUnitPastTheLineAndThePlayerWinsATie) {
  // The winner is 0 for nobody yet, 1 for the player and 2 for the opponent.
  struct Case {
    float player, opponent;
    int winner;
  };
  const Case cases[] = {
      {3000.4f, 2990, 0},     // 0.4 past: not yet
      {3000.6f, 2990, 1},     // 0.6 past: crossed
      {3000.5f, 2990, 0},     // exactly half a unit rounds to the even 0
      {3001.5f, 2990, 1},     // -1.5 rounds to -2
      {2990, 3000.6f, 2},     // the opponent first
      {3000.6f, 3005.f, 1},   // both over in the same frame: the player is tested first
      {2999, 2999, 0},
  };
  // The line is at 3000. The distance left is rounded to a whole number and has to be negative:
  // 3000 - 3000.6 = -0.6 rounds to -1, while -0.4 rounds to 0.
  for (const Case& c : cases)
    EXPECT_EQ(DeterminateWinner::judge(3000, c.player, c.opponent), c.winner) << c.player << " / " << c.opponent;
}

TEST_F(RaceRun, TheJudgeWaitsForBothRidersThenNamesThePlayerAndKeepsItBraking) {
  Game* game = makeGame(eGameMode::Race);
  auto* judge = game->gameObject().addComponent<DeterminateWinner>();
  CarController* player = bike("PlayerCar", {5, 0, 2990});
  CarController* opponent = bike("IACarRace", {3, 0, 2980});
  // Initialised before any rider is known, to show that the judge keeps waiting and picks them up
  // later.
  judge->OnGameInitialized(game);
  step(3);
  EXPECT_FALSE(judge->watching());  // no riders yet

  game->setPlayerWinner(player);
  game->setIAWinner(opponent);
  step(2);
  ASSERT_TRUE(judge->watching());
  // In this race the finish lies at z 3000; the positions below are chosen around it.
  EXPECT_EQ(judge->_checkpointPosition, 3000.f);

  player->transform().setPosition({5, 0, 3000.4f});
  step();
  EXPECT_FALSE(judge->_winner);
  player->transform().setPosition({5, 0, 3000.6f});
  step();
  EXPECT_EQ(judge->_winner.get(), player);
  EXPECT_TRUE(judge->playerWon());
  // Naming the winner and closing the race are checked a frame apart, so the brake is looked for
  // after this second step.
  step();
  EXPECT_TRUE(judge->_finalizedRace);
  EXPECT_TRUE(player->getBrakePlayer());
  // The brake holds frame after frame, whatever the controls say.
  player->inputer.vertical = 1;
  step();
  // The frame has replaced the full throttle set above with full brake.
  EXPECT_EQ(player->inputer.vertical, -1.f);
  EXPECT_FALSE(opponent->getBrakePlayer());

  // A restart resets the judge.
  judge->OnGameInitialized(game);
  EXPECT_FALSE(judge->_finalizedRace);
  EXPECT_FALSE(judge->_winner);
}

TEST_F(RaceRun, TheOpponentWinsWhenItCrossesFirstAndAThrownPlayerCannotWin) {
  Game* game = makeGame(eGameMode::Race);
  auto* judge = game->gameObject().addComponent<DeterminateWinner>();
  CarController* player = bike("PlayerCar", {5, 0, 2500});
  CarController* opponent = bike("IACarRace", {3, 0, 2999});
  game->setPlayerWinner(player);
  game->setIAWinner(opponent);
  // Here the riders are known before the judge is initialised, the reverse of the previous test;
  // both orders have to lead to watching.
  judge->OnGameInitialized(game);
  step(2);
  ASSERT_TRUE(judge->watching());
  // The player's controller removes itself after a crash; the judge must not trip over it.
  GameObject* playerBike = &player->gameObject();
  engine.destroy(player);
  step();
  // The riderless motorcycle is 100 units past the line in the same frame as the opponent. A
  // player still in the race would win that tie, so the opponent's win shows that the player no
  // longer counts.
  playerBike->transform().setPosition({5, 0, 3100});
  opponent->transform().setPosition({3, 0, 3000.6f});
  step(2);
  EXPECT_TRUE(judge->opponentWon());
  EXPECT_TRUE(judge->_finalizedRace);
}

TEST_F(RaceRun, OutsideModeRaceTheJudgeStaysIdle) {
  Game* game = makeGame(eGameMode::OneWay);
  auto* judge = game->gameObject().addComponent<DeterminateWinner>();
  // Already 100 units beyond the finish of a race, so only the game mode keeps the judge from
  // naming a winner.
  CarController* player = bike("PlayerCar", {5, 0, 3100});
  game->setPlayerWinner(player);
  judge->OnGameInitialized(game);
  step(3);
  EXPECT_FALSE(judge->watching());
  EXPECT_FALSE(judge->_winner);
  EXPECT_FALSE(player->getBrakePlayer());
}

// Sets a gate at z 2000 with the player's motorcycle 3 units past it, plus a traffic car. The
// tests call onTriggerExit themselves, so the order of the exits is fixed by the test and not by
// physics.
class Gate : public RaceRun {
 protected:
  void build(eGameMode mode, bool play) {
    game = makeGame(mode);
    game->CheckpointTime = 30;
    game->CheckpointStepMultiplicator = 0.1f;
    // Left out for the test of a gate passed out of play, where the time bonus must not be given.
    if (play) game->setGameState(eGameState::play);
    GameObject* g = engine.createObject("Checkpoint");
    g->transform().setPosition({5, 0, 2000});
    gate = g->addComponent<Checkpoint>();
    GameObject* b = engine.createObject("Bike");
    b->transform().setPosition({5, 0, 2003});
    b->tag = "PlayerCar";
    bikeCollider = b->addComponent<BoxCollider>();
    GameObject* c = engine.createObject("Car");
    c->tag = "IACar";
    carCollider = c->addComponent<BoxCollider>();
  }
  Game* game = nullptr;
  Checkpoint* gate = nullptr;
  Collider* bikeCollider = nullptr;
  Collider* carCollider = nullptr;
};

TEST_F(Gate, AnEndlessCheckpointAddsTimeRaisesTheMultiplierAndMovesOn) {
  build(eGameMode::OneWay, true);
  float timer = game->getTimer();
  gate->onTriggerExit(*bikeCollider);
  // The 30 is the CheckpointTime set in build, and the multiplier below rises by the step of 0.1,
  // from 1 to 1.1.
  EXPECT_FLOAT_EQ(game->getTimer(), timer + 30);
  EXPECT_FLOAT_EQ(game->getMultiplier(), 1.1f);
  EXPECT_EQ(game->getCheckPointCount(), 1);
  EXPECT_EQ(game->getCheckpointInThisGame(), 1);
  // The same gate is reused: it jumps 2000 units ahead along z and keeps its x.
  EXPECT_EQ(gate->transform().position().z, 4000.f);
  EXPECT_EQ(gate->transform().position().x, 5.f);
}

TEST_F(Gate, AMotorcycleLeavingThroughSeveralCollidersCountsOncePerPass) {
  build(eGameMode::OneWay, true);
  // A child with its own collider and the player's tag, while the Rigidbody sits on the parent.
  // Leaving the gate therefore reports two exits for one motorcycle.
  GameObject* sensor = engine.createObject("Overtake", &bikeCollider->transform());
  sensor->tag = "PlayerCar";
  Collider* sensorCollider = sensor->addComponent<BoxCollider>();
  bikeCollider->gameObject().addComponent<Rigidbody>();
  gate->onTriggerExit(*bikeCollider);
  // The second exit of the same pass: counted again, it would give the bonus twice and push the
  // gate on to 6000.
  gate->onTriggerExit(*sensorCollider);
  EXPECT_EQ(game->getCheckPointCount(), 1);
  EXPECT_EQ(gate->transform().position().z, 4000.f);
  // The next gate is a new pass.
  bikeCollider->transform().setPosition({5, 0, 4003});
  // This pass is reported by the sensor, not the main collider, so either of them can open a new
  // pass.
  gate->onTriggerExit(*sensorCollider);
  EXPECT_EQ(game->getCheckPointCount(), 2);
  EXPECT_EQ(gate->transform().position().z, 6000.f);
}

TEST_F(Gate, OutOfPlayNoTimeIsAddedButTheGateStillCountsAndMovesOn) {
  build(eGameMode::OneWay, false);
  float timer = game->getTimer();
  gate->onTriggerExit(*bikeCollider);
  EXPECT_FLOAT_EQ(game->getTimer(), timer);
  // The two counters part here: the one tied to the bonus stays at 0, while the count for this
  // game still rises to 1. In the race test below it is the other way round.
  EXPECT_EQ(game->getCheckPointCount(), 0);
  EXPECT_EQ(game->getCheckpointInThisGame(), 1);
  EXPECT_EQ(gate->transform().position().z, 4000.f);
}

TEST_F(Gate, InARaceTheGateIsTheFinishAndStaysPut) {
  build(eGameMode::Race, true);
  gate->onTriggerExit(*bikeCollider);
  EXPECT_EQ(game->getCheckPointCount(), 1);
  EXPECT_EQ(game->getCheckpointInThisGame(), 0);
  EXPECT_EQ(gate->transform().position().z, 2000.f);
}

TEST_F(Gate, TrafficPassingTheGateDoesNothing) {
  build(eGameMode::OneWay, true);
  float timer = game->getTimer();
  // The car's collider carries the tag "IACar"; the gate answers to the player's.
  gate->onTriggerExit(*carCollider);
  EXPECT_EQ(game->getCheckPointCount(), 0);
  EXPECT_FLOAT_EQ(game->getTimer(), timer);
  EXPECT_EQ(gate->transform().position().z, 2000.f);
}

// The float nearest 1.3 lies slightly below it, so the bonus works out near 29.999995 percent.
// Cutting off the decimals would show 29; the text has to say 30.
TEST(CheckPointNoticeText, ShowsTheBonusOfTheRaisedMultiplierWithoutFloatNoise) {
  EXPECT_EQ(CheckPointNotice::bonusText(1.1f), "+10%");
  EXPECT_EQ(CheckPointNotice::bonusText(1.3f), "+30%");
  EXPECT_EQ(CheckPointNotice::bonusText(1.25f), "+25%");
  EXPECT_EQ(CheckPointNotice::bonusText(1.f), "+0%");
}

TEST_F(RaceRun, TheNoticeGrowsHoldsFadesAndSwitchesItselfOff) {
  Game* game = makeGame(eGameMode::OneWay);
  game->CheckpointInitialMultiplicator = 1.2f;
  GameObject* n = engine.createObject("Notice");
  // Built while inactive, so that its sprite and text are in place before switching it on starts
  // the animation.
  n->setActive(false);
  auto* notice = n->addComponent<CheckPointNotice>();
  GameObject* sprite = engine.createObject("Sprite", &n->transform());
  auto* s = sprite->addComponent<SpriteRenderer>();
  GameObject* text = engine.createObject("Text", &n->transform());
  notice->_textMultiplicator = text->addComponent<TextMesh>();
  // A leftover alpha, as after an earlier fade, which showing the notice has to reset to 1.
  s->color.a = 0.2f;

  n->setActive(true);
  EXPECT_TRUE(notice->animar);
  EXPECT_EQ(notice->_textMultiplicator->text, "+20%");
  EXPECT_FLOAT_EQ(s->color.a, 1.f);
  EXPECT_EQ(n->transform().localScale().x, 0.f);

  const float dt = 0.05f;
  int frames = 0;
  // The cap of 200 steps, ten seconds, makes a notice that does not end fail the check below
  // instead of looping on.
  while (n->activeSelf() && frames < 200) {
    notice->step(dt);
    ++frames;
    if (frames == 10) {
      // Ten steps of 0.05 are half a second, and the notice grows by 1 a second.
      EXPECT_NEAR(n->transform().localScale().x, 0.5f, 1e-4f);
    }
  }
  EXPECT_FALSE(n->activeSelf());
  EXPECT_FALSE(notice->animar);
  // About a second each to grow, hold and fade.
  EXPECT_GT(frames * dt, 2.7f);
  EXPECT_LT(frames * dt, 3.4f);
}


// In a real run the HUD, made before the motorcycle, writes the held throttle into the
// motorcycle's input every frame ahead of it: the race-end brake must still be what the drive
// step sees, frame after frame, so the player lost the race and slows down.
TEST(RaceEndBrake, HoldsAgainstTheThrottleTheHudWritesEveryFrame) {
  log::setQuiet(true);
  device::resetServices();
  Configuration::Reset();
  auto dir = std::filesystem::temp_directory_path() / ("sk_race_brake_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    // The inner block ends the engine before the configuration is reset and its data folder
    // removed.
    Engine engine;
    installPhysics(engine);
    engine.setDataDir(dir.string());
    engine.random().seed(3);
    Configuration& cfg = Configuration::Instance();
    cfg.setTutorialShowed();
    cfg.setGameMode(eGameMode::Race);
    engine.loadSceneNow("SceneInGame");
    Game* game = Game::instance(engine);
    ASSERT_NE(game, nullptr);
    engine.input().setControl(Control::Accelerate, true);  // held from start to end
    for (int i = 0; i < 600 && game->getGameState() != eGameState::play; ++i) engine.frame(kFrame);
    ASSERT_EQ(game->getGameState(), eGameState::play);
    // Three seconds of riding build up the speed that the braking is measured against.
    for (int i = 0; i < 180; ++i) engine.frame(kFrame);
    auto* player = game->getPlayerCar()->getComponent<CarController>();
    GameObject* opponent = engine.findWithTag("IACarRace");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(opponent, nullptr);
    ASSERT_GT(player->getKPH(), 40.f);
    ASSERT_GT(player->inputer.vertical, 0.f);  // the HUD is driving

    // The opponent wins: the judge brakes the player, who is still in play.
    Vec3 o = opponent->transform().position();
    // One unit past the line is enough: 3000 - 3001 = -1. The player is still far behind, so there
    // is no tie.
    opponent->transform().setPosition({o.x, o.y, 3001});
    for (int i = 0; i < 10 && !player->getBrakePlayer(); ++i) engine.frame(kFrame);
    ASSERT_TRUE(player->getBrakePlayer());
    ASSERT_EQ(game->getGameState(), eGameState::play);
    // The drive is checked at the wheel because the input field is rewritten each frame and does
    // not prove what the drive step used.
    WheelCollider* rear = player->wheelR.collider.get();
    ASSERT_NE(rear, nullptr);
    float kph = player->getKPH();
    for (int i = 0; i < 60 * 6; ++i) {
      engine.frame(kFrame);
      SCOPED_TRACE(i);
      ASSERT_LE(rear->motorTorque, 0.f);       // no drive from the held throttle
      // Measured against the speed at the start of braking, with half a unit of slack for small
      // jolts.
      ASSERT_LE(player->getKPH(), kph + 0.5f);  // it never speeds up again
    }
    EXPECT_LT(player->getKPH(), kph * 0.5f);
  }
  Configuration::Reset();
  device::resetServices();
  std::filesystem::remove_all(dir);
  log::setQuiet(false);
}

}  // namespace
}  // namespace sk
