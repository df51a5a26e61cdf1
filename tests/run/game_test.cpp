// The run manager on a scene whose collaborators are probes: building a run, the countdown in
// the frozen world, the states and what moves between them, scoring, checkpoints, revive, the
// coin credit and the application pause.
#include <gtest/gtest.h>

#include <cmath>

#include "RunWorld.h"
#include "platform/Files.h"
#include "platform/Report.h"
#include "platform/audio/AudioSource.h"
#include "run/GameState.h"

namespace sk::test {
namespace {

// Returns a set-up step for RunWorld. It captures by value because it is run after this function
// has returned, when references to the parameters would no longer be valid.
std::function<void(Engine&)> mode(eGameMode m, eIALevel level = eIALevel::Basic,
                                  ePlayerCarType car = ePlayerCarType::MotoDucati900) {
  return [=](Engine&) {
    Configuration::Instance().setGameMode(m);
    Configuration::Instance().setRaceModeDifficult(level);
    Configuration::Instance().setPlayerCarType(car);
  };
}

// The text may be just the beginning of a recorded call: "LeaderBoard:" stands for whatever was
// reported there, and "GUI Camera:changeGui:" for a change to any state.
bool has(const std::string& call) { return countCalls(call) > 0; }

// Restarts the run with a short clock and rides until it is running.
void shortClock(RunWorld& w, float seconds) {
  // The length must be set before init(), which starts the clock from it. The ASSERT leaves only
  // this helper, so a test that calls it goes on even if the ride did not start.
  w.game().InitialTime = seconds;
  w.game().init();
  ASSERT_TRUE(w.untilPlay());
}

// ---- building a run ----

TEST(GameBuild, EndlessRunPlacesEverythingAndStartsFrozen) {
  RunWorld w;
  Game& g = w.game();
  EXPECT_EQ(g.getGameState(), eGameState::begin);
  EXPECT_FLOAT_EQ(w.engine->time().timeScale, GameState::kFrozenTimeScale);
  // The default of -1 tells a stored 0 from a preference that was never written.
  EXPECT_EQ(w.engine->prefs().getInt("FirstRoad", -1), 0);

  GameObject* bike = g.getPlayerCar();
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(bike->name, "Moto4");  // the configured MotoDucati900
  EXPECT_EQ(bike->transform().position(), (Vec3{5, 0, 50}));
  GameObject* rider = g.getPlayerConductor();
  ASSERT_NE(rider, nullptr);
  // The rider hangs under the motorcycle at the same point and is turned by 180 degrees, so it
  // moves with the bike without any code of its own.
  EXPECT_EQ(rider->transform().parent(), &bike->transform());
  EXPECT_EQ(rider->transform().position(), bike->transform().position());
  EXPECT_NEAR(rider->transform().eulerAngles().y, 180, 1e-3);
  w.frames(1);
  EXPECT_EQ(rider->getComponent<FakeRider>()->sitDown, int(ePlayerCarType::MotoDucati900));

  // Five segments chained through their far-end markers.
  GameObject* roads = w.engine->find("Roads");
  ASSERT_NE(roads, nullptr);
  ASSERT_EQ(roads->transform().childCount(), 5);
  // Each segment begins where the marker of the one before it stands. They are 100 long, so the
  // five start at 0, 100, 200, 300 and 400.
  for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(roads->transform().child(int(i))->position().z, 100.f * float(i));

  EXPECT_EQ(w.engine->find("Checkpoint")->transform().position(), (Vec3{5, 0, 2000}));
  EXPECT_FLOAT_EQ(g.getCheckPointDistance(), 2000);
  EXPECT_EQ(w.engine->find("IACarSpawner")->transform().position(), (Vec3{10, 0, 60}));
  EXPECT_FLOAT_EQ(g.getTimer(), 30);
  EXPECT_FLOAT_EQ(g.getHealth(), 100);
  for (const char* c : {"IACarSpawner:resetDistanceBlock", "IACarSpawner:resetDifficultyLevel",
                        "Daylight:setInTunnelLight:0", "Main Camera:init", "Main Camera:setPlayerCar:Moto4",
                        "MusicSource:setInGameMusic", "GUI Camera:changeGui:3"})
    EXPECT_TRUE(has(c)) << c;
  // Music follows the in-run music setting (absent: off); sound is on.
  EXPECT_EQ(w.engine->find("MusicSource")->getComponent<AudioSource>()->volume, 0.f);
  EXPECT_EQ(w.engine->audio().listenerVolume(), 1.f);
}

TEST(GameBuild, RacePutsBothRidersOnTheLineAndTheFinishAt3000) {
  RunWorld w("RunFixture", mode(eGameMode::Race));
  Game& g = w.game();
  // Both riders start at z = 50, 1.25 to each side of x = 5, so neither has a lead. That is why
  // the distance to the opponent is 0 below.
  EXPECT_EQ(g.getPlayerCar()->transform().position(), (Vec3{6.25f, 0.1f, 50}));
  GameObject* opponent = w.engine->findWithTag("IACarRace");
  ASSERT_NE(opponent, nullptr);
  EXPECT_EQ(opponent->name, "IACarRace");
  EXPECT_EQ(opponent->transform().position(), (Vec3{3.75f, 0.1f, 50}));
  EXPECT_EQ(opponent->getComponent<FakeBike>()->carType, int(ePlayerCarType::MotoDucati900));
  ASSERT_EQ(opponent->transform().childCount(), 1);
  EXPECT_EQ(opponent->transform().child(0)->gameObject().getComponent<FakeRider>()->sitDown,
            int(ePlayerCarType::MotoDucati900));
  EXPECT_EQ(w.engine->find("Checkpoint")->transform().position().z, 3000);
  EXPECT_FLOAT_EQ(g.getCheckPointPosition(), 3000);
  EXPECT_FLOAT_EQ(g.getIACarDistance(), 0);
  // The reported position is the opponent's x less 8: 3.75 - 8 = -4.25.
  EXPECT_FLOAT_EQ(g.getIACarPositionX(), 3.75f - 8);
}

TEST(GameBuild, TournamentOpponentFollowsTheLevel) {
  // Holds the first and last level of each band up to 20, where a wrong comparison would show, and
  // two levels from 21 on, which share one motorcycle.
  const std::vector<std::pair<int, ePlayerCarType>> table = {
      {1, ePlayerCarType::MotoHarley},     {2, ePlayerCarType::MotoHarley},     {3, ePlayerCarType::MotoLotus},
      {4, ePlayerCarType::MotoLotus},      {5, ePlayerCarType::MotoDucati900},  {8, ePlayerCarType::MotoDucati900},
      {9, ePlayerCarType::MotoDucati1199}, {12, ePlayerCarType::MotoDucati1199}, {13, ePlayerCarType::MotoDucati},
      {16, ePlayerCarType::MotoDucati},    {17, ePlayerCarType::MotoChopper},   {20, ePlayerCarType::MotoChopper},
      {21, ePlayerCarType::MotoBrough},    {28, ePlayerCarType::MotoBrough}};
  for (auto [level, car] : table) {
    SCOPED_TRACE(level);
    // The level is copied under its own name because C++17 does not allow a structured binding to
    // be captured directly.
    RunWorld w("RunFixture", [level = level](Engine& e) {
      e.prefs().setInt("LevelTournament", level);
      Configuration::Instance().setGameMode(eGameMode::RaceT);
    });
    GameObject* opponent = w.engine->findWithTag("IACarRace");
    ASSERT_NE(opponent, nullptr);
    EXPECT_EQ(opponent->getComponent<FakeBike>()->carType, int(car));
    EXPECT_EQ(opponent->transform().child(0)->gameObject().getComponent<FakeRider>()->sitDown, int(car));
    // The tournament's gate stands at 3000; the race distance is left as it was.
    EXPECT_EQ(w.engine->find("Checkpoint")->transform().position().z, 3000);
    // A new tournament race has no winner yet, so nothing may be left over from an earlier one.
    EXPECT_EQ(w.game().getIAWinner(), nullptr);
  }
}

TEST(GameBuild, RestartRebuildsTheRunButKeepsTheSceneCount) {
  RunWorld w;
  Game& g = w.game();
  ASSERT_TRUE(w.untilPlay());
  // Gives the run something to lose: at 150 km/h the frames score and the overtake counts, and the
  // checkpoint raises the multiplier, so the zeros below prove a reset and not an idle run.
  w.bike()->kph = 150;
  w.bike()->distance = 3;
  w.frames(10);
  g.addcheckPoint();
  g.IncCheckpointInThisGame();
  g.addOvertake();
  // Kept only to compare addresses; init() replaces the motorcycle, so the old pointer must not be
  // used afterwards.
  GameObject* oldBike = g.getPlayerCar();
  g.init();
  // A frame passes before the objects are counted, so that the removal of the old ones is
  // complete. Then there must be one bike, one rider and five road limits, not two sets.
  w.frames(1);
  EXPECT_NE(g.getPlayerCar(), oldBike);
  EXPECT_EQ(w.engine->findGameObjectsWithTag("PlayerCar").size(), 1u);
  EXPECT_EQ(w.engine->findGameObjectsWithTag("Conductor").size(), 1u);
  EXPECT_EQ(w.engine->find("Roads")->transform().childCount(), 5);
  EXPECT_EQ(w.engine->findGameObjectsWithTag("frontLimit").size(), 5u);
  EXPECT_EQ(g.getScore(), 0);
  EXPECT_EQ(g.getDistance(), 0);
  EXPECT_EQ(g.getOverTakes(), 0);
  EXPECT_EQ(g.getNitro(), 0);
  EXPECT_EQ(g.getCheckPointCount(), 0);
  EXPECT_FLOAT_EQ(g.getMultiplier(), 1.0f);
  EXPECT_FLOAT_EQ(g.getTimer(), 30);
  EXPECT_EQ(g.getCheckpointInThisGame(), 1);  // counts since the scene loaded
  EXPECT_EQ(g.getGameState(), eGameState::begin);
}

// ---- the countdown ----

TEST(GameCountdown, RideStartsAboutTwoRealSecondsAfterBegin) {
  RunWorld w;
  Game& g = w.game();
  std::vector<std::pair<int, double>> steps;  // countdown step and the real time it showed
  double playAt = -1;
  for (int i = 0; i < 400 && playAt < 0; ++i) {
    int before = g.getCountDownCount();
    w.frames(1);
    // Only a rise counts as a step. The counter falls back to 0 when the ride starts, and that
    // must not be listed as a fourth one. Real time is used because the world's own clock hardly
    // moves here.
    if (g.getCountDownCount() > before) steps.push_back({g.getCountDownCount(), w.engine->time().unscaledTime});
    if (g.getGameState() == eGameState::play) playAt = w.engine->time().unscaledTime;
  }
  ASSERT_EQ(steps.size(), 3u);
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].first, int(i) + 1);
    // The steps come 0.52 s apart, at about 0.52, 1.04 and 1.56 s; one more interval gives the
    // start of the ride at about 2.07 s.
    EXPECT_NEAR(steps[i].second, 0.52 * double(i + 1), 0.05);
  }
  EXPECT_NEAR(playAt, 2.07, 0.1);
  EXPECT_EQ(g.getCountDownCount(), 0);
  EXPECT_FLOAT_EQ(w.engine->time().timeScale, 1.f);
  // The frozen world barely moved while counting.
  EXPECT_LT(w.engine->time().time, 1e-3);
  for (const char* c : {"CountDown:setCount:0", "CountDown:setCount:1", "CountDown:setCount:2",
                        "CountDown:setCount:3", "CountDown:setCount:4"})
    EXPECT_TRUE(has(c)) << c;
  // Vehicle sounds stay off during the countdown and start with the ride.
  EXPECT_FALSE(has("SoundController:playAllSound"));
  // The state changes in one frame and the sounds start in the next, once for the whole ride.
  w.frames(1);
  EXPECT_EQ(countCalls("SoundController:playAllSound"), 1);
}

