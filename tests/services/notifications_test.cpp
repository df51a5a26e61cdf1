// Local notifications and the games service on the desktop: the reminder's schedule survives
// a restart and a replace leaves one reminder, a launch from a notification is read, a second
// adapter goes, due notifications are shown (logged where no desktop service runs); scores are
// rounded halves to even and no-numbers never reported; the local games service keeps scores
// and achievements across launches and shows its views over the game.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ServicesKit.h"
#include "core/Common.h"
#include "platform/device/Overlay.h"
#include "services/LeaderBoard.h"
#include "services/NotificationsAdapter.h"
#include "services/ReportedValue.h"
#include "services/VdAds.h"

namespace sk::test {
namespace {

// Drives the desktop notification and games services, partly through their components and partly
// by direct calls, and checks what they keep, show or refuse. Each fixture installs its service
// before the test creates the components that use it, and hands the service back so the test can
// read its lists. Notification time comes from a counter the test moves by hand, so a day passes
// without waiting. A restart is played by resetting the services and building a new engine on the
// same data folder, so what is still there must have come from disk.
device::NotificationRecord reminder(int64_t inMs, const std::string& title = "Come back") {
  device::NotificationRecord r;
  r.nameID = "InactivityNotification";
  r.title = title;
  r.message = "The road misses you";
  r.timeToShow = inMs;
  r.iconName = "ic_stat_notify_msg";
  r.color = 0xff8800;
  return r;
}

// The service reads its time through a lambda that captures the fixture, so moving `now` moves the
// clock of a service already installed, and that clock must not be called once the fixture is
// gone.
struct Notifications : ServicesTest {
  int64_t now = 1'700'000'000'000;
  std::shared_ptr<device::DesktopNotificationService> service() {
    auto s = std::make_shared<device::DesktopNotificationService>();
    s->setClock([this] { return now; });
    // With no notifier set, showing a notification still adds it to shown() and writes the log
    // line that the test of due ones looks for.
    s->setNotifier(nullptr);
    device::setNotificationService(s);
    return s;
  }
};

TEST_F(Notifications, TheScheduleSurvivesARestartAndAReplaceLeavesOneReminder) {
  {
    // The block drops the test's own handle to the first service before the reset, so it does not
    // keep the old one alive into the second launch.
    auto s = service();
    auto* adapter = engine->createObject("NotificationsAdapter")->addComponent<NotificationsAdapter>();
    adapter->removeNotification("InactivityNotification");
    adapter->updateNotification(reminder(86'400'000));
  }
  // The next launch: a new engine and service on the same data folder.
  device::resetServices();
  engine = std::make_unique<Engine>(SK_CONTENT_DIR);
  // The new engine gets the old folder before the second service is made, so the pending list can
  // come from what the first launch wrote.
  engine->setDataDir(dataDir);
  now += 3'600'000;
  auto s = service();
  auto pending = s->pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].name, "InactivityNotification");
  // Due times are absolute. The delay was counted from the first launch: 1'700'000'000'000 +
  // 86'400'000 = 1'700'086'400'000, and the hour added to `now` since then must not shift it.
  EXPECT_EQ(pending[0].dueMs, now - 3'600'000 + 86'400'000);
  auto* adapter = engine->createObject("NotificationsAdapter")->addComponent<NotificationsAdapter>();
  adapter->removeNotification("InactivityNotification");
  adapter->updateNotification(reminder(86'400'000, "Again"));
  adapter->addNotification(reminder(5, "Ignored"));  // adding a pending name keeps the pending one
  pending = s->pending();
  ASSERT_EQ(pending.size(), 1u);
  // Remove and update count the delay from the second launch: 1'700'003'600'000 + 86'400'000 =
  // 1'700'090'000'000. Had the record with a delay of 5 ms won, the due time would lie just after
  // `now`.
  EXPECT_EQ(pending[0].dueMs, now + 86'400'000);
  EXPECT_EQ(s->getScheduledNotifications(), "InactivityNotification " + std::to_string(now + 86'400'000) + "\n");
}

