/*
 * Copies the run's state into the labels and bars once a frame, in lateUpdate. start finds the
 * game, fixes the mode and hides what that mode does not use; without a game lateUpdate does
 * nothing. Most values are simply rewritten, while opposite distance, high-speed time and
 * overtakes are compared with the last value shown, so that their bars pop up only on a change.
 * Notices are switched on here or by message from elsewhere.
 */
#include "run/LabelsHud.h"

#include "core/Names.h"
#include "core/Palette.h"
#include "ui/NumberFormat.h"
#include "platform/Engine.h"
#include "platform/render/TextMesh.h"
#include "core/Configuration.h"
#include "run/DistanceBar.h"
#include "core/Enums.h"
#include "run/Game.h"
#include "run/IndicatorSpeed.h"
#include "run/LevelBarHealth.h"
#include "run/LevelBarNitro.h"
#include "run/ShowBar.h"

namespace sk {

void LabelsHud::describe(Fields<LabelsHud>& f) {
  f.field("LabelNitro", &LabelsHud::LabelNitro)
      .field("LabelSpeed", &LabelsHud::LabelSpeed)
      .field("LabelScore", &LabelsHud::LabelScore)
      .field("LabelOverTakes", &LabelsHud::LabelOverTakes)
      .field("LabelDistance", &LabelsHud::LabelDistance)
      .field("LabelOppositeDistance", &LabelsHud::LabelOppositeDistance)
      .field("LabelHighSpeedTime", &LabelsHud::LabelHighSpeedTime)
      .field("levelHealth", &LabelsHud::levelHealth)
      .field("LabelTimer", &LabelsHud::LabelTimer)
      .field("TituloLabelTimer", &LabelsHud::TituloLabelTimer)
      .field("UnidadLabelTimer", &LabelsHud::UnidadLabelTimer)
      .field("valorCheckpoint", &LabelsHud::valorCheckpoint)
      .field("LabelDistancia", &LabelsHud::LabelDistancia)
      .field("distanceBar", &LabelsHud::distanceBar)
      .field("HighSpeedTimeBar", &LabelsHud::HighSpeedTimeBar)
      .field("OppositeDistanceBar", &LabelsHud::OppositeDistanceBar)
      .field("OverTakesBar", &LabelsHud::OverTakesBar)
      .field("checkPointNotice", &LabelsHud::checkPointNotice)
      .field("HighScoreNotice", &LabelsHud::HighScoreNotice)
      .field("timeupNoticePRFB", &LabelsHud::timeupNoticePRFB)
      .field("timeupNoticePivot", &LabelsHud::timeupNoticePivot)
      .field("CheckPointValBar", &LabelsHud::CheckPointValBar)
      .message("enableCheckPointNotice", &LabelsHud::enableCheckPointNotice)
      .message("showTimeup", &LabelsHud::showTimeup)
      .message("showBarOppositeDistance", &LabelsHud::showBarOppositeDistance)
      .message("showBarHighSpeedTime", &LabelsHud::showBarHighSpeedTime)
      .message("showBarOvertakes", &LabelsHud::showBarOvertakes);
}

// Reads the mode stored by start, so start must have set it first.
bool LabelsHud::race() const {
  return _gameMode == int(eGameMode::Race) || _gameMode == int(eGameMode::RaceT);
}

void LabelsHud::setText(const Handle<TextMesh>& label, const std::string& text) {
  if (TextMesh* t = label.get()) t->text = text;
}

// A gap of 250 shows as "+200" and one of 150 as its own figure, both at a fixed spot. From -8 up
// to just under 100 the label is hidden. Below -8, say -20, the negative figure is placed at the
// opponent's x, so it follows the opponent sideways.
LabelsHud::Gap LabelsHud::raceGap(float g, float opponentX) {
  if (g >= 200) return {true, "+200", {0, -0.4f, 0}};
  if (g >= 100) return {true, formatNumber(g, 1), {0, -0.4f, 0}};
  if (g >= -8) return {};
  return {true, formatNumber(g, 1), {opponentX, -9, 0}};
}

void LabelsHud::start() {
  if (GameObject* g = engine().find(names::kGame)) _game = g->getComponent<Game>();
  Game* game = _game.get();
  _gameMode = game ? int(game->getGameMode()) : int(eGameMode::OneWay);
  if (ShowBar* b = HighSpeedTimeBar.get()) b->init(true);
  if (ShowBar* b = OppositeDistanceBar.get()) b->init(false);
  if (ShowBar* b = OverTakesBar.get()) b->init(true);
  // Races hide the clock by switching off its parent group, which takes everything else under that
  // parent with it.
  if (race())
    if (TextMesh* t = LabelTimer.get())
      if (Transform* group = t->transform().parent()) group->gameObject().setActive(false);
  if (_gameMode != int(eGameMode::TwoWay))
    if (ShowBar* b = OppositeDistanceBar.get()) b->gameObject().setActive(false);
  // A bar found in the scene replaces the one set in the field; if none is found the field's bar
  // stays.
  if (GameObject* d = engine().find(names::kDistanceToCheckBar)) distanceBar = d->getComponent<DistanceBar>();
  if (DistanceBar* d = distanceBar.get()) d->setMaxDistance(kCheckpointBarLength);
  // Starting from zero means the first value other than zero counts as a change and shows its bar.
  _highSpeedTime = _oppositeDistance = 0;
  _overTakes = 0;
  if (GameObject* v = CheckPointValBar.get()) v->setActive(game && game->CheckpointInitialMultiplicator > 1);
}

void LabelsHud::enableCheckPointNotice() {
  if (GameObject* n = checkPointNotice.get()) n->setActive(true);
}

// Without a prefab name or a pivot nothing appears. The notice is made as a child of the pivot,
// and clearing its local position and rotation sets it exactly on the pivot. Each call makes
// another one, and instanceTimeUp keeps the latest.
void LabelsHud::showTimeup() {
  GameObject* pivot = timeupNoticePivot.get();
  if (timeupNoticePRFB.empty() || !pivot) return;
  GameObject* notice = engine().instantiate(timeupNoticePRFB, &pivot->transform());
  if (!notice) return;
  notice->transform().setLocalPosition({});
  notice->transform().setLocalRotation({});
  instanceTimeUp = notice;
}

void LabelsHud::showBarOppositeDistance() {
  if (ShowBar* b = OppositeDistanceBar.get()) b->show();
}
void LabelsHud::showBarHighSpeedTime() {
  if (ShowBar* b = HighSpeedTimeBar.get()) b->show();
}
void LabelsHud::showBarOvertakes() {
  if (ShowBar* b = OverTakesBar.get()) b->show();
}

// Danger is tested first, so it wins when the time is under both lines.
void LabelsHud::timerColour(float secondsLeft) {
  // Above the warning line the clock stays as it was, so a lifted clock keeps its warning colour.
  if (secondsLeft <= kTimerRed) _clockRole = kClockDanger;
  else if (secondsLeft <= kTimerYellow) _clockRole = kClockWarning;
  // Set every frame from the palette, so switching palettes recolours a warning at once.
  Color c = paletteColour(engine(), _clockRole);
  // Only red, green and blue are replaced; each label keeps its own alpha, so a fade on it is not
  // disturbed.
  for (auto* h : {&LabelTimer, &TituloLabelTimer, &UnidadLabelTimer})
    if (TextMesh* t = h->get()) t->color = {c.r, c.g, c.b, t->color.a};
}

void LabelsHud::lateUpdate() {
  Game* game = _game.get();
  if (!game) return;
  if (GameObject* v = CheckPointValBar.get()) v->setActive(game->CheckpointInitialMultiplicator > 1);
  float score = game->getScore();
  setText(LabelScore, formatNumber(score, 0));
  // The flag lives in the game and is cleared on the first frame the old record is passed, so the
  // notice is raised once. A stored best of 0 raises none, which spares a first run the notice.
  if (game->showHiScore) {
    float best = Configuration::Instance().getHighScore();
    if (best > 0 && score > best) {
      game->showHiScore = false;
      if (GameObject* n = HighScoreNotice.get()) n->setActive(true);
    }
  }

  if (race()) {
    setText(LabelDistance, formatNumber(game->getRaceDistance() / 1000, 1));
    // The gap is worked out again each frame, and text and position are written only while the
    // label is shown.
    if (TextMesh* label = LabelDistancia.get()) {
      Gap gap = raceGap(game->getIACarDistance(), game->getIACarPositionX());
      label->gameObject().setActive(gap.shown);
      if (gap.shown) {
        label->text = gap.text;
        label->transform().setLocalPosition(gap.position);
      }
    }
  } else {
    float ridden = game->getDistance();
    setText(LabelDistance, formatNumber(ridden / 1000, 1));
    // With the checkpoint at 3000 and 1800 ridden, 1200 is left and the label reads 1.2. Once the
    // checkpoint is passed the remainder is negative, and label and bar keep their last values
    // until a checkpoint lies ahead again.
    float r = game->getCheckPointDistance() - ridden;
    if (r >= 0) {
      setText(LabelDistancia, formatNumber(r / 1000, 1));
      if (DistanceBar* d = distanceBar.get()) d->setDistanceNow(r);
    }
    // An initial multiplier of 1.25 reads as "+25%".
    setText(valorCheckpoint, "+" + formatNumber(game->CheckpointInitialMultiplicator * 100 - 100, 0) + "%");
  }

  // An exact comparison is enough, as any difference at all should update the label and show the
  // bar. The new value is stored first, so an unchanged figure does not show the bar again next
  // frame.
  if (float v = game->getOppositeDistance(); v != _oppositeDistance) {
    _oppositeDistance = v;
    setText(LabelOppositeDistance, formatNumber(v / 1000, 1));
    showBarOppositeDistance();
  }
  if (float v = game->getLastHighSpeedTime(); v != _highSpeedTime) {
    _highSpeedTime = v;
    setText(LabelHighSpeedTime, formatNumber(v, 1));
    showBarHighSpeedTime();
  }
  if (int v = game->getOverTakes(); v != _overTakes) {
    _overTakes = v;
    setText(LabelOverTakes, formatNumber(v, 0));
    showBarOvertakes();
  }

  // After a crash this still follows the wreck's speed; with no motorcycle the last number stays.
  if (auto kph = playerKph(game)) setText(LabelSpeed, formatNumber(*kph, 0));
  // Health and nitro are divided by 100 for their bars, so 75 becomes 0.75.
  if (LevelBarHealth* h = levelHealth.get()) h->setHealth(game->getHealth() / 100);
  if (LevelBarNitro* n = LabelNitro.get()) n->setHealth(game->getNitro() / 100);

  // The clock is updated in every mode, including races, where start has hidden its group.
  float left = game->getTimer();
  timerColour(left);
  setText(LabelTimer, formatNumber(left, 1));
}

SK_REGISTER_COMPONENT(LabelsHud)

}  // namespace sk