TEST(GameCountdown, TutorialOverlayHoldsTheCountdown) {
  RunWorld w("RunFixture", [](Engine& e) { e.prefs().setInt("TutorialShow", 0); });
  Game& g = w.game();
  ASSERT_TRUE(g.GetShowingTutorial());
  // 300 frames are 5 s, more than twice the length of the countdown, so without the overlay the
  // ride would have started long before.
  w.frames(300);
  EXPECT_EQ(g.getGameState(), eGameState::begin);
  EXPECT_EQ(g.getCountDownCount(), 0);
  // Hiding the overlay is enough to release the countdown; no other call is needed.
  w.engine->find("Game")->transform().find("Tutorial")->gameObject().setActive(false);
  EXPECT_TRUE(w.untilPlay(200));
}

TEST(GameCountdown, ReportListsTheStatesWithTheirTimes) {
  {
    RunWorld w("RunFixture", [](Engine& e) { report::enable(e, true); });
    ASSERT_TRUE(w.untilPlay());
    w.bike()->kph = 120;
    w.bike()->distance = 1;
    w.frames(30);
    nlohmann::json r = report::build(*w.engine);
    ASSERT_TRUE(r["states"].is_array());
    ASSERT_GE(r["states"].size(), 2u);
    EXPECT_EQ(r["states"][0]["state"], "begin");
    EXPECT_EQ(r["states"][1]["state"], "play");
    // The ride starts about 2 s into real time but at almost 0 in simulated time, so the report
    // must keep both clocks for each state.
    EXPECT_NEAR(r["states"][1]["real"].get<double>(), 2.07, 0.1);
    EXPECT_LT(r["states"][1]["sim"].get<double>(), 1e-3);
    for (const char* k : {"score", "distance", "overtakes", "health", "timer", "checkpoints", "multiplier",
                          "high_speed_time", "max_high_speed_time", "opposite_distance", "coins_credited", "kph_at_exit"})
      EXPECT_TRUE(r.contains(k)) << k;
    // One unit in each of 30 frames.
    EXPECT_FLOAT_EQ(r["distance"].get<float>(), 30);
    EXPECT_FLOAT_EQ(r["kph_at_exit"].get<float>(), 120);
    EXPECT_TRUE(r["coins_credited"].is_number_integer());
  }
}