// Relative to the start, "Come back" is due at 1000 ms and "Twice" at 500 ms, with one repeat 2000
// ms later. Nothing shows at 0. At 1000 both show, the earlier due time first although it was
// scheduled second. At 3000 the repeat makes the third showing and uses up the record.
TEST_F(Notifications, DueOnesAreShownOnceOrRepeatAndAreLoggedWithoutADesktopService) {
  auto s = service();
  auto r = reminder(1000);
  s->updateNotification(r);
  auto twice = reminder(500, "Twice");
  twice.nameID = "Daily";
  twice.repeats = 1;
  twice.repeatTime = 2000;
  s->updateNotification(twice);
  LogCapture log;
  s->showDue();
  EXPECT_TRUE(s->shown().empty());
  now += 1000;
  s->showDue();
  EXPECT_EQ(s->shown(), (std::vector<std::string>{"Twice: The road misses you", "Come back: The road misses you"}));
  EXPECT_TRUE(log.contains("no desktop notification service"));
  ASSERT_EQ(s->pending().size(), 1u);
  EXPECT_EQ(s->pending()[0].name, "Daily");
  now += 2000;
  s->showDue();
  EXPECT_EQ(s->shown().size(), 3u);
  EXPECT_TRUE(s->pending().empty());
  // Switched off, nothing shows; what is due waits.
  s->updateNotification(reminder(0));
  // A delay of 0 makes the new record due at once, so the switch is the one thing that can hold it
  // back.
  s->setNotificationsServicesActive(false);
  s->showDue();
  EXPECT_EQ(s->shown().size(), 3u);
  EXPECT_EQ(s->pending().size(), 1u);
}

TEST_F(Notifications, ALaunchFromTheReminderIsReadAndASecondAdapterGoes) {
  service();
  // The extra has to be in place before the adapter is added, because openedNotificationId is read
  // right after addComponent, with no frame in between.
  device::currentActivity().intentExtras[device::DesktopNotificationService::kNameArgument] = "InactivityNotification";
  auto* first = engine->createObject("NotificationsAdapter")->addComponent<NotificationsAdapter>();
  EXPECT_EQ(first->openedNotificationId, "InactivityNotification");
  EXPECT_EQ(first->GameOpenedFromNotification(), "InactivityNotification");
  GameObject* again = engine->createObject("NotificationsAdapter");
  again->addComponent<NotificationsAdapter>();
  // Removing the second adapter may take until the end of a frame; after it, the lookup by name
  // has to find the first object again.
  frames(1);
  EXPECT_EQ(NotificationsAdapter::Instance(), first);
  EXPECT_EQ(engine->find("NotificationsAdapter"), &first->gameObject());

  // Both steps are needed for an ordinary launch: a leftover extra would be read again, and a
  // living first adapter would make the next one the duplicate that goes.
  device::currentActivity().intentExtras.clear();
  engine->destroy(&first->gameObject());
  frames(1);
  auto* normal = engine->createObject("NotificationsAdapter")->addComponent<NotificationsAdapter>();
  EXPECT_EQ(normal->openedNotificationId, "");
  // Switched on 0.1 s later, with the line written in every build.
  LogCapture log;
  // Ten frames of 1/60 s are about 0.17 s, enough to pass the 0.1 s delay.
  frames(10);
  EXPECT_TRUE(log.contains("Notifcations: setNotificationsServicesActive(True) called"));
}

// Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. 1e19 and -9.3e18 are finite yet
// lie outside int64_t, whose limits are near ±9.22e18, and come back empty like NaN and the
// infinities.
TEST(ReportedValue, HalvesToEvenAndNoNumberIsNoScore) {
  struct Row {
    double in;
    std::optional<int64_t> out;
  };
  const Row rows[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.49, 0}, {1e12 + 0.5, 1000000000000},
                      {std::nan(""), std::nullopt}, {std::numeric_limits<double>::infinity(), std::nullopt},
                      {-std::numeric_limits<double>::infinity(), std::nullopt}, {1e19, std::nullopt},
                      {-9.3e18, std::nullopt}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(roundHalfEven(r.in), r.out);
  }
  // 3e9 would fit 64 bits but is above the 32-bit maximum of 2147483647.
  EXPECT_EQ(roundHalfEven32(3e9), std::nullopt);
}

// Loads the shipped settings before the service is installed; the tests rely on them for
// achievement names such as "First checkpoint" and for step totals.
struct Games : ServicesTest {
  std::shared_ptr<device::DesktopGamesService> games() {
    auto g = std::make_shared<device::DesktopGamesService>();
    g->loadSettings(std::string(SK_CONTENT_DIR) + "/settings/games_service.json");
    device::setGamesService(g);
    return g;
  }
};

