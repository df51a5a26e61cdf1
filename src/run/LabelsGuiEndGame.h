// The end screen's figures: the run's coins, score and details, "You Win" / "You Lose" or
// "Game Over", the high score (stored when beaten), the lifetime coin total "TotalMoney" and
// the coin achievements. Everything is worked out once, when the screen is made.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "core/Enums.h"

namespace sk {

class Game;
class TextMesh;

class LabelsGuiEndGame : public Component {
  SK_COMPONENT(LabelsGuiEndGame)
 public:
  // Once the lifetime total passes this it is no longer counted, and the coin master unlocks.
  static constexpr float kTotalMoneyCap = 500000;

  Handle<TextMesh> LabelMoney;
  Handle<TextMesh> LabelScore;
  Handle<TextMesh> LabelGameOver;
  Handle<TextMesh> LabelCheckPoint;
  Handle<TextMesh> InfoLabelDistance;
  Handle<TextMesh> InfoLabelHighSpeedTime;
  Handle<TextMesh> InfoLabelOverTakes;
  Handle<TextMesh> InfoLabelOppositeDistance;
  Handle<TextMesh> InfoLabelCheckpoints;
  Handle<TextMesh> MoneyLabelDistance;
  Handle<TextMesh> MoneyLabelHighSpeedTime;
  Handle<TextMesh> MoneyLabelOverTakes;
  Handle<TextMesh> MoneyLabelOppositeDistance;
  Handle<TextMesh> MoneyLabelCheckpoints;
  Handle<TextMesh> txtRecord;
  int _gameMode = 0;  // eGameMode
  float totalscore = 0;
  int doubleReward = 0;

  // What a run leaves for the end screen.
  struct Run {
    eGameMode mode = eGameMode::OneWay;
    bool won = false;  // races: the player crossed first
    eIALevel level = eIALevel::Basic;
    float score = 0, multiplier = 1, coefficient = 1;
    float distance = 0, oppositeDistance = 0, highSpeedTime = 0;
    int overtakes = 0, checkpoints = 0;
    int scoreDistance = 0, scoreOppositeDistance = 0, scoreHighSpeedTime = 0, scoreOverTake = 0;
    float storedHighScore = 0, storedTotalMoney = 0;
  };
  // The texts, in the order of the labels, and what the screen stores and unlocks.
  struct Figures {
    std::string money, score, gameOver, checkPoint;
    std::string infoDistance, infoHighSpeedTime, infoOverTakes, infoOppositeDistance, infoCheckpoints;
    std::string moneyDistance, moneyHighSpeedTime, moneyOverTakes, moneyOppositeDistance, moneyCheckpoints;
    bool keepCheckpointsMoney = false;  // a won tournament race leaves the designer's text
    std::string record;
    float totalscore = 0;
    int doubleReward = 0;
    bool newRecord = false;
    std::vector<std::string> achievements;  // coin achievements to unlock, by their Common names
    bool countTotalMoney = false;           // the lifetime total is still counted
    float newTotalMoney = 0;
    bool coinMaster = false;
  };
  static Figures compute(const Run& run);
  // The run as the Game of the scene left it, with the stored high score and lifetime total.
  static Run runOf(const Game& game, float storedHighScore, float storedTotalMoney);

  static void describe(Fields<LabelsGuiEndGame>& f);
  void start() override;

  int GetTotalCoins() const { return doubleReward; }
  void SetDoubleCoins();
};

}  // namespace sk