// ---- states and transitions ----

TEST(GameStates, EachStateSetsTheWorldsPace) {
  RunWorld w;
  Game& g = w.game();
  Engine& e = *w.engine;
  struct Case {
    eGameState state;
    float timeScale;
    float listener;
  };
  // One row for each state entered, in order: the pace of the world and the volume the listener
  // must have afterwards. Pause comes back after end to show that it also silences a run that was
  // audible.
  const std::vector<Case> table = {{eGameState::play, 1, 1},    {eGameState::pause, GameState::kFrozenTimeScale, 0},
                                   {eGameState::begin, GameState::kFrozenTimeScale, 1},
                                   {eGameState::end, 1, 1},     {eGameState::pause, GameState::kFrozenTimeScale, 0},
                                   {eGameState::endRace, GameState::kFrozenTimeScale, 0}};
  w.setVideoAvailable(true);  // a revive request stays a revive
  for (const Case& k : table) {
    SCOPED_TRACE(toString(k.state));
    // The list is emptied before each change, so the comparison below allows the one screen change
    // and nothing else.
    calls().clear();
    g.setGameState(k.state);
    EXPECT_EQ(g.getGameState(), k.state);
    EXPECT_FLOAT_EQ(e.time().timeScale, k.timeScale);
    EXPECT_FLOAT_EQ(e.audio().listenerVolume(), k.listener);
    // The number passed to the GUI is the integer value of the state, so the order of the
    // enumeration is part of what the screens depend on.
    EXPECT_EQ(calls(), std::vector<std::string>{"GUI Camera:changeGui:" + std::to_string(int(k.state))});
  }
  // The plain change leaves the screens alone.
  calls().clear();
  g.setSimpleGameState(eGameState::end);
  EXPECT_EQ(g.getGameState(), eGameState::end);
  EXPECT_TRUE(calls().empty());
}