TEST_F(Games, ScoresAreRoundedHalvesToEvenAndNoNumbersAreNotReported) {
  auto g = games();
  engine->createObject("VdAds")->addComponent<VdAds>();
  auto* board = engine->createObject("LeaderBoard")->addComponent<LeaderBoard>();
  log::setQuiet(true);
  board->reportScore(2.5f);
  board->reportScore(3.5f);
  board->reportDistance(std::nanf(""));
  board->reportOppositeDistance(std::numeric_limits<float>::infinity());
  // Finite, but far beyond any 64-bit integer, so it is dropped like NaN and infinity.
  board->reportMaxHighSpeedTime(1e30f);
  // Restored before the first ASSERT, since a failing ASSERT leaves the test at once and the log
  // would stay quiet for the tests after it.
  log::setQuiet(false);
  ASSERT_EQ(g->reports().size(), 2u);
  EXPECT_EQ(g->reports()[0].value, 2);
  EXPECT_EQ(g->reports()[1].value, 4);
  EXPECT_EQ(g->reports()[0].id, GPGSIds::leaderboard_best_score());
}

TEST_F(Games, TheLocalServiceKeepsScoresAndAchievementsAcrossLaunches) {
  const std::string check1 = GPGSIds::achievement_check_1(), crash = GPGSIds::achievement_crash_dummy();
  const std::string best = GPGSIds::leaderboard_best_score();
  {
    auto g = games();
    // The lower score goes in first, so the later check that 5300 leads shows that the list is
    // ordered by score and not by arrival.
    g->reportScore(1200, best, {});
    g->reportScore(5300, best, {});
    g->reportProgress(check1, 100.0, {});
    g->incrementAchievement(crash, 30, {});
    EXPECT_EQ(g->unlockedThisRun(), (std::vector<std::string>{check1}));
  }
  device::resetServices();
  engine = std::make_unique<Engine>(SK_CONTENT_DIR);
  engine->setDataDir(dataDir);
  auto g = games();
  auto scores = g->bestScores(best);
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].score, 5300);
  EXPECT_EQ(scores[1].score, 1200);
  EXPECT_EQ(scores[0].date.size(), 10u);
  EXPECT_TRUE(g->unlocked(check1));
  EXPECT_FALSE(g->unlocked(crash));
  g->reportProgress(check1, 100.0, {});
  g->incrementAchievement(crash, 20, {});  // 50 of 50 steps
  // unlockedThisRun() starts empty in the new launch. The crash achievement enters it because the
  // saved 30 steps and the new 20 reach 50; reporting the first checkpoint again adds nothing.
  EXPECT_EQ(g->unlockedThisRun(), (std::vector<std::string>{crash})) << "one unlocked before keeps its date";
  std::string text = g->achievementsText();
  EXPECT_NE(text.find("First checkpoint   unlocked " + g->achievements()[0].date), std::string::npos);
  EXPECT_NE(text.find("Second checkpoint   locked\n"), std::string::npos);
  EXPECT_NE(text.find("Crash dummy   unlocked"), std::string::npos);
  EXPECT_NE(g->leaderboardsText().find("Best score:  5,300   1,200"), std::string::npos);
}

// Each row opens the view anew and closes it another way, so a row that fails to close it shows up
// under its own trace label.
TEST_F(Games, TheViewsOpenAfterSignInAndCloseWithATapTheBackKeyOrB) {
  auto g = games();
  auto* ads = engine->createObject("VdAds")->addComponent<VdAds>();
  auto& screens = device::OverlayScreens::instance();
  struct Row {
    const char* how;
    std::function<void(Input&)> close;
  };
  const Row rows[] = {{"tap", [](Input& in) { in.touchEvent(0, TouchPhase::Began, {100, 100}); }},
                      {"back", [](Input& in) { in.pressBack(); }},
                      {"pad B", [](Input& in) { in.setControl(Control::Nitro, true); }}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.how);
    ads->GPShowAchievements();
    frames(2);
    ASSERT_NE(screens.findKind("achievements"), nullptr);
    EXPECT_NE(screens.findKind("achievements")->text.find("First checkpoint"), std::string::npos);
    engine->input().beginFrame();
    r.close(engine->input());
    frames(1);
    EXPECT_EQ(screens.findKind("achievements"), nullptr);
    // Lets go of the control the pad row holds down, so it does not carry over into later frames;
    // for the other rows this changes nothing.
    engine->input().setControl(Control::Nitro, false);
    frames(1);
  }
  g->setSignInAnswer(false);
  ads->GPGShowLeaderboards();
  frames(2);
  EXPECT_EQ(screens.findKind("leaderboards"), nullptr) << "declined sign-in shows nothing";
}

}  // namespace
}  // namespace sk::test
