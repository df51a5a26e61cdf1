#include "run/DeterminateWinner.h"

#include <cmath>

#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/Report.h"
#include "run/Game.h"

namespace sk {

namespace {
// The last race decision of an engine, for the run report: 0 none, 1 player, 2 opponent.
struct Decision {
  int winner = 0;
};

[[maybe_unused]] const bool kReportRegistered = report::addContributor("race", [](const Engine& e, nlohmann::json& out) {
  int w = e.local<Decision>().winner;
  // A race decided without the judge (tournament) still names the player when the run says so.
  if (w == 0)
    if (Game* g = Game::instance(e); g && g->getPlayerWinRace()) w = 1;
  out["race_winner"] = w == 1 ? nlohmann::json("player") : w == 2 ? nlohmann::json("opponent") : nlohmann::json();
});
}  // namespace

void DeterminateWinner::describe(Fields<DeterminateWinner>& f) {
  f.field("_checkpointPosition", &DeterminateWinner::_checkpointPosition)
      .message("OnGameInitialized", &DeterminateWinner::OnGameInitialized)
      .message("LlamarEndRace", &DeterminateWinner::LlamarEndRace);
}

int DeterminateWinner::judge(float line, float playerZ, float opponentZ) {
  // std::rint rounds halves to the even neighbour in the default rounding mode.
  if (std::rint(double(line) - double(playerZ)) < 0) return 1;
  if (std::rint(double(line) - double(opponentZ)) < 0) return 2;
  return 0;
}

void DeterminateWinner::copyFromGame() {
  Game* g = _game.get();
  if (!g) return;
  _player = dynamic_cast<CarController*>(g->getPlayerWinner());
  _ia = dynamic_cast<CarController*>(g->getIAWinner());
  _checkpointPosition = g->getCheckPointPosition();
}

void DeterminateWinner::OnGameInitialized(Game* game) {
  _game = game;
  if (!game || game->getGameMode() != eGameMode::Race) {
    // Not a race: idle until the next one.
    watching_ = false;
    return;
  }
  _finalizedRace = false;
  _player.reset();
  _ia.reset();
  _winner.reset();
  watching_ = false;
  decided_ = 0;
  braking_ = false;
  engine().local<Decision>().winner = 0;
  if (waitRoutine_) stopRoutine(waitRoutine_);
  waitRoutine_ = startRoutine(waitForRiders());
}

Routine DeterminateWinner::waitForRiders() {
  for (;;) {
    co_await nextFrame();
    copyFromGame();
    if (_player && _ia) break;
  }
  watching_ = true;
  waitRoutine_ = 0;
}

// Same steps as the waiting routine; kept for scenes that start it by name.
Routine DeterminateWinner::SetBrakeVariable() {
  for (;;) {
    co_await nextFrame();
    copyFromGame();
    if (_player && _ia) break;
  }
}

Routine DeterminateWinner::brakePlayer() {
  while (_finalizedRace) {
    // A missing controller (the rider was thrown) has nothing left to brake.
    if (CarController* p = _player.get()) p->setBrakePlayer(true);
    co_await nextFrame();
  }
}

void DeterminateWinner::update() {
  if (!watching_) return;
  if (decided_ == 0) {
    CarController* p = _player.get();
    CarController* o = _ia.get();
    // A motorcycle whose controller went with a crash can no longer cross the line.
    constexpr float kNotThere = -1e30f;
    float pz = p ? p->transform().position().z : kNotThere;
    float oz = o ? o->transform().position().z : kNotThere;
    decided_ = judge(_checkpointPosition, pz, oz);
    if (decided_ == 0) return;
    _winner = decided_ == 1 ? p : o;
    engine().local<Decision>().winner = decided_;
    return;
  }
  if (!braking_) {
    braking_ = true;
    _finalizedRace = true;
    startRoutine(brakePlayer());
    invoke("LlamarEndRace", 0.5f);
  }
}

SK_REGISTER_COMPONENT(DeterminateWinner)

}  // namespace sk