TEST(GameStates, BeginListensOnlyWhenSoundIsOn) {
  RunWorld w("RunFixture", [](Engine& e) { e.prefs().setInt("Sound", 0); });
  EXPECT_EQ(w.engine->audio().listenerVolume(), 0.f);
  // Entering the state again must not switch the sound on either: the preference is read as well
  // as the state.
  w.game().setGameState(eGameState::begin);
  EXPECT_EQ(w.engine->audio().listenerVolume(), 0.f);
}

// Health or time exhausted: revive if a video can be shown or the coins pay for it, else end;
// a race always ends.
TEST(GameStates, ExhaustedRunRevivesOrEnds) {
  struct Case {
    eGameMode mode;
    bool video;
    float coins;
    eGameState expected;
  };
  // The price is 10,000 and having exactly that is enough; 9,999 is not. In the last row both a
  // video and a million coins are at hand, yet a race still ends.
  const std::vector<Case> table = {
      {eGameMode::OneWay, false, 9999, eGameState::end},     {eGameMode::OneWay, false, 10000, eGameState::revive},
      {eGameMode::OneWay, true, 0, eGameState::revive},      {eGameMode::TwoWay, false, 0, eGameState::end},
      {eGameMode::TwoWay, false, 25000, eGameState::revive}, {eGameMode::RaceT, false, 10000, eGameState::revive},
      {eGameMode::RaceT, false, 500, eGameState::end},       {eGameMode::Race, true, 1e6f, eGameState::end},
  };
  for (const Case& k : table) {
    SCOPED_TRACE(std::string(toString(k.mode)) + (k.video ? " video " : " no video ") + std::to_string(k.coins));
    RunWorld w("RunFixture", mode(k.mode));
    ASSERT_TRUE(w.untilPlay());
    w.setVideoAvailable(k.video);
    w.setCoins(k.coins);
    // Damage is given in tenths of a point, so 995 takes off 99.5.
    w.game().reduceHealth(995);  // 99.5 off leaves 0.5, which counts as none
    EXPECT_EQ(w.game().getHealth(), 0);
    // The damage itself does not change the state; the next frame finds the health gone and
    // decides between revive and end.
    w.frames(1);
    EXPECT_EQ(w.game().getGameState(), k.expected);
    EXPECT_EQ(countCalls("GUI Camera:changeGui:" + std::to_string(int(k.expected))), 1);
    EXPECT_FALSE(has("Labels:showTimeup"));  // the clock did not run out
  }
}

TEST(GameStates, ClockRunsOutAndHealthGoesInTheSameFrame) {
  RunWorld w("RunFixture", mode(eGameMode::TwoWay));
  w.setCoins(10000);
  // The clock of 0.005 s is shorter than one frame of 1/60 s. The coins are set first so that the
  // revive can be paid for once the run stops.
  shortClock(w, 0.005f);  // gone within the first frame of the ride
  // Clears the calls of the build and the countdown, so the counts below cover only the end of the
  // ride.
  calls().clear();
  w.game().reduceHealth(1000);
  w.frames(1);
  EXPECT_EQ(w.game().getTimer(), 0);
  EXPECT_EQ(w.game().getGameState(), eGameState::revive);
  // Two reasons to stop in one frame must give one change of screen, one time-up notice and one
  // engine stop.
  EXPECT_EQ(countCalls("GUI Camera:changeGui:"), 1);
  EXPECT_EQ(countCalls("Labels:showTimeup"), 1);
  EXPECT_EQ(countCalls(w.game().getPlayerCar()->name + ":StopEngine"), 1);
  w.frames(5);  // nothing more happens outside play
  EXPECT_EQ(countCalls("GUI Camera:changeGui:"), 1);
}

TEST(GameStates, ClockOnlyRunsInEndlessModes) {
  for (eGameMode m : {eGameMode::OneWay, eGameMode::Race}) {
    SCOPED_TRACE(toString(m));
    RunWorld w("RunFixture", mode(m));
    ASSERT_TRUE(w.untilPlay());
    // 60 frames are one second: the endless clock goes from 30 to 29, the race clock stays at 30.
    w.frames(60);
    if (m == eGameMode::Race) EXPECT_FLOAT_EQ(w.game().getTimer(), 30);
    else EXPECT_NEAR(w.game().getTimer(), 29, 1e-3);
  }
}

TEST(GameStates, CrossingTheFinishEndsARace) {
  for (eGameMode m : {eGameMode::Race, eGameMode::RaceT}) {
    SCOPED_TRACE(toString(m));
    RunWorld w("RunFixture", mode(m));
    ASSERT_TRUE(w.untilPlay());
    // The crossing only records the finish; the state is still play until the next frame looks at
    // it.
    w.game().addcheckPoint();
    EXPECT_EQ(w.game().getGameState(), eGameState::play);
    w.frames(1);
    EXPECT_EQ(w.game().getGameState(), eGameState::end);
  }
}

TEST(GameStates, DebugRunCountsUpAndNeverEnds) {
  RunWorld w;
  Game& g = w.game();
  // The flag must be set before init(), which then starts the clock at 0 to count up instead of
  // giving the run its 30 s.
  g._modoDebug = true;
  g.init();
  EXPECT_EQ(g.getTimer(), 0);
  ASSERT_TRUE(w.untilPlay());
  // This takes all the health, which would stop an ordinary run on the next frame.
  g.reduceHealth(1000);
  w.frames(60);
  EXPECT_EQ(g.getGameState(), eGameState::play);
  EXPECT_NEAR(g.getTimer(), 1, 1e-3);
}

