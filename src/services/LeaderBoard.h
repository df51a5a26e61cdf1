// Reports a run's results to the platform's games service and opens its leaderboards. On the
// object "LeaderBoard", which survives scene loads; the run manager reports only when it
// exists. Each figure is rounded to the nearest whole number (halves to even); a figure that
// is no number (NaN, infinite, beyond a 64-bit score) is not reported.
#pragma once
#include "platform/Fields.h"

namespace sk {

class LeaderBoard : public Component {
  SK_COMPONENT(LeaderBoard)
 public:
  static constexpr const char* kObjectName = "LeaderBoard";
  static LeaderBoard* Instance();

  static void describe(Fields<LeaderBoard>& f);
  void awake() override;

  void reportScore(float pScore);
  void reportMaxHighSpeedTime(float pScore);
  void reportDistance(float pScore);
  void reportOppositeDistance(float pScore);
  void showLeaderBoard();

 private:
  void report(float value, const std::string& leaderboardId);
};

}  // namespace sk
