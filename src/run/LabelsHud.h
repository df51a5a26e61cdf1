// The in-run labels and bars: speed, score, distances, time, health, nitro, overtakes, time at
// high speed, opposite-lane distance and, in a race, the gap to the opponent. Numbers show with
// thousands separators and no decimals or one.
#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Template.h"

namespace sk {

class DistanceBar;
class Game;
class LevelBarHealth;
class LevelBarNitro;
class ShowBar;
class TextMesh;

class LabelsHud : public Component {
  SK_COMPONENT(LabelsHud)
 public:
  static constexpr float kCheckpointBarLength = 2000;
  static constexpr float kTimerRed = 10, kTimerYellow = 20;  // seconds left
  // The clock's palette roles (content/settings/palette.json).
  static constexpr const char* kClockNormal = "clock.normal";
  static constexpr const char* kClockWarning = "clock.warning";
  static constexpr const char* kClockDanger = "clock.danger";

  Handle<LevelBarNitro> LabelNitro;
  Handle<TextMesh> LabelSpeed;
  Handle<TextMesh> LabelScore;
  Handle<TextMesh> LabelOverTakes;
  Handle<TextMesh> LabelDistance;
  Handle<TextMesh> LabelOppositeDistance;
  Handle<TextMesh> LabelHighSpeedTime;
  Handle<LevelBarHealth> levelHealth;
  Handle<TextMesh> LabelTimer;
  Handle<TextMesh> TituloLabelTimer;
  Handle<TextMesh> UnidadLabelTimer;
  Handle<TextMesh> valorCheckpoint;
  Handle<TextMesh> LabelDistancia;
  Handle<DistanceBar> distanceBar;
  Handle<ShowBar> HighSpeedTimeBar;
  Handle<ShowBar> OppositeDistanceBar;
  Handle<ShowBar> OverTakesBar;
  Handle<GameObject> checkPointNotice;
  Handle<GameObject> HighScoreNotice;
  TemplateRef timeupNoticePRFB;
  Handle<GameObject> timeupNoticePivot;
  Handle<GameObject> CheckPointValBar;

  Handle<Game> _game;
  int _gameMode = 0;  // eGameMode
  float _highSpeedTime = 0;
  float _oppositeDistance = 0;
  int _overTakes = 0;
  Handle<GameObject> instanceTimeUp;

  static void describe(Fields<LabelsHud>& f);
  void start() override;
  void lateUpdate() override;

  void enableCheckPointNotice();
  void showTimeup();
  void showBarOppositeDistance();
  void showBarHighSpeedTime();
  void showBarOvertakes();

  // The race gap label: hidden, or its text and local position, for a gap g (opponent ahead
  // when positive) and the opponent's label x.
  struct Gap {
    bool shown = false;
    std::string text;
    Vec3 position;
  };
  static Gap raceGap(float g, float opponentX);

 private:
  bool race() const;
  void setText(const Handle<TextMesh>& label, const std::string& text);
  void timerColour(float secondsLeft);
  const char* _clockRole = kClockNormal;
};

}  // namespace sk