TEST(GameStates, ApplicationPauseFreezesARunningRide) {
  struct Case {
    const char* name;
    std::function<void(RunWorld&)> setUp;
    eGameState after;
  };
  const std::vector<Case> table = {
      {"in play", [](RunWorld& w) { ASSERT_TRUE(w.untilPlay()); }, eGameState::pause},
      {"during the countdown", [](RunWorld&) {}, eGameState::pause},
      {"while watching a video",
       [](RunWorld& w) {
         ASSERT_TRUE(w.untilPlay());
         // A full-screen video also pauses the application. The flag keeps that from being taken
         // for the player leaving, so the ride stays in play.
         w.game().setVioVideo(true);
       },
       eGameState::play},
      {"after the end",
       [](RunWorld& w) {
         ASSERT_TRUE(w.untilPlay());
         w.game().setGameState(eGameState::end);
       },
       eGameState::end},
  };
  for (const Case& k : table) {
    SCOPED_TRACE(k.name);
    RunWorld w;
    k.setUp(w);
    w.engine->setApplicationPaused(true);
    w.frames(1);
    EXPECT_EQ(w.game().getGameState(), k.after);
    if (k.after == eGameState::pause) {
      EXPECT_FLOAT_EQ(w.engine->time().timeScale, GameState::kFrozenTimeScale);
      EXPECT_EQ(w.engine->audio().listenerVolume(), 0.f);
    }
    // Coming back changes nothing by itself.
    w.engine->setApplicationPaused(false);
    // 200 frames are longer than the countdown, so a run paused there would have started if coming
    // back resumed it. Leaving the pause needs a request of its own.
    w.frames(200);
    EXPECT_EQ(w.game().getGameState(), k.after);
  }
}

// ---- scoring ----

TEST(GameScore, DistanceAndHighSpeedStretches) {
  RunWorld w;
  Game& g = w.game();
  ASSERT_TRUE(w.untilPlay());
  FakeBike* bike = w.bike();
  const float dt = RunWorld::kFrame;
  bike->distance = 2;
  bike->kph = 120;
  w.frames(30);
  EXPECT_FLOAT_EQ(g.getDistance(), 60);
  EXPECT_NEAR(g.getTotalHighSpeedTime(), 30 * dt, 1e-4);
  // 60 of distance at 1 point each plus 0.5 s of high speed at 10 points a second: 65.
  EXPECT_NEAR(g.getScore(), 60 * 1 + 30 * dt * 10, 1e-3);
  // At the threshold is not above it: one such frame ends the stretch.
  bike->kph = 100;
  w.frames(1);
  // The last stretch keeps its length after it has ended, and is replaced only when a new one
  // begins.
  EXPECT_NEAR(g.getLastHighSpeedTime(), 30 * dt, 1e-4);
  bike->kph = 101;
  w.frames(12);
  EXPECT_NEAR(g.getLastHighSpeedTime(), 12 * dt, 1e-4);
  // The second stretch of 12 frames is shorter than the first, so the longest stays at 30 frames,
  // while the total is 30 + 12 = 42. The distance has 43 frames, because the one at 100 km/h still
  // moves the bike.
  EXPECT_NEAR(g.getMaxHighSpeedTime(), 30 * dt, 1e-4);
  EXPECT_NEAR(g.getTotalHighSpeedTime(), 42 * dt, 1e-4);
  EXPECT_FLOAT_EQ(g.getDistance(), 2 * 43);
  EXPECT_EQ(g.getOppositeDistance(), 0);  // one-way road
  // No scoring outside the ride.
  g.setGameState(eGameState::pause);
  float score = g.getScore();
  w.frames(20);
  EXPECT_EQ(g.getScore(), score);
}

TEST(GameScore, OppositeLaneOnlyOnTwoWayLeftOfTheLimitAndFastEnough) {
  struct Case {
    eGameMode mode;
    float x, kph;
    bool counts;
  };
  // Both limits are strict: x must be below 4 and the speed above 80. The rows at exactly 4.0 and
  // exactly 80 do not count, and neither do other modes at the same place and a higher speed.
  const std::vector<Case> table = {{eGameMode::TwoWay, 3.0f, 90, true},  {eGameMode::TwoWay, 3.99f, 81, true},
                                   {eGameMode::TwoWay, 4.0f, 90, false}, {eGameMode::TwoWay, 3.0f, 80, false},
                                   {eGameMode::TwoWay, 6.0f, 150, false}, {eGameMode::OneWay, 3.0f, 150, false},
                                   {eGameMode::RaceT, 3.0f, 150, false}};
  for (const Case& k : table) {
    SCOPED_TRACE(std::string(toString(k.mode)) + " x=" + std::to_string(k.x) + " kph=" + std::to_string(k.kph));
    RunWorld w("RunFixture", mode(k.mode));
    ASSERT_TRUE(w.untilPlay());
    Vec3 p = w.game().getPlayerCar()->transform().position();
    // Only x changes, so the bike moves sideways into the lane without gaining any distance.
    w.game().getPlayerCar()->transform().setPosition({k.x, p.y, p.z});
    w.bike()->kph = k.kph;
    w.bike()->distance = 2;
    float before = w.game().getScore();
    w.frames(10);
    EXPECT_FLOAT_EQ(w.game().getOppositeDistance(), k.counts ? 20 : 0);
    // The row at 150 km/h in one-way mode also earns high-speed points: 10 frames of 1/60 s at 10
    // a second, about 1.67. Rows at or below 100 earn none.
    float highSpeed = k.kph > 100 ? 10 * RunWorld::kFrame * 10 : 0;
    // 10 frames of 2 are 20 points for distance, and the same 20 in the opposite lane bring 3
    // points each, 60 more.
    EXPECT_NEAR(w.game().getScore() - before, 20 + highSpeed + (k.counts ? 60 : 0), 1e-3);
  }
}

