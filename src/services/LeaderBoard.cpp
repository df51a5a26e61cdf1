/*
 * Sends each figure of a run down one path: the public methods choose the board id, and report
 * rounds the value, appends it to the report and passes it to VdAds, or to the device's games
 * service when there is no VdAds.
 */
#include "services/LeaderBoard.h"

#include "core/Common.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/Singleton.h"
#include "platform/device/Device.h"
#include "services/ReportedValue.h"
#include "services/VdAds.h"

namespace sk {

SK_REGISTER_COMPONENT(LeaderBoard)

LeaderBoard* LeaderBoard::Instance() { return singletonInstance<LeaderBoard>(); }

void LeaderBoard::describe(Fields<LeaderBoard>& f) {
  f.message("reportScore", &LeaderBoard::reportScore)
      .message("reportMaxHighSpeedTime", &LeaderBoard::reportMaxHighSpeedTime)
      .message("reportDistance", &LeaderBoard::reportDistance)
      .message("reportOppositeDistance", &LeaderBoard::reportOppositeDistance)
      .message("showLeaderBoard", &LeaderBoard::showLeaderBoard);
}

void LeaderBoard::awake() { keepFirstInstance(this); }

void LeaderBoard::report(float value, const std::string& id) {
  // 2.5 becomes 2 and 3.5 becomes 4. An empty result means the value has no usable whole number,
  // and nothing is recorded or sent.
  auto score = roundHalfEven(double(value));
  if (!score) {
    log::warning("LeaderBoard: " + id + " not reported: the figure is no number");
    return;
  }
  // Recorded before the hand-over, so the entry shows what was submitted, not what the service
  // accepted.
  report::append(engine(), "leaderboard_reports", {{"board", id}, {"score", *score}});
  if (VdAds* ads = VdAds::Instance()) ads->GPGReportScore(*score, id);
  else device::gamesService().reportScore(*score, id, {});
}

void LeaderBoard::reportScore(float pScore) { report(pScore, GPGSIds::leaderboard_best_score()); }
void LeaderBoard::reportMaxHighSpeedTime(float pScore) { report(pScore, GPGSIds::leaderboard_max_high_speed_time()); }
void LeaderBoard::reportDistance(float pScore) { report(pScore, GPGSIds::leaderboard_total_distance()); }
void LeaderBoard::reportOppositeDistance(float pScore) {
  report(pScore, GPGSIds::leaderboard_total_opposite_distance());
}
void LeaderBoard::showLeaderBoard() {
  // Unlike report, this has no fallback: without VdAds the call does nothing.
  if (VdAds* ads = VdAds::Instance()) ads->GPGShowLeaderboards();
}

}  // namespace sk
