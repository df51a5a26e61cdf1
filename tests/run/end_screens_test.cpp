// The end and revive screens on the shipped riding scene with the game's service objects: what
// the end screen credits, shows, stores and unlocks, the double-coins video, the interstitial
// before a restart, the revive for coins or a video, refusing it, a race won and lost, and the
// free-coins pop-up. Every grant must be in the inventory file the moment it is given.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "HudRide.h"
#include "core/Common.h"
#include "market/ServiceObjects.h"
#include "market/Store.h"
#include "platform/Files.h"
#include "platform/KillPoints.h"
#include "market/NextStart.h"
#include "platform/Report.h"
#include "platform/render/TextMesh.h"
#include "run/GUIController.h"
#include "ui/EffectButton.h"
#include "run/GUIFreeCoins.h"
#include "run/GuiEndGame.h"
#include "run/GuiRevive.h"
#include "run/LabelsGuiEndGame.h"
#include "services/VdAds.h"

namespace sk::test {
namespace {

using Figures = LabelsGuiEndGame::Figures;
using RunFigures = LabelsGuiEndGame::Run;

// ---- the figures ----

RunFigures endless(float score, float multiplier, float coefficient = 1) {
  // The mode is not set here, so the figures come out as for an endless run; race tests set mode,
  // won and level on the result. Fields left alone keep the struct's defaults.
  RunFigures r;
  r.score = score;
  r.multiplier = multiplier;
  r.coefficient = coefficient;
  return r;
}

TEST(EndFigures, AOneWayRunShowsItsScoreCoinsAndBonus) {
  RunFigures r = endless(12000, 1.2f);
  r.distance = 5432;
  r.oppositeDistance = 0;
  r.highSpeedTime = 83.26f;
  r.overtakes = 17;
  r.checkpoints = 2;
  r.scoreDistance = 2, r.scoreHighSpeedTime = 20, r.scoreOverTake = 100, r.scoreOppositeDistance = 4;
  Figures f = LabelsGuiEndGame::compute(r);
  EXPECT_EQ(f.score, "14,400");
  EXPECT_EQ(f.money, "14,400");
  EXPECT_EQ(f.doubleReward, 14400);
  EXPECT_EQ(f.gameOver, "Game Over");
  EXPECT_EQ(f.checkPoint, "CheckPoints");
  EXPECT_EQ(f.moneyCheckpoints, "+20%");
  EXPECT_EQ(f.infoCheckpoints, "2");
  EXPECT_EQ(f.infoDistance, "5.4 Km");
  EXPECT_EQ(f.infoHighSpeedTime, "83.3s");
  EXPECT_EQ(f.infoOverTakes, "17");
  EXPECT_EQ(f.moneyDistance, "10,864");
  EXPECT_EQ(f.moneyHighSpeedTime, "1,665");
  EXPECT_EQ(f.moneyOverTakes, "1,700");
  EXPECT_EQ(f.achievements,
            (std::vector<std::string>{"IDAchievementBigPotRacing", "IDAchievementCoinHunter", "IDAchievementFirstReward"}));
}

TEST(EndFigures, CoinAchievementsByTheRunsCoins) {
  struct Case {
    float coins;
    size_t unlocked;  // from the first reward up
  } cases[] = {{1999, 0}, {2000, 1}, {4999, 1}, {5000, 2}, {9999, 2}, {10000, 3}, {14999, 3}, {15000, 4}, {90000, 4}};
  // Highest reward first, the order in which compute() must list them.
  const std::vector<std::string> ladder{"IDAchievementMrBigShot", "IDAchievementBigPotRacing", "IDAchievementCoinHunter",
                                        "IDAchievementFirstReward"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    Figures f = LabelsGuiEndGame::compute(endless(c.coins, 1));
    // Takes the last entries of the ladder. 5000 coins unlock 2, so the expected list is the coin
    // hunter followed by the first reward. Each threshold is inclusive: 4999 still gives one, 5000
    // gives two.
    std::vector<std::string> expected(ladder.end() - long(c.unlocked), ladder.end());
    EXPECT_EQ(f.achievements, expected);
  }
}

TEST(EndFigures, TheLifetimeTotalCountsUpToItsCapAndUnlocksTheCoinMasterOnce) {
  struct Case {
    float stored, coins;
    bool counted;
    float after;
    bool master;
  } cases[] = {
      {0, 2000, true, 2000, false},
      {499000, 2000, true, 501000, true},    // passes the cap: counted once more, unlocks
      {500000, 1, true, 500001, true},       // at the cap it still counts
      {501000, 2000, false, 0, false},       // above it: no longer updated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    RunFigures r = endless(c.coins, 1);
    // The stored total is the one from before this run; compute() adds the run's coins to it, as
    // in 499000 + 2000 = 501000.
    r.storedTotalMoney = c.stored;
    Figures f = LabelsGuiEndGame::compute(r);
    EXPECT_EQ(f.countTotalMoney, c.counted);
    // The new total is compared only when it is to be stored; in the last case the 0 in the table
    // is a filler. The coin master still holds there, because the stored total is already past
    // 500,000.
    if (c.counted) {
      EXPECT_FLOAT_EQ(f.newTotalMoney, c.after);
    }
    EXPECT_EQ(f.coinMaster, c.master);
  }
}

TEST(EndFigures, AHighScoreIsANewRecordOnlyWhenBeaten) {
  RunFigures r = endless(1000, 1.5f);
  // The run makes 1000 x 1.5 = 1500. Against 1499 that is a record; against 1500 it only equals
  // the old score, so the stored one is shown as it was.
  r.storedHighScore = 1499;
  Figures f = LabelsGuiEndGame::compute(r);
  EXPECT_TRUE(f.newRecord);
  EXPECT_EQ(f.record, "New Record 1,500");
  r.storedHighScore = 1500;
  f = LabelsGuiEndGame::compute(r);
  EXPECT_FALSE(f.newRecord);
  EXPECT_EQ(f.record, "High Score 1,500");
}

TEST(EndFigures, RacesWonAndLost) {
  struct Case {
    eGameMode mode;
    bool won;
    eIALevel level;
    const char* title;
    const char* prize;  // null: the designer's text stays
  } cases[] = {
      {eGameMode::Race, true, eIALevel::Basic, "You Win", "1,000"},
      {eGameMode::Race, true, eIALevel::Hard, "You Win", "5,000"},
      {eGameMode::Race, true, eIALevel::Extreme, "You Win", "10,000"},
      {eGameMode::Race, false, eIALevel::Extreme, "You Lose", "0"},
      {eGameMode::RaceT, true, eIALevel::Basic, "You Win", nullptr},
      {eGameMode::RaceT, false, eIALevel::Basic, "You Lose", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(toString(c.mode)) + (c.won ? " won" : " lost"));
    // The multiplier of 1.3 is there to be ignored: the coins are 16000 x 0.5 = 8000, where
    // applying it would give 10,400. The score shown is the plain 16,000, without the coefficient
    // either.
    RunFigures r = endless(16000, 1.3f, 0.5f);  // a race pays its score: no multiplier
    r.mode = c.mode;
    r.won = c.won;
    r.level = c.level;
    Figures f = LabelsGuiEndGame::compute(r);
    EXPECT_EQ(f.gameOver, c.title);
    EXPECT_EQ(f.checkPoint, "Win Race");
    EXPECT_EQ(f.infoCheckpoints, "");
    // A tournament win is the one case here that leaves the prize text alone, so the flag must be
    // set there and clear for a loss, which overwrites the text with 0.
    EXPECT_EQ(f.keepCheckpointsMoney, c.prize == nullptr);
    if (c.prize) {
      EXPECT_EQ(f.moneyCheckpoints, c.prize);
    }
    EXPECT_EQ(f.doubleReward, 8000);
    EXPECT_EQ(f.score, "16,000");
  }
}

// ---- the screens in a run ----

// The shipped day scene with the game's plugin bridge, store and services, no traffic.
class EndRun : public HudRide {
 public:
  explicit EndRun(eGameMode mode = eGameMode::OneWay, float coins = 0)
      : HudRide({}, true, [mode](Engine& e) {
          // The mode, the report and the service objects are set up in the callback that gets the
          // engine. The constructor body below needs the store, so it can only run after this.
          Configuration::Instance().setGameMode(mode);
          report::enable(e, true);
          Market::createServiceObjects(e);
        }) {
    // Saving straight away puts the starting balance in the inventory file, so a later read of the
    // file compares with a known amount and not with a missing file.
    store().setCoins(coins);
    store().Save();
  }
  static Market::Store& store() { return *Market::Store::Instance(); }
  static device::DesktopVdAdsPlugin& plugin() { return *device::desktopVdAdsPlugin(); }
  double coins() const { return double(Market::Store::Instance()->Coins()); }
  // The coins the inventory file holds now.
  double savedCoins() const {
    // Reads the file afresh on each call, so it shows what a new process would find and not what
    // the store holds in memory. A missing file gives -1, which no expected balance equals. The
    // stock is kept as a string and has to be converted.
    auto text = files::read(files::join(dir, "inventory.json"));
    if (!text) return -1;
    auto j = nlohmann::json::parse(*text);
    return std::stod(j["Currencies"]["coin"]["Stock"].get<std::string>());
  }
  // A run of `points` (distance scored at the scene's rate), ended with the scene's clock.
  void score(float points, float multiplier, float coefficient = 1) {
    Game& g = game();
    // Dividing by the scene's rate makes the score come out at the points asked for: at a rate of
    // 2, 12000 points would be 6000 of distance. Call it after ride(), on a run that has not
    // scored yet, since the distance is added to what is there.
    g.addDistance(points / float(g.ScoreDistance));
    g.CheckpointInitialMultiplicator = multiplier;
    g.CoeficienteMoneyDay = coefficient;
  }
  GameObject* screen(const char* name) { return findNamed(*engine, name); }
  GuiEndGame* endScreen() {
    GameObject* o = screen("GuiEndGame");
    // Null means that the screen is not open, which the tests use both to wait for it and to check
    // that it has gone.
    return o ? o->getComponent<GuiEndGame>() : nullptr;
  }
  // "name" or "name/child/...": the first live object of that name, then down its children.
  std::string text(const std::string& path) {
    size_t slash = path.find('/');
    GameObject* o = screen(path.substr(0, slash).c_str());
    if (o && slash != std::string::npos) {
      // Only the part after the first slash is looked up below the object, so "popup-reward/Coins"
      // finds the label inside that pop-up and not another object called Coins.
      Transform* t = o->transform().find(path.substr(slash + 1));
      o = t ? &t->gameObject() : nullptr;
    }
    TextMesh* t = o ? o->getComponent<TextMesh>() : nullptr;
    // A missing object or label gives a text no screen shows, so the comparison fails with a
    // readable message where a null pointer would crash the test.
    return t ? t->text : "<none>";
  }
  bool shown(const char* name) {
    // An object that does not exist counts as not shown, and so does an active one under an
    // inactive parent.
    GameObject* o = screen(name);
    return o && o->activeInHierarchy();
  }
  // Frames until `done` or `limit` seconds.
  bool until(const std::function<bool()>& done, float limit = 12) {
    // The condition is tested before each frame, so one that already holds costs no time, and once
    // more after the last frame, so a change made by that frame is not missed.
    for (float t = 0; t < limit; t += kHudFrame) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  bool unlocked(const std::string& id) { return device::desktopGamesService()->unlocked(id); }
};

TEST(EndScreen, CreditsShowsStoresAndUnlocksAsItOpens) {
  EndRun run(eGameMode::OneWay, 1000);
  // 490,000 plus the run's 14,400 is 504,400, which passes the 500,000 needed for the coin master
  // in this one run.
  run.engine->prefs().setFloat(Configuration::kTotalMoney, 490000);
  ASSERT_TRUE(run.ride());
  run.score(12000, 1.2f);
  run.game().setGameState(eGameState::end);
  // Stops just short of the 4 s delay; the wait that follows allows 0.5 s more, so the screen must
  // open between 3.9 and about 4.4 s.
  run.seconds(3.9f);
  EXPECT_EQ(run.endScreen(), nullptr) << "the end screen comes 4 s after the end";
  ASSERT_TRUE(run.until([&] { return run.endScreen() != nullptr; }, 0.5f));
  run.frame();

  // The 1000 coins held at the start plus the run's 14,400.
  EXPECT_DOUBLE_EQ(run.coins(), 15400);
  EXPECT_DOUBLE_EQ(run.savedCoins(), 15400) << "credited and saved as the screen opens";
  EXPECT_EQ(run.text("Money"), "14,400");
  EXPECT_EQ(run.text("Score"), "14,400");
  EXPECT_EQ(run.text("MoneyCheckpoints"), "+20%");
  EXPECT_EQ(run.text("Record"), "New Record 14,400");
  EXPECT_NEAR(Configuration::Instance().getHighScore(), 14400, 0.01);
  EXPECT_NEAR(run.engine->prefs().getFloat(Configuration::kTotalMoney), 504400, 0.05);
  for (const char* id : {"IDAchievementBigPotRacing", "IDAchievementCoinHunter", "IDAchievementFirstReward",
                         "IDAchievementCoinMaster"})
    EXPECT_TRUE(run.unlocked(Common::identifier(id))) << id;
  // The top reward needs 15,000 coins from one run, and this one made 14,400.
  EXPECT_FALSE(run.unlocked(Common::IDAchievementMrBigShot()));
  EXPECT_TRUE(run.shown("btn_AdsReward")) << "a video can be shown and the run scored";
  EXPECT_FALSE(run.shown("btn_removeads"));

  // The screen is shown once: a second opening credits nothing more.
  EXPECT_EQ(run.game().SavePlayerGameInfo(), 0);
  EXPECT_DOUBLE_EQ(run.coins(), 15400);
  // The report must agree with the stored preferences: the same high score and lifetime total,
  // with the end screen as the last screen listed.
  nlohmann::json r = report::build(*run.engine);
  ASSERT_TRUE(r.contains("screens"));
  EXPECT_EQ(r["screens"].back()["screen"], "end");
  EXPECT_NEAR(r["high_score"].get<double>(), 14400, 0.01);
  EXPECT_NEAR(r["total_money"].get<double>(), 504400, 0.05);
}

TEST(EndScreen, TheDoubleCoinsVideoPaysTheSameAgainAndItIsSavedAtOnce) {
  EndRun run(eGameMode::OneWay, 0);
  ASSERT_TRUE(run.ride());
  run.score(12000, 1.2f);
  run.game().setGameState(eGameState::end);
  ASSERT_TRUE(run.until([&] { return run.endScreen() != nullptr; }, 5));
  run.frame();
  ASSERT_DOUBLE_EQ(run.savedCoins(), 14400);

  run.tap("btn_AdsReward");
  // The buttons are hidden while the video plays, so restart or garage cannot be chosen before its
  // result is in.
  EXPECT_FALSE(run.shown("Botonera"));
  // The reward asked of the plugin is the run's own coins, so the balance goes from 14,400 to
  // 28,800.
  EXPECT_EQ(run.plugin().adReward(), 14400);
  ASSERT_TRUE(run.until([&] { return run.shown("popup-reward"); }, 8)) << "the video is watched to the end";
  EXPECT_EQ(run.text("popup-reward/Coins"), "14,400");
  EXPECT_DOUBLE_EQ(run.coins(), 28800);
  EXPECT_DOUBLE_EQ(run.savedCoins(), 28800) << "the reward must reach the file when it is given";

  // While the pop-up shows, it is the only button.
  GuiEndGame* screen = run.endScreen();
  // Closing the pop-up must only bring the buttons back and refresh the amount. The coins were
  // paid when the video ended, and the second of waiting below shows that nothing more arrives.
  run.tap("popup-reward");
  EXPECT_FALSE(screen->rewardPopupShown());
  EXPECT_TRUE(run.shown("Botonera"));
  EXPECT_EQ(run.text("Money"), "28,800");
  EXPECT_FALSE(run.shown("btn_AdsReward")) << "one video per run";
  run.seconds(1);
  EXPECT_DOUBLE_EQ(run.coins(), 28800);
}

TEST(EndScreen, AVideoClosedEarlyPaysNothingAndBringsTheButtonsBack) {
  EndRun run(eGameMode::OneWay, 0);
  // Makes the simulated viewer close the video before its end, so the plugin gives no reward.
  run.plugin().settings().headlessWatchToEnd = false;
  ASSERT_TRUE(run.ride());
  run.score(4000, 1);
  run.game().setGameState(eGameState::end);
  ASSERT_TRUE(run.until([&] { return run.endScreen() != nullptr; }, 5));
  run.frame();
  run.tap("btn_AdsReward");
  // The return of the buttons is the sign that the video has closed; the balance is compared only
  // after it, in memory and in the file.
  ASSERT_TRUE(run.until([&] { return run.shown("Botonera"); }, 8));
  EXPECT_FALSE(run.shown("popup-reward"));
  EXPECT_DOUBLE_EQ(run.coins(), 4000);
  EXPECT_DOUBLE_EQ(run.savedCoins(), 4000);
}

TEST(EndScreen, RestartAndGarageFollowOnlyTheInterstitialsClosing) {
  EndRun run(eGameMode::OneWay, 0);
  ASSERT_TRUE(run.ride());
  run.score(3000, 1);
  run.game().setGameState(eGameState::end);
  ASSERT_TRUE(run.until([&] { return run.endScreen() != nullptr; }, 5));
  run.frame();
  // Compared as a difference, so an interstitial shown earlier in the run would not disturb the
  // check.
  int shownBefore = run.plugin().interstitialsShown();
  run.tap("btn_restart");
  EXPECT_FALSE(run.shown("Botonera"));
  EXPECT_EQ(run.plugin().interstitialsShown(), shownBefore + 1);
  run.seconds(1);
  EXPECT_EQ(run.game().getGameState(), eGameState::end) << "nothing happens before the ad closes";
  ASSERT_TRUE(run.until([&] { return run.game().getGameState() == eGameState::begin; }, 3));
  run.frame();
  EXPECT_EQ(run.endScreen(), nullptr);
  EXPECT_EQ(run.game().getScore(), 0) << "a new run";

  // A closing message nobody on this screen asked for moves nothing.
  ASSERT_TRUE(run.ride());
  run.score(3000, 1);
  run.game().setGameState(eGameState::end);
  ASSERT_TRUE(run.until([&] { return run.endScreen() != nullptr; }, 5));
  run.frame();
  // Sends the closing message directly, without a tap on restart or garage before it. The screen
  // must act only on a choice that is waiting for the ad, so the state stays at end and the
  // buttons stay up.
  VdAds::Instance()->onAdLoseClosedResult();
  run.frame();
  EXPECT_EQ(run.game().getGameState(), eGameState::end);
  EXPECT_TRUE(run.shown("Botonera"));
}

TEST(ReviveScreen, ForCoinsPaysAndSavesBeforeTheRideResumes) {
  EndRun run(eGameMode::OneWay, 20000);
  // With no video on offer, the 20,000 coins alone must make the revive possible; without either,
  // the request would turn into the end of the run.
  run.plugin().settings().rewardedAvailable = false;
  ASSERT_TRUE(run.ride());
  run.score(5000, 1);
  float distance = run.game().getDistance();
  run.game().setGameState(eGameState::revive);
  ASSERT_EQ(run.game().getGameState(), eGameState::revive) << "offered from 10,000 coins";
  ASSERT_TRUE(run.until([&] { return run.screen("GuiRevive") != nullptr; }, 4.5f));
  run.frame();
  EXPECT_EQ(run.text("btn_reviveCoins_yes/Cost"), "10,000 coins");
  EXPECT_EQ(run.text("Balance"), "20,000") << "the coins in view where they can be spent";
  EXPECT_EQ(run.text("Bonus"), "+25%");

  // 20,000 less the price of 10,000 leaves 10,000. The file is read before another frame runs, so
  // the payment has to be saved within the tap itself, while score and distance carry over.
  run.tap("btn_reviveCoins_yes");
  EXPECT_EQ(run.game().getGameState(), eGameState::begin);
  EXPECT_DOUBLE_EQ(run.coins(), 10000);
  EXPECT_DOUBLE_EQ(run.savedCoins(), 10000);
  EXPECT_FLOAT_EQ(run.game().getScore(), 5000);
  EXPECT_FLOAT_EQ(run.game().getDistance(), distance);
  run.frame();
  EXPECT_EQ(run.screen("GuiRevive"), nullptr);
  ASSERT_TRUE(run.ride());
  EXPECT_DOUBLE_EQ(run.coins(), 10000) << "paid once";
}

TEST(ReviveScreen, TheBackKeyEndsTheRunAtOnce) {
  EndRun run(eGameMode::TwoWay, 10000);
  run.plugin().settings().rewardedAvailable = false;
  ASSERT_TRUE(run.ride());
  run.game().setGameState(eGameState::revive);
  ASSERT_TRUE(run.until([&] { return run.screen("GuiRevive") != nullptr; }, 4.5f));
  run.frame();
  EXPECT_TRUE(run.screen("btn_reviveCoins_yes")->getComponent<EffectButton>()->getBtnEnable())
      << "10,000 coins pay a price of 10,000";
  // Refusing goes to the end state and, one frame later, to the end screen. The coins stay at
  // 10,000, as looking at the offer costs nothing.
  run.back();
  EXPECT_EQ(run.game().getGameState(), eGameState::end);
  run.frame();
  EXPECT_NE(run.endScreen(), nullptr) << "no 4 s wait after a refusal";
  EXPECT_EQ(run.screen("GuiRevive"), nullptr);
  EXPECT_DOUBLE_EQ(run.coins(), 10000);
}

TEST(ReviveScreen, AVideoWatchedRevivesAndOneClosedEarlyEndsTheRun) {
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "closed early");
    EndRun run(eGameMode::OneWay, 0);
    run.plugin().settings().headlessWatchToEnd = watched;
    ASSERT_TRUE(run.ride());
    run.game().setGameState(eGameState::revive);
    ASSERT_TRUE(run.until([&] { return run.screen("GuiRevive") != nullptr; }, 4.5f));
    run.frame();
    // With no coins the paid button is disabled, so the revive is offered only because a video is
    // available.
    EXPECT_FALSE(run.screen("btn_reviveCoins_yes")->getComponent<EffectButton>()->getBtnEnable());
    run.tap("btn_reviveCoins_yes");  // disabled: nothing
    EXPECT_EQ(run.game().getGameState(), eGameState::revive);
    run.tap("btn_reviveVideo_yes");
    EXPECT_EQ(run.plugin().adReward(), GuiRevive::kVideoReward);
    run.tap("btn_reviveVideo_yes");  // a second tap while it plays asks for nothing more
    // Two taps, one video: a second request could otherwise pay or revive twice.
    EXPECT_EQ(run.plugin().rewardedShown(), 1);
    ASSERT_TRUE(run.until([&] { return run.game().getGameState() != eGameState::revive; }, 8));
    EXPECT_EQ(run.game().getGameState(), watched ? eGameState::begin : eGameState::end);
    run.frame();
    // Only the refused run shows the end screen, and it does so a frame after the state changes,
    // without the usual 4 s.
    EXPECT_EQ(run.endScreen() != nullptr, !watched);
  }
}

TEST(RaceEnd, ARaceWonAndARaceLostBothEndOnTheEndScreen) {
  for (bool playerFirst : {true, false}) {
    SCOPED_TRACE(playerFirst ? "won" : "lost");
    EndRun run(eGameMode::Race, 0);
    ASSERT_TRUE(run.ride());
    run.seconds(0.5f);
    GameObject* first = playerFirst ? run.game().getPlayerCar() : run.engine->findWithTag("IACarRace");
    ASSERT_NE(first, nullptr);
    Vec3 p = first->transform().position();
    // The finish stands at 3000, so 3001 puts the chosen rider just past it. The opponent needs no
    // further call: its position alone ends the race. The player also needs the gate crossing,
    // made by hand below because setting a position does not ride through it.
    first->transform().setPosition({p.x, p.y, 3001});
    if (playerFirst) run.game().addcheckPoint();  // what its leaving the finish gate does
    ASSERT_TRUE(run.until([&] { return run.game().getGameState() == eGameState::end; }, 2))
        << "a race ends when either rider is first";
    ASSERT_TRUE(run.until([&] { return run.endScreen() != nullptr; }, 4.5f));
    run.frame();
    EXPECT_EQ(run.text("GameOver"), playerFirst ? "You Win" : "You Lose");
    EXPECT_EQ(run.text("MoneyCheckpoints"), playerFirst ? "1,000" : "0");
  }
}

// ---- the free-coins pop-up ----

TEST(FreeCoins, EachOpeningPaysOnceAndSavesAtOnce) {
  EndRun run(eGameMode::OneWay, 500);
  // The amount comes from a plugin property, so it must be set before the pop-up first reads it.
  run.plugin().setProperty("freecoins", 250);
  GameObject* popup = run.engine->createObject("GUIFreeCoins");
  GameObject* label = run.engine->createObject("Coins", &popup->transform());
  auto* text = label->addComponent<TextMesh>();
  auto* gift = popup->addComponent<GUIFreeCoins>();
  // The label is tied to the component before the first frame, which is when its text is expected
  // to be filled in.
  gift->_textCoin = text;
  run.frame();
  EXPECT_EQ(text->text, "250");
  EXPECT_EQ(gift->collect(), 250);
  EXPECT_EQ(gift->collect(), 0) << "the OK button and the back key together pay once";
  EXPECT_DOUBLE_EQ(run.coins(), 750);
  EXPECT_DOUBLE_EQ(run.savedCoins(), 750);
  // Switching the object off and on again counts as a new opening and allows one more payment: 500
  // + 250 + 250 = 1000.
  popup->setActive(false);
  popup->setActive(true);
  EXPECT_EQ(gift->collect(), 250) << "a new opening pays again";
  EXPECT_DOUBLE_EQ(run.savedCoins(), 1000);
}


// ---- killed ----

// The coins the next start finds in a folder.
double coinsAtNextStart(const std::string& dir) {
  // Without a store the result is -1, which matches none of the balances the kill test accepts.
  return atNextStart(dir, [](Market::Store* s) { return s ? double(s->Coins()) : -1.0; });
}

// The process killed at every file change from the end of a run to the double-coins video's
// reward: the next start finds the coins before, after the run, or after the video, never a
// run counted twice, and never less than the screen had shown as saved.
TEST(KillTest, ARunsCoinsAndTheVideosAreEachSavedWholeOrNotAtAll) {
  auto runKilled = [](int k) {
    // k is the number of the file change at which the process dies; 0 lets the run go through and
    // counts the changes. An early return leaves fewer marks, which the check for two marks on the
    // whole run would show.
    return runKilledAt(k, [](KillPoint& kp) {
      auto* run = new EndRun(eGameMode::OneWay, 1000);  // never destroyed: its folder is looked at
      if (!run->ride()) return;
      run->score(12000, 1.2f);
      // Armed after the ride and the scoring, so that changes made while setting up are not among
      // the kill points.
      kp.arm(run->dir);
      run->game().setGameState(eGameState::end);
      if (!run->until([&] { return run->endScreen() != nullptr; }, 5)) return;
      run->frame();
      kp.mark();  // the end screen shows the run's 14,400
      run->tap("btn_AdsReward");
      if (!run->until([&] { return run->shown("popup-reward"); }, 8)) return;
      kp.mark();  // the video's 14,400 more
    });
  };
  KillEnd whole = runKilled(0);
  ASSERT_FALSE(whole.killed);
  ASSERT_EQ(whole.marks, 2);
  ASSERT_GT(whole.changes, 1);
  // 1000 at the start, 14,400 for the run and 14,400 for the video.
  EXPECT_EQ(coinsAtNextStart(whole.dir), 29800);
  std::filesystem::remove_all(whole.dir);
  for (int k = 1; k <= whole.changes; ++k) {
    SCOPED_TRACE("killed at file change " + std::to_string(k));
    KillEnd end = runKilled(k);
    EXPECT_TRUE(end.killed);
    ASSERT_FALSE(end.dir.empty());
    double coins = coinsAtNextStart(end.dir);
    EXPECT_TRUE(coins == 1000 || coins == 15400 || coins == 29800) << coins;
    // A mark means the player has already seen the amount, so from then on a kill may not take it
    // back. Before the first mark both the old balance and the new one are accepted.
    if (end.marks >= 1) {
      EXPECT_GE(coins, 15400) << "shown as saved";
    }
    if (end.marks >= 2) {
      EXPECT_EQ(coins, 29800) << "shown as saved";
    }
    // The run is never destroyed, so its folder must be removed by hand, and only after the next
    // start has read it.
    std::filesystem::remove_all(end.dir);
  }
}

}  // namespace
}  // namespace sk::test