TEST(GameScore, NoSpeedometerNoScore) {
  RunWorld w;
  ASSERT_TRUE(w.untilPlay());
  w.bike()->distance = 5;
  // Removes the component that supplies speed and distance, not the motorcycle. The 5 per frame
  // set above is no longer read, and its absence must not end the run.
  w.engine->destroy(w.bike());  // the controller went after a crash
  w.frames(10);
  EXPECT_EQ(w.game().getDistance(), 0);
  EXPECT_EQ(w.game().getGameState(), eGameState::play);
}

TEST(GameScore, OvertakesCountAboveTheMinimumSpeedInPlay) {
  RunWorld w;
  Game& g = w.game();
  g.addOvertake();  // countdown: ignored
  EXPECT_EQ(g.getOverTakes(), 0);
  ASSERT_TRUE(w.untilPlay());
  w.bike()->kph = 100;  // exactly the minimum does not count
  g.addOvertake();
  EXPECT_EQ(g.getOverTakes(), 0);
  w.bike()->kph = 100.5f;
  for (int i = 0; i < 25; ++i) g.addOvertake();
  EXPECT_EQ(g.getOverTakes(), 25);
  // 25 overtakes would make 125 but the nitro stops at 100. The score has no such cap: 25 x 50 =
  // 1250.
  EXPECT_FLOAT_EQ(g.getNitro(), 100);  // 5 a time, full at 20
  EXPECT_FLOAT_EQ(g.getScore(), 25 * 50);
  // The value is added to the nitro, not put in its place: 100 - 30 + 10 = 80.
  g.setNitro(-30);
  g.setNitro(10);
  EXPECT_FLOAT_EQ(g.getNitro(), 80);
}

TEST(GameScore, HealthLosesATenthAndBelowOneIsNone) {
  RunWorld w;
  Game& g = w.game();
  // Damage is divided by ten: 250 takes 25 off 100, and 740 takes 74 more, leaving exactly 1,
  // which still counts. The last 0.1 takes 0.01, and 0.99 is below one and so becomes 0.
  g.reduceHealth(250);
  EXPECT_FLOAT_EQ(g.getHealth(), 75);
  g.reduceHealth(740);
  EXPECT_FLOAT_EQ(g.getHealth(), 1);
  g.reduceHealth(0.1f);
  EXPECT_FLOAT_EQ(g.getHealth(), 0);
}

// ---- checkpoints ----

TEST(GameCheckpoint, EndlessCheckpointRaisesTheMultiplier) {
  RunWorld w;
  Game& g = w.game();
  g.addcheckPoint();  // not in play: nothing
  g.addTime();
  EXPECT_EQ(g.getCheckPointCount(), 0);
  EXPECT_FLOAT_EQ(g.getTimer(), 30);
  ASSERT_TRUE(w.untilPlay());
  // The checkpoint and its extra time are two separate calls: this one raises the count and the
  // multiplier, by 0.1, and addTime() gives 20 s. No frame runs between them, so the clock reads
  // exactly 50.
  g.addcheckPoint();
  g.addTime();
  EXPECT_EQ(g.getCheckPointCount(), 1);
  EXPECT_FLOAT_EQ(g.getMultiplier(), 1.1f);
  EXPECT_FLOAT_EQ(g.getTimer(), 50);
  EXPECT_TRUE(has("Labels:enableCheckPointNotice"));
  EXPECT_EQ(device::desktopGamesService()->steps("prostreet"), 1);
  g.addcheckPoint();
  EXPECT_NEAR(g.getMultiplier(), 1.2f, 1e-6);
  EXPECT_EQ(device::desktopGamesService()->steps("prostreet"), 2);
}

TEST(GameCheckpoint, RaceBonusForCrossingAheadOnce) {
  struct Case {
    eGameMode mode;
    ePlayerCarType car;
    eIALevel level;
    float playerZ;
    float bonus;
  };
  // The bonus depends on the motorcycle and the level together, so the rows pair different ones.
  // In the fifth both riders are at 50, and being level is not being ahead.
  const std::vector<Case> table = {
      {eGameMode::Race, ePlayerCarType::MotoLotus, eIALevel::Extreme, 3001, 160000},
      {eGameMode::Race, ePlayerCarType::MotoHarley, eIALevel::Medium, 3001, 22000},
      {eGameMode::Race, ePlayerCarType::MotoDucati, eIALevel::Hard, 3001, 60000},
      {eGameMode::Race, ePlayerCarType::MotoDucati900, eIALevel::Basic, 3001, 10000},
      {eGameMode::Race, ePlayerCarType::MotoLotus, eIALevel::Extreme, 50, 0},  // level with the opponent
      {eGameMode::RaceT, ePlayerCarType::MotoLotus, eIALevel::Extreme, 3001, 0},
  };
  for (const Case& k : table) {
    SCOPED_TRACE(std::string(toString(k.mode)) + " car " + std::to_string(int(k.car)) + " level " +
                 std::to_string(int(k.level)) + " z " + std::to_string(k.playerZ));
    RunWorld w("RunFixture", mode(k.mode, k.level, k.car));
    Game& g = w.game();
    ASSERT_TRUE(w.untilPlay());
    Vec3 p = g.getPlayerCar()->transform().position();
    // Moves the player past the line while the opponent is still near the start, which is what
    // makes the crossing a win.
    g.getPlayerCar()->transform().setPosition({p.x, p.y, k.playerZ});
    g.addcheckPoint();
    EXPECT_FLOAT_EQ(g.getScore(), k.bonus);
    // A tournament win is recorded like any other, although it adds no bonus to the score.
    EXPECT_EQ(g.getPlayerWinRace(), k.playerZ > 50);
    g.addcheckPoint();  // a second crossing adds nothing
    EXPECT_FLOAT_EQ(g.getScore(), k.bonus);
    EXPECT_FLOAT_EQ(g.getMultiplier(), 1.0f);  // races keep the multiplier
    EXPECT_FALSE(has("Labels:enableCheckPointNotice"));
  }
}

