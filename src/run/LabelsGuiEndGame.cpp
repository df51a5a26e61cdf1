/*
 * Turns a finished run into the end screen's texts, stored totals and achievements. The work goes
 * in three steps: runOf copies what is needed out of the game, compute derives every figure from
 * that copy without touching the scene or storage, and start writes the labels, then the stored
 * values. Because compute gets the old high score and total as input, they must be read before
 * anything is saved.
 */
#include "run/LabelsGuiEndGame.h"

#include <cmath>

#include "core/Common.h"
#include "core/Configuration.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/render/TextMesh.h"
#include "run/Game.h"
#include "services/VdAds.h"
#include "ui/NumberFormat.h"

namespace sk {

SK_REGISTER_COMPONENT(LabelsGuiEndGame)

namespace {

bool isRace(eGameMode m) { return m == eGameMode::Race || m == eGameMode::RaceT; }

// What a won race at each opponent level is shown to be worth.
std::string raceLevelMoney(eIALevel l) {
  // The level's number is the index, so the order of the prices must follow the enum; a level
  // outside the table gives "0".
  static constexpr int kMoney[] = {1000, 2000, 5000, 10000};
  int i = int(l);
  return i >= 0 && i < int(std::size(kMoney)) ? formatNumber(kMoney[i], 0) : "0";
}

// The coin achievements a run's coins earn, from the biggest pot down.
std::vector<std::string> coinAchievements(float coins) {
  // The tests are independent, so one run can earn several: 12,000 coins pass the 10,000, 5,000
  // and 2,000 marks and add three names.
  std::vector<std::string> ids;
  if (coins >= 15000) ids.push_back("IDAchievementMrBigShot");
  if (coins >= 10000) ids.push_back("IDAchievementBigPotRacing");
  if (coins >= 5000) ids.push_back("IDAchievementCoinHunter");
  if (coins >= 2000) ids.push_back("IDAchievementFirstReward");
  return ids;
}

// What the end screens keep across launches, as the program ends.
[[maybe_unused]] const bool kReportRegistered = report::addContributor("end_screen", [](const Engine& e, nlohmann::json& out) {
  // Read straight from the stored preferences, so no end screen has to exist when the report is
  // made.
  out["high_score"] = e.prefs().getFloat(Configuration::kHighScore, 0);
  out["total_money"] = e.prefs().getFloat(Configuration::kTotalMoney, 0);
});

void setText(const Handle<TextMesh>& label, const std::string& text) {
  if (TextMesh* t = label.get()) t->setText(text);
}

}  // namespace

void LabelsGuiEndGame::describe(Fields<LabelsGuiEndGame>& f) {
  f.field("LabelMoney", &LabelsGuiEndGame::LabelMoney)
      .field("LabelScore", &LabelsGuiEndGame::LabelScore)
      .field("LabelGameOver", &LabelsGuiEndGame::LabelGameOver)
      .field("LabelCheckPoint", &LabelsGuiEndGame::LabelCheckPoint)
      .field("InfoLabelDistance", &LabelsGuiEndGame::InfoLabelDistance)
      .field("InfoLabelHighSpeedTime", &LabelsGuiEndGame::InfoLabelHighSpeedTime)
      .field("InfoLabelOverTakes", &LabelsGuiEndGame::InfoLabelOverTakes)
      .field("InfoLabelOppositeDistance", &LabelsGuiEndGame::InfoLabelOppositeDistance)
      .field("InfoLabelCheckpoints", &LabelsGuiEndGame::InfoLabelCheckpoints)
      .field("MoneyLabelDistance", &LabelsGuiEndGame::MoneyLabelDistance)
      .field("MoneyLabelHighSpeedTime", &LabelsGuiEndGame::MoneyLabelHighSpeedTime)
      .field("MoneyLabelOverTakes", &LabelsGuiEndGame::MoneyLabelOverTakes)
      .field("MoneyLabelOppositeDistance", &LabelsGuiEndGame::MoneyLabelOppositeDistance)
      .field("MoneyLabelCheckpoints", &LabelsGuiEndGame::MoneyLabelCheckpoints)
      .field("txtRecord", &LabelsGuiEndGame::txtRecord)
      .message("GetTotalCoins", &LabelsGuiEndGame::GetTotalCoins)
      .message("SetDoubleCoins", &LabelsGuiEndGame::SetDoubleCoins);
}

// Depends only on its argument, so the same run always gives the same figures. Races and the other
// modes differ in the checkpoint texts and in whether the multiplier counts.
LabelsGuiEndGame::Figures LabelsGuiEndGame::compute(const Run& r) {
  Figures f;
  if (isRace(r.mode)) {
    f.infoCheckpoints = "";
    f.checkPoint = "Win Race";
    if (r.won) {
      f.gameOver = "You Win";
      if (r.mode == eGameMode::Race) f.moneyCheckpoints = raceLevelMoney(r.level);
      else f.keepCheckpointsMoney = true;
    } else {
      f.gameOver = "You Lose";
      f.moneyCheckpoints = "0";
    }
    // A race's score is taken as it is; the multiplier applies only in the other modes.
    f.totalscore = r.score;
  } else {
    f.checkPoint = "CheckPoints";
    f.gameOver = "Game Over";
    // A multiplier of 1.5 shows as "+50%", and a score of 2000 then becomes 3000.
    f.moneyCheckpoints = "+" + formatNumber(r.multiplier * 100 - 100, 0) + "%";
    f.infoCheckpoints = formatNumber(r.checkpoints, 0);
    f.totalscore = r.score * r.multiplier;
  }
  const float coins = f.totalscore * r.coefficient;
  // Limited before the cast, because converting a float beyond the range of int is undefined.
  // Fractions are dropped and negatives become 0: 1234.9 coins give 1234.
  f.doubleReward = int(std::fmax(0.0, std::floor(std::fmin(double(coins), 2e9))));
  f.score = formatNumber(f.totalscore, 0);
  f.money = formatNumber(f.doubleReward, 0);

  // Only a strictly higher score is a record; equalling the old one still shows "High Score".
  if (f.totalscore > r.storedHighScore) {
    f.newRecord = true;
    f.record = "New Record " + formatNumber(f.totalscore, 0);
  } else {
    f.record = "High Score " + formatNumber(r.storedHighScore, 0);
  }

  f.achievements = coinAchievements(coins);
  // Adds the unrounded coins. From 499,000 a run of 2,000 stores 501,000 and unlocks the coin
  // master; the next run finds the total over the cap and skips this block, so the unlock is not
  // repeated.
  if (r.storedTotalMoney <= kTotalMoneyCap) {
    f.countTotalMoney = true;
    f.newTotalMoney = r.storedTotalMoney + coins;
    f.coinMaster = f.newTotalMoney > kTotalMoneyCap;
  }

  // Distances are divided by 1000 for display, so 2500 reads as 2.5 Km.
  f.infoDistance = formatNumber(r.distance / 1000, 1) + " Km";
  f.infoOppositeDistance = formatNumber(r.oppositeDistance / 1000, 1) + " Km";
  f.infoHighSpeedTime = formatNumber(r.highSpeedTime, 1) + "s";
  f.infoOverTakes = formatNumber(r.overtakes, 0);
  // Each row is its own quantity times its score rate times the coin coefficient. The multiplier
  // is left out and every row is formatted separately, so the rows need not add up to the total.
  f.moneyDistance = formatNumber(r.coefficient * r.distance * float(r.scoreDistance), 0);
  f.moneyOppositeDistance = formatNumber(r.coefficient * r.oppositeDistance * float(r.scoreOppositeDistance), 0);
  f.moneyHighSpeedTime = formatNumber(r.coefficient * r.highSpeedTime * float(r.scoreHighSpeedTime), 0);
  f.moneyOverTakes = formatNumber(r.coefficient * float(r.overtakes) * float(r.scoreOverTake), 0);
  return f;
}

// Everything comes from the game except the opponent level, which is the one set in the
// configuration, and the two stored values, which the caller reads.
LabelsGuiEndGame::Run LabelsGuiEndGame::runOf(const Game& g, float storedHighScore, float storedTotalMoney) {
  Run r;
  r.mode = g.getGameMode();
  r.won = g.getPlayerWinRace();
  r.level = Configuration::Instance().getRaceModeDifficult();
  r.score = g.getScore();
  r.multiplier = g.getMultiplier();
  r.coefficient = g.getCoeficienteMoney();
  r.distance = g.getDistance();
  r.oppositeDistance = g.getOppositeDistance();
  r.highSpeedTime = g.getTotalHighSpeedTime();
  r.overtakes = g.getOverTakes();
  r.checkpoints = g.getCheckPointCount();
  r.scoreDistance = g.ScoreDistance;
  r.scoreOppositeDistance = g.ScoreOppositeDistance;
  r.scoreHighSpeedTime = g.ScoreHighSpeedTime;
  r.scoreOverTake = g.ScoreOverTake;
  r.storedHighScore = storedHighScore;
  r.storedTotalMoney = storedTotalMoney;
  return r;
}

// With no game in the scene the labels keep their designed texts and nothing is stored.
void LabelsGuiEndGame::start() {
  Game* game = Game::instance(engine());
  if (!game) {
    log::warning("end screen: no run to show");
    return;
  }
  Configuration& cfg = Configuration::Instance();
  Prefs& prefs = engine().prefs();
  Figures f = compute(runOf(*game, cfg.getHighScore(), prefs.getFloat(Configuration::kTotalMoney, 0)));
  _gameMode = int(game->getGameMode());
  totalscore = f.totalscore;
  doubleReward = f.doubleReward;

  setText(LabelMoney, f.money);
  setText(LabelScore, f.score);
  setText(LabelGameOver, f.gameOver);
  setText(LabelCheckPoint, f.checkPoint);
  setText(InfoLabelDistance, f.infoDistance);
  setText(InfoLabelHighSpeedTime, f.infoHighSpeedTime);
  setText(InfoLabelOverTakes, f.infoOverTakes);
  setText(InfoLabelOppositeDistance, f.infoOppositeDistance);
  setText(InfoLabelCheckpoints, f.infoCheckpoints);
  setText(MoneyLabelDistance, f.moneyDistance);
  setText(MoneyLabelHighSpeedTime, f.moneyHighSpeedTime);
  setText(MoneyLabelOverTakes, f.moneyOverTakes);
  setText(MoneyLabelOppositeDistance, f.moneyOppositeDistance);
  if (!f.keepCheckpointsMoney) setText(MoneyLabelCheckpoints, f.moneyCheckpoints);
  setText(txtRecord, f.record);

  // Saved only after compute has compared against the old value.
  if (f.newRecord) cfg.setHighScore(f.totalscore);
  VdAds* ads = VdAds::Instance();
  // Without the ads service the unlocks are skipped, but the high score and the total are still
  // saved.
  for (const std::string& name : f.achievements)
    if (ads) ads->GPUnlockAchievement(Common::identifier(name));
  if (f.countTotalMoney) {
    prefs.setFloat(Configuration::kTotalMoney, f.newTotalMoney);
    if (f.coinMaster && ads) ads->GPUnlockAchievement(Common::IDAchievementCoinMaster());
  }
}

// Changes the label only. doubleReward stays as it was, so GetTotalCoins still returns the single
// amount and a repeated call shows the same text. Multiplying by 2.0 works in double, where twice
// the 2e9 limit still fits.
void LabelsGuiEndGame::SetDoubleCoins() { setText(LabelMoney, formatNumber(2.0 * doubleReward, 0)); }

}  // namespace sk
