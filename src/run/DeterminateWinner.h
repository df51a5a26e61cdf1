// The race judge on the "Game" object (mode Race only): waits until both motorcycles of the
// race exist, then watches who gets more than half a unit past the finish line first (the
// player is tested first, so the player wins a tie) and from then on keeps the player's
// motorcycle braking. When the opponent is first, the run ends without waiting for the
// braked player to reach the line.
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class CarController;
class Game;

class DeterminateWinner : public Component {
  SK_COMPONENT(DeterminateWinner)
 public:
  Handle<CarController> _player;
  Handle<CarController> _ia;
  Handle<CarController> _winner;
  float _checkpointPosition = 3000;
  bool _finalizedRace = false;
  Handle<Game> _game;

  static void describe(Fields<DeterminateWinner>& f);
  void update() override;

  void OnGameInitialized(Game* game);
  // Half a second after the winner is known: a race the opponent won ends here (the player's
  // own crossing ends a won race).
  void LlamarEndRace();

  // Who crossed first: 1 the player, 2 the opponent, 0 nobody yet. Distances are line z minus
  // rider z; a rider has crossed once that rounds (halves to even) below zero.
  static int judge(float linePosition, float playerZ, float opponentZ);
  bool watching() const { return watching_; }
  bool playerWon() const { return decided_ == 1; }
  bool opponentWon() const { return decided_ == 2; }

 private:
  Routine waitForRiders();
  Routine SetBrakeVariable();
  Routine brakePlayer();
  void copyFromGame();
  bool watching_ = false;  // both controllers known in this race
  int decided_ = 0;
  bool braking_ = false;
  int waitRoutine_ = 0;
};

}  // namespace sk