TEST(GameCheckpoint, CheckpointAchievementsCountAcrossRestarts) {
  RunWorld w;
  Game& g = w.game();
  // This counter works during the countdown too, unlike addcheckPoint(), so no ride is needed. It
  // goes on from 3 to 6 across the restart.
  for (int i = 0; i < 3; ++i) g.IncCheckpointInThisGame();
  g.init();
  for (int i = 0; i < 3; ++i) g.IncCheckpointInThisGame();
  std::vector<std::string> unlocked;
  for (const auto& r : device::desktopGamesService()->reports())
    if (r.kind == "progress") unlocked.push_back(r.id);
  // One achievement for each of the first five checkpoints; the sixth reports nothing further.
  // Other kinds of report are filtered out above.
  EXPECT_EQ(unlocked, (std::vector<std::string>{"check1", "check2", "check3", "check4", "check5"}));
  EXPECT_EQ(g.getCheckpointInThisGame(), 6);
}

// ---- revive ----

TEST(GameRevive, EndlessReviveComesBackWhereItStopped) {
  RunWorld w;
  Game& g = w.game();
  // Enough for the revive to be offered, since the run would otherwise go straight to its end. The
  // revive itself is called directly below, without a screen to charge for it.
  w.setCoins(10000);
  ASSERT_TRUE(w.untilPlay());
  w.bike()->kph = 120;
  w.bike()->distance = 2;
  w.frames(20);
  g.addOvertake();
  g.addcheckPoint();
  // Off the starting line in x as well as z, to tell the two apart: the revive keeps the 812 along
  // the road but puts the bike back to x = 5.
  g.getPlayerCar()->transform().setPosition({2, 0, 812});
  g.reduceHealth(1000);
  w.frames(1);
  ASSERT_EQ(g.getGameState(), eGameState::revive);
  EXPECT_EQ(g.getRevivePosition(), (Vec3{2, 0, 812}));
  float score = g.getScore(), distance = g.getDistance();
  GameObject* crashed = g.getPlayerCar();

  g.setRevive();
  // Lets the crashed motorcycle disappear, so that the search by tag finds only the new one.
  w.frames(1);
  EXPECT_NE(g.getPlayerCar(), crashed);
  EXPECT_EQ(g.getPlayerCar()->transform().position(), (Vec3{5, 0, 812}));
  EXPECT_EQ(w.engine->findGameObjectsWithTag("PlayerCar").size(), 1u);
  EXPECT_EQ(g.getGameState(), eGameState::begin);
  EXPECT_FLOAT_EQ(g.getHealth(), 100);
  // About a third of a second had been used, so the clock is filled up to 30 again. It is a lower
  // bound because a longer clock is kept, as the next test shows.
  EXPECT_GE(g.getTimer(), 30);
  EXPECT_EQ(g.getScore(), score);
  EXPECT_EQ(g.getDistance(), distance);
  EXPECT_EQ(g.getOverTakes(), 1);
  EXPECT_EQ(g.getCheckPointCount(), 1);
  EXPECT_FLOAT_EQ(g.getMultiplier(), 1.1f);
  EXPECT_TRUE(w.untilPlay());  // the countdown runs again
}

TEST(GameRevive, ReviveKeepsALongerClock) {
  RunWorld w;
  Game& g = w.game();
  w.setCoins(10000);
  ASSERT_TRUE(w.untilPlay());
  g.addTime();  // 50 s
  g.reduceHealth(1000);
  w.frames(1);
  ASSERT_EQ(g.getGameState(), eGameState::revive);
  g.setRevive();
  // The tolerance covers the one frame that ran between the extra time and the revive.
  EXPECT_NEAR(g.getTimer(), 50, 0.1);
}

