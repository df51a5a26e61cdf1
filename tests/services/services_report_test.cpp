// The services' keys of the run report: pending notifications with their due times, the
// leaderboard reports in order, achievements unlocked during the run, the cross-promotion
// state and the click reports sent.
#include <gtest/gtest.h>

#include "BubbleKit.h"
#include "core/Common.h"
#include "platform/Report.h"
#include "services/LeaderBoard.h"
#include "services/NotificationsAdapter.h"

namespace sk::test {
namespace {

// Makes one call or more for each group of report keys, runs a few frames, then builds the JSON
// and compares it with what was done. The report is cleared and enabled before the first service
// call, so its lists hold this test's entries and their exact sizes can be checked.
TEST_F(ServicesTest, TheReportCarriesTheServicesKeys) {
  report::clear(*engine);
  report::enable(*engine, true);
  BubbleScreen screen(*engine);
  auto* board = engine->createObject("LeaderBoard")->addComponent<LeaderBoard>();
  auto* adapter = engine->createObject("NotificationsAdapter")->addComponent<NotificationsAdapter>();
  device::NotificationRecord r;
  r.nameID = "InactivityNotification";
  r.title = "t";
  r.timeToShow = 86'400'000;
  adapter->updateNotification(r);
  board->reportScore(10.5f);
  board->reportDistance(7.5f);
  device::gamesService().reportProgress(GPGSIds::achievement_check_2(), 100, {});
  screen.manager->CrossPromotionSplashMode(false);
  screen.manager->GetNextAd([](std::shared_ptr<CrossPromotionAd>) {});
  screen.frames(5);
  nlohmann::json j = report::build(*engine);
  ASSERT_EQ(j["notifications"].size(), 1u);
  EXPECT_EQ(j["notifications"][0]["name"], "InactivityNotification");
  // The due time is written as a text of 20 characters, not as the millisecond number the service
  // keeps.
  EXPECT_EQ(j["notifications"][0]["due"].get<std::string>().size(), 20u);
  ASSERT_EQ(j["leaderboard_reports"].size(), 2u);
  EXPECT_EQ(j["leaderboard_reports"][0]["score"], 10);
  EXPECT_EQ(j["leaderboard_reports"][1]["board"], GPGSIds::leaderboard_total_distance());
  // 7.5 becomes 8 while 10.5 above becomes 10: ties go to the even number in both cases.
  EXPECT_EQ(j["leaderboard_reports"][1]["score"], 8);
  EXPECT_EQ(j["achievements"], nlohmann::json::array({GPGSIds::achievement_check_2()}));
  EXPECT_EQ(j["crosspromotion"]["ads_ready"], 3);
  EXPECT_EQ(j["crosspromotion"]["splash_mode"], "CrossPromotion");
  // An ad was handed out but none was clicked, so the count stays 0.
  EXPECT_EQ(j["click_reports"], 0);
}

}  // namespace
}  // namespace sk::test