TEST(GameRevive, TournamentReviveReturnsToTheStart) {
  RunWorld w("RunFixture", mode(eGameMode::RaceT));
  Game& g = w.game();
  w.setCoins(10000);
  ASSERT_TRUE(w.untilPlay());
  // Well away from the start, so that a revive on the spot, as in an endless run, would be
  // noticed.
  g.getPlayerCar()->transform().setPosition({2, 0, 900});
  g.reduceHealth(1000);
  w.frames(1);
  ASSERT_EQ(g.getGameState(), eGameState::revive);
  GameObject* opponent = w.engine->findWithTag("IACarRace");
  ASSERT_NE(opponent, nullptr);
  auto riderOf = [](GameObject* bike) -> GameObject* {
    for (Transform* c : bike->transform().children())
      if (c->gameObject().compareTag("Conductor") && !c->gameObject().destroying()) return &c->gameObject();
    return nullptr;
  };
  GameObject* opponentRider = riderOf(opponent);
  // Must be looked up before it is detached, because the search only goes through the motorcycle's
  // children.
  GameObject* oldRider = riderOf(g.getPlayerCar());
  ASSERT_NE(opponentRider, nullptr);
  ASSERT_NE(oldRider, nullptr);
  // A thrown rider lies apart from its motorcycle: it goes with the revive too.
  oldRider->transform().setParent(nullptr);
  // A handle turns false when its object is destroyed, so it can be tested afterwards, where a
  // plain pointer could not.
  Handle<GameObject> thrown = oldRider;
  g.setRevive();
  EXPECT_EQ(g.getPlayerCar()->transform().position(), (Vec3{6.25f, 0.1f, 50}));
  w.frames(1);
  // Only the player's rider is replaced: the opponent keeps its own.
  EXPECT_FALSE(thrown);
  // The opponent's rider has the same tag as the player's, so removing riders by tag alone would
  // take this one as well.
  EXPECT_EQ(riderOf(opponent), opponentRider);
  EXPECT_NE(riderOf(g.getPlayerCar()), nullptr);
}

TEST(GameRevive, RaceReviveStartsTheRaceAgain) {
  RunWorld w("RunFixture", mode(eGameMode::Race));
  Game& g = w.game();
  ASSERT_TRUE(w.untilPlay());
  w.bike()->distance = 3;
  w.frames(10);
  ASSERT_GT(g.getScore(), 0);
  // Called straight from play, as a race is never offered a revive. It amounts to a new race:
  // score and distance go back to zero along with the position.
  g.setRevive();
  EXPECT_EQ(g.getScore(), 0);
  EXPECT_EQ(g.getDistance(), 0);
  EXPECT_EQ(g.getGameState(), eGameState::begin);
  EXPECT_EQ(g.getPlayerCar()->transform().position(), (Vec3{6.25f, 0.1f, 50}));
}

// ---- the end of a run ----

TEST(GameEnd, CoinsAreTheFloorOfScoreTimesMultiplierTimesCoefficient) {
  RunWorld w;
  Game& g = w.game();
  w.setCoins(100);
  ASSERT_TRUE(w.untilPlay());
  g.addDistance(1234);
  g.addcheckPoint();
  g.setGameState(eGameState::end);
  // Leaves only the reports made by the saving itself. They must come in this order, and the score
  // sent is 1234 x 1.1, without the coefficient that lowers the coins.
  calls().clear();
  EXPECT_EQ(g.SavePlayerGameInfo(), 678);  // floor(1234 x 1.1 x 0.5) = floor(678.7)
  // The 100 coins held before plus 678.
  EXPECT_FLOAT_EQ(w.coins(), 778);
  EXPECT_TRUE(files::exists(files::join(w.dir, "inventory.json")));
  EXPECT_EQ(calls(), (std::vector<std::string>{"LeaderBoard:reportScore:" + std::to_string(1234 * 1.1f),
                                               "LeaderBoard:reportMaxHighSpeedTime:" + std::to_string(0.f),
                                               "LeaderBoard:reportDistance:" + std::to_string(1234.f),
                                               "LeaderBoard:reportOppositeDistance:" + std::to_string(0.f)}));
  // The end screen asks once; asking again must not pay twice.
  EXPECT_EQ(g.SavePlayerGameInfo(), 0);
  EXPECT_FLOAT_EQ(w.coins(), 778);
  // The next run pays again.
  g.init();
  ASSERT_TRUE(w.untilPlay());
  g.addDistance(10);
  EXPECT_EQ(g.SavePlayerGameInfo(), 5);
  EXPECT_FLOAT_EQ(w.coins(), 783);
}

TEST(GameEnd, NoLeaderBoardStillCreditsTheCoins) {
  RunWorld w;
  Game& g = w.game();
  // Removed before the ride, so the saving finds no board at all and must go on to the coins: 999
  // x 0.5 = 499.5, rounded down to 499.
  w.engine->destroy(w.engine->find("LeaderBoard"));
  ASSERT_TRUE(w.untilPlay());
  g.addDistance(999);
  EXPECT_EQ(g.SavePlayerGameInfo(), 499);
  EXPECT_FLOAT_EQ(w.coins(), 499);
  EXPECT_FALSE(has("LeaderBoard:"));
}

// ---- collaborators missing ----

TEST(GameAlone, RunsWithoutAnyCollaborator) {
  // Only the catalogue and the run manager: every call to the others is skipped.
  RunWorld w("");
  // The world is made without a scene and the bare one is loaded by hand, so none of the usual
  // probes are there to answer.
  w.engine->loadSceneNow("RunBare");
  Game& g = w.game();
  ASSERT_TRUE(w.untilPlay());
  w.bike()->kph = 130;
  w.bike()->distance = 1;
  w.frames(30);
  EXPECT_FLOAT_EQ(g.getDistance(), 30);
  // Would normally show a notice on the labels; with none in the scene, the call must pass without
  // effect on the ride.
  g.addcheckPoint();
  g.reduceHealth(1000);
  w.frames(1);
  EXPECT_EQ(g.getGameState(), eGameState::end);  // no video, no store
  // The run has scored, but with no store to receive the coins the amount credited is 0.
  EXPECT_EQ(g.SavePlayerGameInfo(), 0);
}

}  // namespace
}  // namespace sk::test
