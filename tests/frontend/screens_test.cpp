// The start-up, loading and showroom pieces and the screens' own rules on the shipped scenes:
// first-launch defaults, the kept templates, the bar, Continue, the session event, the reset
// switch, the main menu's buttons and back key, the pause and options screen, the showroom's
// camera director, the fitted cameras and the Halloween dress.
#include <gtest/gtest.h>

#include <cmath>

#include "FrontKit.h"
#include "core/Configuration.h"
#include "frontend/GuiMainMenu.h"
#include "frontend/GuiMode1Vs1.h"
#include "frontend/LoadingBar.h"
#include "frontend/Main.h"
#include "frontend/MainAssetLoader.h"
#include "frontend/ScenesController.h"
#include "platform/Animator.h"
#include "platform/Random.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Clipboard.h"
#include "platform/device/ScreenSleep.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "run/Game.h"
#include "run/GuiEndRace.h"
#include "services/CrossPromotionController.h"
#include "services/CrossPromotionManager.h"
#include "services/GUI_SplashCrossPromotion.h"
#include "ui/ViewFit.h"

namespace sk::test {

namespace {

Configuration& cfg() { return Configuration::Instance(); }

// The lookup runs afresh on each call. A missing component is recorded as a failure, but
// ADD_FAILURE does not end the test, so the null goes back to the caller, which must assert on it
// before using the pointer.
template <class T>
T* screenOf(FrontWorld& w) {
  T* t = w.engine->findObjectOfType<T>();
  if (!t) ADD_FAILURE() << "no screen";
  return t;
}

// False covers two cases, an object that is missing and one that is there but hidden, itself or
// through a parent. A check that something is really gone has to compare find() with nullptr
// instead.
bool active(FrontWorld& w, const std::string& name) {
  GameObject* o = w.engine->find(name);
  return o && o->activeInHierarchy();
}

// ---- start-up ----

TEST(StartUp, TheFirstLaunchStoresSoundAndMusicOnLaterOnesKeepThePlayersChoice) {
  // The later launch starts with both switches at 0, the opposite of the first-launch default of
  // 1, so a start-up that wrote its defaults over a stored choice would show up at once.
  for (bool later : {false, true}) {
    SCOPED_TRACE(later ? "a later launch" : "the first launch");
    FrontWorld w("", FrontSetup().before([later](Engine& e) {
      if (later) {
        e.prefs().setInt("MusicInGame", 0);
        e.prefs().setInt("Sound", 0);
      }
    }));
    w.engine->loadSceneNow("ScenePreLoading");
    w.frames(2);
    // The fallback of -1 is neither of the two stored values, so a key that was not written cannot
    // pass for a switch that is off.
    EXPECT_EQ(w.engine->prefs().getInt("MusicInGame", -1), later ? 0 : 1);
    EXPECT_EQ(w.engine->prefs().getInt("Sound", -1), later ? 0 : 1);
    EXPECT_EQ(w.engine->prefs().getString("returning"), "netReturning");
    EXPECT_EQ(w.engine->sceneName(), "SceneLoading");
    // The first press of the music switch already changes what is stored.
    cfg().changeMusicInGame();
    // The toggle starts from what start-up stored: 1 becomes 0 on the first launch, and 0 becomes
    // 1 on the later one.
    EXPECT_EQ(w.engine->prefs().getInt("MusicInGame", -1), later ? 1 : 0);
  }
}

// The quit is announced by calling applicationQuit() directly, and the session event is then
// looked for at the end of the list, so it has to be the last event reported.
TEST(StartUp, MainKeepsTheScreenOnAndSendsTheSessionLengthAtTheEnd) {
  FrontWorld w("ScenePreLoading");
  EXPECT_TRUE(device::screenNeverSleeps());
  ASSERT_NE(Main::Instance(), nullptr);
  w.engine->applicationQuit();
  nlohmann::json ev = w.reported("events");
  // Fatal on purpose: back() on an empty array is undefined, so the test must stop here if nothing
  // was reported.
  ASSERT_FALSE(ev.empty());
  // The trailing space belongs to the expected text, as do the two spaces before the time further
  // down; trimming either in the sender breaks the match.
  EXPECT_EQ(ev.back()["screen"], "On_Exit ");
  EXPECT_EQ(ev.back()["category"], "On_Exit ");
  EXPECT_EQ(ev.back()["label"], "Mode_2");
  // Counted from the launch, not from the platform's earliest date.
  EXPECT_EQ(ev.back()["action"], "User_ends_session:  00:00:00");
}

// Each launch pushes the inactivity reminder one day ahead: one pending, replaced, never two.
TEST(StartUp, EachLaunchPushesTheReminderOneDayAhead) {
  // The clock is replaced by a fixed one before the world starts, so the due times below can be
  // compared exactly and do not depend on the machine's time.
  FrontWorld w("", FrontSetup().before([](Engine&) { device::desktopNotificationService()->setClock([] { return int64_t(1000); }); }));
  for (int launch = 0; launch < 2; ++launch) {
    SCOPED_TRACE(launch);
    // The first pass reads 1000 and the second 6000, so a reminder left over from the first launch
    // would differ from the expected due time by 5000 ms.
    device::desktopNotificationService()->setClock([launch] { return int64_t(1000 + launch * 5000); });
    // Main outlives scene changes, so the one from the previous pass is destroyed, and a frame is
    // run, before the start-up scene is loaded again. That makes the second pass a new launch with
    // a Main of its own.
    if (GameObject* old = w.engine->find("Main")) w.engine->destroy(old);
    w.frame();
    w.engine->loadSceneNow("ScenePreLoading");
    w.frame();
    auto pending = device::desktopNotificationService()->pending();
    // The count is checked first and fatally, both because a second pending reminder is the
    // failure looked for and because the lines below index the first entry.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].name, "InactivityNotification");
    EXPECT_EQ(pending[0].dueMs, 1000 + launch * 5000 + Main::m_timeOneDay);
  }
  EXPECT_TRUE(device::desktopNotificationService()->isNotificationsServiceActive());
}

TEST(StartUp, TheSessionLengthReadsAsATimeSpan) {
  using std::chrono::seconds;
  // Hours, minutes and seconds take two digits each, and a day count with a dot goes in front once
  // there is a whole day: 183845 seconds is 2 days, 3 hours, 4 minutes and 5 seconds, so
  // "2.03:04:05". Below a day no "0." is written.
  EXPECT_EQ(Main::timeSpanText(seconds(0)), "00:00:00");
  EXPECT_EQ(Main::timeSpanText(seconds(65)), "00:01:05");
  EXPECT_EQ(Main::timeSpanText(seconds(10 * 3600 + 59)), "10:00:59");
  EXPECT_EQ(Main::timeSpanText(seconds(2 * 86400 + 3 * 3600 + 4 * 60 + 5)), "2.03:04:05");
}

TEST(StartUp, TheResetSwitchWipesTheSavedProgressAndQuits) {
  // The high score is seeded before the world starts and the coins are set after it, so the wipe
  // is tested on both the preferences and the store's inventory.
  FrontWorld w("", FrontSetup().before([](Engine& e) { e.prefs().setInt("HighScore", 5); }));
  w.store().setCoins(1234);
  GameObject* o = w.engine->createObject("Main");
  // The switch is set between adding the component and running the first frame. The reset is
  // expected from that frame, so setting the switch after it would test a different path.
  o->addComponent<Main>()->Reset = true;
  w.frame();
  EXPECT_FALSE(w.engine->prefs().hasKey("HighScore"));
  EXPECT_EQ(w.coins(), 0) << "the inventory goes back to a fresh one";
  EXPECT_TRUE(w.engine->quitRequested());
}

// ---- loading ----

TEST(Loading, TheBarShowsTheRoundedPercentageAndIsFullAtOneAndBeyond) {
  // The percentage is rounded to the nearest whole number, not cut: 1/6 is 16.67 and shows 17, 5/6
  // is 83.33 and shows 83, and 0.999 already reads 100. Values outside 0 to 1 are held to the
  // ends.
  EXPECT_EQ(LoadingBar::progressText(0.5f), "50 %");
  EXPECT_EQ(LoadingBar::progressText(1.f / 6), "17 %");
  EXPECT_EQ(LoadingBar::progressText(5.f / 6), "83 %");
  EXPECT_EQ(LoadingBar::progressText(0.999f), "100 %");
  EXPECT_EQ(LoadingBar::progressText(1.4f), "100 %");
  EXPECT_EQ(LoadingBar::progressText(-0.2f), "0 %");
  // NaN compares false with everything, so a plain range clamp can let it through; the text must
  // still come out as zero.
  EXPECT_EQ(LoadingBar::progressText(std::nanf("")), "0 %");

  FrontWorld w("SceneLoading");
  w.frame();
  LoadingBar* bar = screenOf<LoadingBar>(w);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->percentTextDisplay.get(), nullptr);
  // Progress beyond 1 must draw exactly like a full bar: the body stops at its target scale and is
  // not stretched to 1.4 times that length.
  bar->updateProgress(1.4f);
  EXPECT_EQ(bar->percentTextDisplay->text, "100 %");
  EXPECT_TRUE(bar->tailBar->activeSelf()) << "the end cap shows at 100 %";
  EXPECT_FLOAT_EQ(bar->bodyBar->transform().localScale().x, bar->bodyBarTargetScale);
}

TEST(Loading, TheCatalogueAndTheMusicAreKeptUnderMainForTheWholeGame) {
  FrontWorld w("ScenePreLoading");
  // The whole start-up chain runs here, from the first scene through loading to the garage,
  // because the question is what is still attached to Main after those scene changes.
  ASSERT_TRUE(w.untilScene("SceneWorkShop", 5));
  GameObject* main = w.engine->find("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_NE(main->transform().find("PrefabsList"), nullptr);
  EXPECT_NE(main->transform().find("MusicSource"), nullptr);
  // The showroom's own copies stood down for them.
  std::vector<GameObject*> lists = w.engine->findGameObjectsWithTag("PrefabsList");
  // The count is taken by tag over the whole engine, so a second catalogue brought along by the
  // showroom would be found wherever it hangs.
  EXPECT_EQ(lists.size(), 1u);
  // Loading reports six equal steps, each k/6 rounded: 16.67, 33.33, 50, 66.67, 83.33 and 100.
  // Comparing the whole list also fixes the order and rules out a step reported twice.
  EXPECT_EQ(w.reported("loading_progress"), (nlohmann::json{"17 %", "33 %", "50 %", "67 %", "83 %", "100 %"}));
}

// Continue leaves the loading screen once, however it is asked: the waiting routine, a second
// call. With an interstitial after loading, one advertisement is asked for, and the garage
// waits for it to close.
TEST(Loading, ContinueActsOnce) {
  // Both properties are set before the loading scene opens, because the loader has settled on its
  // mode by the end of its first frame.
  FrontWorld w("", FrontSetup().before([](Engine&) {
    device::desktopVdAdsPlugin()->setProperty("splash_crosspromotion_enabled", 0);
    device::desktopVdAdsPlugin()->setProperty("splash_enable_interstitial", 1);
  }));
  w.engine->loadSceneNow("SceneLoading");
  MainAssetLoader* loader = screenOf<MainAssetLoader>(w);
  ASSERT_NE(loader, nullptr);
  w.frame();
  EXPECT_EQ(loader->_modeCrossPromotion, MainAssetLoader::Interstitial);
  ASSERT_TRUE(w.until([&] { return loader->_loaded; }, 1));  // and the waiting routine continued
  // One extra call comes before a frame has passed and another after it, so a repeat is tried both
  // while the first request may still be in progress and once it has been handled.
  loader->Continue();
  w.frame();
  loader->Continue();
  EXPECT_EQ(device::desktopVdAdsPlugin()->interstitialsShown(), 1);
  EXPECT_EQ(w.engine->sceneName(), "SceneLoading") << "the garage waits for the advertisement to close";
  ASSERT_NE(device::OverlayScreens::instance().findKind("interstitial"), nullptr);
  w.back();  // closes the advertisement, as on a phone
  EXPECT_EQ(device::OverlayScreens::instance().findKind("interstitial"), nullptr);
  ASSERT_TRUE(w.untilScene("SceneWorkShop", 3));
  // The scene name alone would look right even if the garage had been loaded twice, so the
  // reported scene loads are counted.
  int garages = 0;
  for (auto& sc : w.reported("scenes")) garages += sc["name"] == "SceneWorkShop";
  EXPECT_EQ(garages, 1);
}

// With the splash asked to wait for the player, loading ends on its Continue button; the back
// key closes the splash's information panel first, then the splash, which goes on to the garage.
TEST(Loading, TheSplashWaitsForContinueAndTheBackKeyClosesItsPanelFirst) {
  // These settings choose the splash over the interstitial and ask for its Continue button. Both
  // blocks below share them, each with a world of its own, since the first one ends in the garage.
  auto splashFirst = [](Engine&) {
    device::desktopVdAdsPlugin()->setProperty("splash_crosspromotion_enabled", 1);
    device::desktopVdAdsPlugin()->setProperty("splash_enable_interstitial", 0);
    device::desktopVdAdsPlugin()->setProperty("splash_crosspromotion_btn_continue", 1);
  };
  {
    SCOPED_TRACE("the Continue button");
    FrontWorld w("", FrontSetup().before(splashFirst));
    w.engine->loadSceneNow("SceneLoading");
    MainAssetLoader* loader = screenOf<MainAssetLoader>(w);
    w.frame();
    EXPECT_EQ(loader->_modeCrossPromotion, MainAssetLoader::CrossPromotion);
    ASSERT_TRUE(w.until([&] { return loader->_loaded; }, 1));
    // Loading is already complete at this point, so the extra frames show that the splash, not
    // unfinished work, is what holds the scene.
    w.frames(70);
    EXPECT_EQ(w.engine->sceneName(), "SceneLoading") << "the splash waits for the player";
    ASSERT_TRUE(active(w, "Continue"));
    ASSERT_TRUE(w.tap("Continue"));
    EXPECT_TRUE(w.untilScene("SceneWorkShop", 2));
  }
  {
    SCOPED_TRACE("the back key");
    FrontWorld w("", FrontSetup().before(splashFirst));
    w.engine->loadSceneNow("SceneLoading");
    MainAssetLoader* loader = screenOf<MainAssetLoader>(w);
    ASSERT_TRUE(w.until([&] { return loader->_loaded; }, 1));
    GameObject* splash = w.engine->find("SplashCrossPromotion");
    ASSERT_NE(splash, nullptr);
    // The panel is opened by a direct call so that the first back press has two layers to choose
    // between, the panel and the splash beneath it.
    splash->getComponent<GUI_SplashCrossPromotion>()->ShowInfoPanel();
    w.back();
    EXPECT_FALSE(active(w, "Info")) << "the panel goes first";
    EXPECT_TRUE(splash->activeSelf());
    w.back();
    EXPECT_FALSE(splash->activeSelf()) << "then the splash";
    EXPECT_TRUE(w.untilScene("SceneWorkShop", 2)) << "and, loaded, the garage";
  }
}

// ---- the main menu ----

TEST(MainMenu, FreeCoinsAreGrantedOnceHoweverThePanelIsClosed) {
  FrontWorld w("SceneWorkShop");
  w.frames(2);
  GuiMainMenu* menu = screenOf<GuiMainMenu>(w);
  menu->FreeCoinsOK(true);
  w.frame();
  ASSERT_TRUE(active(w, "GUIFreeCoins"));
  // The balance is read after the panel has opened and before it closes, so the difference
  // measured below comes from closing it.
  float before = w.coins();
  // The OK button released and the back key pressed in the same frame.
  Vec2 ok = w.at("btn_Ok_FreeCoin");
  w.press(ok);
  // The release and the back key are fed into one input frame by hand. The world's own release and
  // back helpers each run a frame, so the two ways of closing the panel would not meet.
  w.engine->input().beginFrame();
  w.engine->input().touchEvent(1, TouchPhase::Ended, ok);
  w.engine->input().pressBack();
  w.engine->frame(kFrame);
  // These frames leave time for a delayed second grant to arrive; checking straight away could
  // miss it.
  w.frames(10);
  EXPECT_EQ(w.coins(), before + 100);
  EXPECT_FALSE(active(w, "GUIFreeCoins"));
  // The stock was saved with them.
  w.store().Read();
  // Read() takes the inventory from storage again, so coins that had been added in memory but not
  // written would be missing here.
  EXPECT_EQ(w.coins(), before + 100);
}

TEST(MainMenu, PlayPressedTwiceQuicklyActsOnce) {
  FrontWorld w("SceneWorkShop");
  w.frames(2);
  Vec2 p = w.at("btn_play");
  // Two fingers on Play lifted in one frame, then a third tap before the first has acted.
  w.engine->input().beginFrame();
  // Two touch ids make these two separate fingers. Both go down in one frame and both lift in the
  // next one, so the button gets two releases before its delayed action has run.
  w.engine->input().touchEvent(1, TouchPhase::Began, p);
  w.engine->input().touchEvent(2, TouchPhase::Began, p);
  w.engine->frame(kFrame);
  w.engine->input().beginFrame();
  w.engine->input().touchEvent(1, TouchPhase::Ended, p);
  w.engine->input().touchEvent(2, TouchPhase::Ended, p);
  w.engine->frame(kFrame);
  ASSERT_TRUE(w.untilScene("SceneModeSelection", 1));
  // Events and scene loads are counted separately: a second press could send a second event
  // without a second load, or load the same scene again, and the scene name would show neither.
  int plays = 0;
  for (auto& e : w.reported("events")) plays += e["action"] == "User_Selection_Play";
  EXPECT_EQ(plays, 1);
  int loads = 0;
  for (auto& s : w.reported("scenes")) loads += s["name"] == "SceneModeSelection";
  EXPECT_EQ(loads, 1);
}

TEST(MainMenu, TheBackKeyAsksFirstAndTheGameQuitsWhenTheExitAdHasClosed) {
  FrontWorld w("SceneWorkShop");
  w.frames(2);
  w.back();
  ASSERT_TRUE(active(w, "GUIAreYouSure"));
  w.back();
  EXPECT_FALSE(active(w, "GUIAreYouSure")) << "the back key toggles the question";
  // The first press opened the question and the second closed it, so a third is needed before
  // there is a yes button to tap.
  w.back();
  ASSERT_TRUE(w.tap("btn_confirm_yes"));
  w.frames(3);
  EXPECT_FALSE(w.engine->quitRequested()) << "the exit advertisement plays first";
  // The quit hangs on the advertisement being closed, so the test presses its close button;
  // waiting longer would not be enough.
  ASSERT_TRUE(device::OverlayScreens::instance().pressTop("close"));
  w.frames(2);
  EXPECT_TRUE(w.engine->quitRequested());
}

// With a bubble free over the menu the back key puts it back first; the exit question waits.
TEST(MainMenu, TheBackKeyGoesToTheBubblesFirst) {
  FrontWorld w("SceneWorkShop");
  w.frames(2);
  ASSERT_NE(w.engine->findObjectOfType<CrossPromotionController>(), nullptr) << "the menu places the bubbles";
  CrossPromotionManager* cp = CrossPromotionManager::Instance();
  ASSERT_NE(cp, nullptr);
  // The flag is set by hand in place of a bubble really being dragged free, and cleared by hand
  // below, so the two back presses differ in this one condition.
  cp->isInBubbleMode = true;
  w.back();
  EXPECT_FALSE(active(w, "GUIAreYouSure"));
  cp->isInBubbleMode = false;
  w.back();
  EXPECT_TRUE(active(w, "GUIAreYouSure"));
}

TEST(MainMenu, TheFirstFrameFitsTheMenuToWhatThePlayerHas) {
  {
    SCOPED_TRACE("no leaderboard service, ads removed");
    FrontWorld w("", FrontSetup().before([](Engine& e) { e.prefs().setInt("removeads", 1); }));
    // The service object is destroyed and a frame run before the menu loads, since the menu fits
    // itself to what it finds in its first frames.
    w.engine->destroy(w.engine->find("LeaderBoard"));
    w.frame();
    w.engine->loadSceneNow("SceneWorkShop");
    w.frames(2);
    // The leaderboard button has to be gone altogether, whereas the remove-ads button below need
    // only be inactive.
    EXPECT_EQ(w.engine->find("btn_leaderboard"), nullptr);
    EXPECT_FALSE(active(w, "btn_removeads"));
    // The offer counts as made even with no service present, so it is recorded in the preferences
    // on this path too.
    EXPECT_EQ(w.engine->prefs().getInt("LoginLeaderboardShowed", 0), 1) << "the sign-in is offered once";
  }
  {
    SCOPED_TRACE("a leaderboard service, ads shown");
    FrontWorld w("SceneWorkShop");
    w.frames(2);
    EXPECT_TRUE(active(w, "btn_leaderboard"));
    EXPECT_TRUE(active(w, "btn_removeads"));
  }
}

TEST(MainMenu, ShareCopiesTheTextOnADesktopAndRateOpensTheStorePage) {
  FrontWorld w("SceneWorkShop");
  w.frames(2);
  ASSERT_TRUE(w.tap("btn_share"));
  w.frames(3);
  EXPECT_NE(device::copiedText().find("Hey! I'm playing Skarnorid. Get your motorcycle and let's ride!"), std::string::npos);
  EXPECT_NE(device::copiedText().find("https://"), std::string::npos) << "with the store link";
  EXPECT_NE(device::OverlayScreens::instance().toastText().find("clipboard"), std::string::npos);
  ASSERT_TRUE(w.tap("btn_rate"));
  w.frames(3);
  ASSERT_FALSE(device::desktopUrlOpener()->opened().empty());
  EXPECT_EQ(device::desktopUrlOpener()->opened().back(),
            "https://play.google.com/store/apps/details?id=com.korvenix.skarnorid");
}

TEST(MainMenu, TheTutorialCardOpensAndATapClosesIt) {
  FrontWorld w("SceneWorkShop");
  w.frames(2);
  ASSERT_TRUE(w.tap("btn_Tutorial"));
  w.frames(3);
  ASSERT_TRUE(active(w, "Sprite_Tutorial"));
  // The card is its own close button: the tap lands on the picture that the menu has just shown.
  ASSERT_TRUE(w.tap("Sprite_Tutorial"));
  w.frames(3);
  EXPECT_FALSE(active(w, "Sprite_Tutorial"));
  // The menu's card and the run's tutorial are tracked apart, so reading the card here must not
  // mark the run's tutorial as seen.
  EXPECT_FALSE(cfg().getTutorialShowed()) << "the menu's card is not the run's";
}

// Remove-ads is bought through the store; on success its button goes.
TEST(MainMenu, RemoveAdsIsBoughtAndItsButtonGoes) {
  FrontWorld w("SceneWorkShop");
  w.frames(2);
  ASSERT_TRUE(active(w, "btn_removeads"));
  ASSERT_TRUE(w.tap("btn_removeads"));
  // The purchase framework asks and answers later (headless, its confirmation closes itself).
  EXPECT_TRUE(w.until([&] { return !active(w, "btn_removeads"); }, 8));
  auto ticket = w.store().FindTicket("removeads");
  ASSERT_NE(ticket, nullptr);
  EXPECT_GT(ticket->Quantity(), 0);
}

// ---- the race-level screen ----

TEST(RaceLevel, Level1IsAlwaysByDayLevel17AtNightHalfTheTime) {
  int nights1 = 0, nights17 = 0;
  // This goes through each possible draw once and counts the nights, so the odds are checked
  // exactly, with no random numbers: none at level 1 and 16 at level 17.
  for (int draw = 1; draw <= GuiMode1Vs1::kNightDraws; ++draw) {
    nights1 += GuiMode1Vs1::nightFor(draw, 1);
    nights17 += GuiMode1Vs1::nightFor(draw, 17);
  }
  EXPECT_EQ(nights1, 0);
  EXPECT_EQ(nights17, 16);
  // The screen draws once, from the game's seeded random source, and shows the level.
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    FrontWorld w("", FrontSetup().before([seed](Engine& e) {
      e.prefs().setInt("LevelTournament", 17);
      e.random().seed(seed);
    }));
    w.engine->loadSceneNow("SceneMode1Vs1");
    w.frames(2);
    // A second generator with the same seed repeats the screen's draw. This works only while that
    // draw is the first number taken from the engine's source after seeding; anything drawing
    // earlier would shift the sequence and break the comparison.
    Random same(seed);
    EXPECT_EQ(cfg().getNightMode(), GuiMode1Vs1::nightFor(same.range(1, 33), 17));
    EXPECT_EQ(screenOf<GuiMode1Vs1>(w)->Txt_Level->text, "Level 17");
  }
}

// A scene that cannot be loaded names itself and leaves the player where they were, on a
// screen that still answers.
TEST(SceneLoads, AMissingSceneLeavesThePlayerOnTheScreenTheyWereOn) {
  FrontWorld w("SceneMode1Vs1");
  w.frames(2);
  // The capture starts once the screen is up, so the messages searched below come from the failed
  // load and not from opening the first scene.
  LogCapture logs;
  // This load is a request carried out in a later frame, unlike loadSceneNow, so frames must run
  // before the outcome can be read.
  w.engine->loadScene("SceneNotShipped");
  w.frames(3);
  EXPECT_EQ(w.engine->sceneName(), "SceneMode1Vs1");
  EXPECT_TRUE(logs.contains("cannot load the scene SceneNotShipped")) << logs.text();
  EXPECT_TRUE(logs.contains("staying in SceneMode1Vs1")) << logs.text();
  ASSERT_TRUE(w.tap("btn_back"));
  EXPECT_TRUE(w.untilScene("SceneModeSelection", 1)) << "the screen still answers";
}

// ---- the pause screen ----

class PausedRun {
 public:
  // Brings a run to the pause screen the way a player would: the run scene loads, the countdown
  // passes into play, and the back key pauses it. Its checks are non-fatal because googletest's
  // fatal assertions cannot be used in a constructor, so a failed set-up is reported and the test
  // goes on.
  PausedRun()
      : w("", FrontSetup().before([](Engine& e) {
          e.prefs().setInt("TutorialShow", 1);
          // The music starts switched on, so the first tap on its switch in the tests below is
          // known to turn it off.
          e.prefs().setInt("MusicInGame", 1);
        })) {
    w.engine->loadSceneNow("SceneInGame");
    // The spawner goes before the first frame of the run, so nothing it would place can interfere
    // while the test waits for play.
    if (GameObject* spawner = w.engine->find("IACarSpawner")) w.engine->destroy(spawner);
    EXPECT_TRUE(w.until([&] { return game().getGameState() == eGameState::play; }, 5));
    w.back();
    w.frames(2);
    EXPECT_EQ(game().getGameState(), eGameState::pause);
  }
  // Looked up on each call and not kept, so it stays right if a restart replaces the object. It
  // does no null check and may be used only while the run scene is loaded.
  Game& game() { return *w.engine->find("Game")->getComponent<Game>(); }
  FrontWorld w;
};

TEST(PauseScreen, RestartWaitsForTheInterstitialToClose) {
  PausedRun r;
  ASSERT_TRUE(r.w.tap("btn_restart"));
  r.w.frames(3);
  // The three buttons leave the screen as soon as the restart is chosen, so a second choice cannot
  // be made while the advertisement is up.
  EXPECT_FALSE(active(r.w, "btn_restart"));
  EXPECT_FALSE(active(r.w, "btn_resume"));
  EXPECT_FALSE(active(r.w, "btn_mainmenu"));
  ASSERT_NE(device::OverlayScreens::instance().findKind("interstitial"), nullptr);
  EXPECT_EQ(r.game().getGameState(), eGameState::pause) << "nothing until the ad has closed";
  ASSERT_TRUE(device::OverlayScreens::instance().pressTop("close"));
  r.w.frames(2);
  EXPECT_EQ(r.game().getGameState(), eGameState::begin) << "a new run counts down";
  EXPECT_EQ(r.w.engine->find("GuiInGameOptions"), nullptr);
}

TEST(PauseScreen, MainMenuWaitsForTheInterstitialThenTheShowroomAtFullSpeed) {
  PausedRun r;
  ASSERT_TRUE(r.w.tap("btn_mainmenu"));
  r.w.frames(3);
  EXPECT_EQ(r.w.engine->sceneName(), "SceneInGame");
  ASSERT_TRUE(device::OverlayScreens::instance().pressTop("close"));
  ASSERT_TRUE(r.w.untilScene("SceneWorkShop", 1));
  // The time scale belongs to the engine and not to a scene, so a value left behind by the pause
  // would follow the player into the showroom.
  EXPECT_FLOAT_EQ(r.w.engine->time().timeScale, 1);
}

TEST(PauseScreen, TheMusicSwitchStoresBothKeysAndSilencesTheRunAtOnce) {
  PausedRun r;
  // The source is found again on each call, so the volume is the one in force at that moment and
  // not a remembered value.
  auto volume = [&] { return r.w.engine->find("MusicSource")->getComponent<AudioSource>()->volume; };
  Prefs& p = r.w.engine->prefs();
  ASSERT_TRUE(r.w.tap("btn_music"));
  // Two preference keys hold the music setting, and each tap has to move them together; if one
  // lagged behind, readers of the two keys would disagree.
  EXPECT_EQ(p.getInt("MusicInGame", -1), 0);
  EXPECT_EQ(p.getInt("Music", -1), 0);
  EXPECT_EQ(volume(), 0);
  ASSERT_TRUE(r.w.tap("btn_music"));
  EXPECT_EQ(p.getInt("MusicInGame", -1), 1);
  EXPECT_EQ(p.getInt("Music", -1), 1);
  EXPECT_EQ(volume(), 1);
  ASSERT_TRUE(r.w.tap("btn_sound"));
  EXPECT_EQ(p.getInt("Sound", -1), 0);
  ASSERT_TRUE(r.w.tap("btn_sound"));
  EXPECT_EQ(p.getInt("Sound", -1), 1) << "twice restores it";
}

TEST(PauseScreen, ASchemeIsMarkedAloneAndTheNextRunShowsItsControls) {
  PausedRun r;
  // A scheme counts as marked when the sprite of its Mark child is enabled. A missing button or
  // mark reads as unmarked, so the true checks below are the ones that prove the objects exist.
  auto marked = [&](const char* button) {
    GameObject* b = r.w.engine->find(button);
    Transform* mark = b ? b->transform().find("Mark") : nullptr;
    return mark && mark->gameObject().getComponent<SpriteRenderer>()->enabled();
  };
  EXPECT_TRUE(marked("btn_inputmode2")) << "the buttons scheme to start with";
  ASSERT_TRUE(r.w.tap("btn_inputmode3"));
  EXPECT_FALSE(marked("btn_inputmode1"));
  EXPECT_FALSE(marked("btn_inputmode2"));
  EXPECT_TRUE(marked("btn_inputmode3"));
  EXPECT_EQ(cfg().getInputMode(), (sInputMode{eInputMode::accelerateAutomatic, eInputMode::turnTouchArea}));
  ASSERT_TRUE(r.w.tap("btn_resume"));
  r.w.frames(2);
  // The controls on screen follow the scheme picked while paused as soon as play resumes: the
  // third set is shown and the second, which was in use before, is put away.
  EXPECT_TRUE(active(r.w, "Input3")) << "the touch areas";
  EXPECT_FALSE(active(r.w, "Input2"));
}

// The race-end screen: the winner's banner, and the level's gift when the player won, saved.
TEST(RaceEndScreen, ThePlayerWinsTheLevelsGiftTheOpponentWinsNothing) {
  // Basic and Medium pay the same; Hard pays ten times that and Extreme ten times more again.
  EXPECT_EQ(GuiEndRace::giftFor(eIALevel::Basic), 1000);
  EXPECT_EQ(GuiEndRace::giftFor(eIALevel::Medium), 1000);
  EXPECT_EQ(GuiEndRace::giftFor(eIALevel::Hard), 10000);
  EXPECT_EQ(GuiEndRace::giftFor(eIALevel::Extreme), 100000);
  for (bool playerWins : {true, false}) {
    SCOPED_TRACE(playerWins ? "the player wins" : "the opponent wins");
    PausedRun r;
    // The level is set before the screen is created. Hard is used because its 10000 differs from
    // the gifts of the other levels, so a wrong level would give a wrong sum.
    cfg().setRaceModeDifficult(eIALevel::Hard);
    float before = r.w.coins();
    GameObject* screen = r.w.engine->instantiate(TemplateRef{"gui/GuiEndRace"}, {0, 10, 0});
    ASSERT_NE(screen, nullptr);
    GameObject* winner = playerWins ? r.game().getPlayerCar() : r.w.engine->createObject("IACarRace");
    // The screen is told the winner through a component and tells the sides apart by the object
    // that carries it. For the opponent, a component of another type on an object that is not the
    // player's car is enough.
    Component* c = playerWins ? componentOf(winner->getComponent<RunMotorcycle>()) : winner->addComponent<AudioSource>();
    // The winner is handed over before the screen has run a frame, so the banner and the gift are
    // settled with the winner known.
    screen->getComponent<GuiEndRace>()->setWinner(c);
    r.w.frames(2);
    EXPECT_EQ(active(r.w, "YouWin"), playerWins);
    EXPECT_EQ(active(r.w, "YouLose"), !playerWins);
    EXPECT_EQ(r.w.coins(), before + (playerWins ? 10000 : 0));
    if (playerWins) {
      EXPECT_EQ(r.w.engine->find("Amount")->getComponent<TextMesh>()->text, "+10,000");
      r.w.store().Read();
      EXPECT_EQ(r.w.coins(), before + 10000) << "saved";
    }
  }
}

// ---- the options screen ----

TEST(OptionsScreen, TheBackKeyClosesTheConsentQuestionFirstThenGoesToTheGarage) {
  FrontWorld w("SceneOptions");
  w.frames(2);
  ASSERT_TRUE(w.tap("btn_consent"));
  w.frame();
  ASSERT_TRUE(active(w, "PopupConsent"));
  w.back();
  w.frames(2);
  EXPECT_FALSE(active(w, "PopupConsent"));
  // The first back press is used up by closing the question and must not also leave the screen;
  // leaving takes the second press.
  EXPECT_EQ(w.engine->sceneName(), "SceneOptions");
  w.back();
  EXPECT_TRUE(w.untilScene("SceneWorkShop", 1));
}

TEST(OptionsScreen, RevokeTakesTheConsentBackAndPrivacyOpensItsPage) {
  FrontWorld w("SceneOptions");
  w.frames(2);
  ASSERT_TRUE(w.tap("btn_consent"));
  w.frame();
  ASSERT_TRUE(w.tap("btn_revoke"));
  w.frames(2);
  EXPECT_FALSE(device::desktopVdAdsPlugin()->consentAccepted());
  EXPECT_FALSE(active(w, "PopupConsent"));
  ASSERT_TRUE(w.tap("btn_privacypolicy"));
  ASSERT_FALSE(device::desktopUrlOpener()->opened().empty());
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // address begins with the prefix and not merely that it contains it.
  EXPECT_EQ(device::desktopUrlOpener()->opened().back().rfind("https://", 0), 0u);
}

TEST(OptionsScreen, InTheOptionsTheRunButtonsHideAndTheControlsScreenIsThere) {
  FrontWorld w("SceneOptions");
  w.frames(2);
  EXPECT_FALSE(active(w, "btn_resume"));
  EXPECT_FALSE(active(w, "btn_restart"));
  EXPECT_TRUE(active(w, "btn_back"));
  EXPECT_EQ(w.engine->find("Title")->getComponent<TextMesh>()->text, "OPTIONS");
  ASSERT_TRUE(w.tap("btn_controls"));
  EXPECT_TRUE(w.untilScene("SceneControls", 1));
}

// The switches show what is stored, and the colour-blind one is stored and followed at once.
TEST(OptionsScreen, TheSwitchesShowTheirStateAndTheColourBlindPaletteIsStored) {
  FrontWorld w("SceneOptions");
  w.frames(2);
  // Reads a switch's state from the picture on its Icon child. Nothing is checked for null on the
  // way, so a renamed button or child crashes the test instead of failing it.
  auto icon = [&](const char* button) {
    return w.engine->find(button)->transform().find("Icon")->gameObject().getComponent<SpriteRenderer>()->texture;
  };
  EXPECT_EQ(icon("btn_colourblind"), "gui/eye_off.png");
  EXPECT_EQ(icon("btn_sound"), "gui/speaker.png");
  ASSERT_TRUE(w.tap("btn_colourblind"));
  ASSERT_TRUE(w.tap("btn_sound"));
  w.frame();
  EXPECT_EQ(w.engine->prefs().getInt(Configuration::kColourBlindSafe, -1), 1);
  EXPECT_TRUE(Configuration::Instance().getColourBlindSafe());
  EXPECT_EQ(icon("btn_colourblind"), "gui/eye.png");
  EXPECT_EQ(icon("btn_sound"), "gui/speaker_off.png");
  ASSERT_TRUE(w.tap("btn_colourblind"));
  w.frame();
  // Switching off stores an explicit 0; if the key were removed instead, the fallback of -1 would
  // be returned here.
  EXPECT_EQ(w.engine->prefs().getInt(Configuration::kColourBlindSafe, -1), 0);
  EXPECT_EQ(icon("btn_colourblind"), "gui/eye_off.png");
}

// ---- the showroom ----

TEST(Showroom, TheChosenMotorcycleStandsWithItsRiderAndItsDisplayRiderStepsDown) {
  FrontWorld w("SceneWorkShop");
  w.frames(2);
  ScenesController* sc = screenOf<ScenesController>(w);
  ASSERT_NE(sc, nullptr);
  GameObject* bike = sc->getMotoSelected();
  ASSERT_NE(bike, nullptr);
  EXPECT_LT((bike->transform().position() - ScenesController::kStand).length(), 1e-3f);
  ASSERT_NE(sc->_DriverSelected.get(), nullptr);
  EXPECT_EQ(sc->_DriverSelected->transform().parent(), &bike->transform());
  // BikerMale rides, so his display (slot 2) is not on show.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sc->_DriversMostrador[size_t(i)]->activeSelf(), i != 2) << i;
  // A motorcycle the player does not own is never put on the stand.
  sc->setSelectedCarType(ePlayerCarType::MotoHarley);
  // The unowned model is asked for by the same route as a valid choice. The stand must keep the
  // very same object, not a rebuilt one, and the stored choice must stay as it was.
  sc->InstanciarMotoSeleccionada();
  w.frame();
  EXPECT_EQ(sc->getMotoSelected(), bike);
  EXPECT_EQ(cfg().getPlayerCarType(), ePlayerCarType::MotoDucati900);
}

TEST(Showroom, TheCameraGlidesToTheMovesTargets) {
  Vec2 t;
  int rider = -1;
  struct Move {
    const char* move;
    int slot;
    bool known;
    Vec2 at;
    int rider;
  };
  // Motorcycle slots 0 to 7 lie at x -2 with y = 3 - slot, so slot 7 gives -4. Rider slots lie at
  // x 2 with y = rider + 1, where -3, -2 and -1 stand for riders 0, 1 and 2, and -4 for rider 3;
  // slot -3 therefore gives rider 0 and y 1.
  for (Move m : std::vector<Move>{{"IrAMotorcycle", 0, true, {-2, 3}, -1},
                                  {"IrAMotorcycle", 7, true, {-2, -4}, -1},
                                  {"IrAMotorcycle", 8, false, {0, 0}, -1},
                                  {"IrADriver", -4, true, {2, 4}, 3},
                                  {"IrADriver", -3, true, {2, 1}, 0},
                                  {"IrADriver", -1, true, {2, 3}, 2},
                                  {"IrADriver", 0, false, {0, 0}, -1}}) {
    SCOPED_TRACE(std::string(m.move) + " " + std::to_string(m.slot));
    // The rider is reset on each pass but the target is not, so an unknown slot has to write zeros
    // into the target itself; otherwise the previous row's position would still be there.
    rider = -1;
    EXPECT_EQ(ScenesController::moveTarget(m.move, m.slot, t, rider), m.known);
    EXPECT_EQ(t.x, m.at.x);
    EXPECT_EQ(t.y, m.at.y);
    EXPECT_EQ(rider, m.rider);
  }
  FrontWorld w("SceneWorkShop");
  w.frames(2);
  ScenesController* sc = screenOf<ScenesController>(w);
  Animator* cam = sc->_CamAnimator.get();
  ASSERT_NE(cam, nullptr);
  EXPECT_TRUE(sc->DragActivate()) << "the first view";
  sc->setIrHacia("IrAMotorcycle", 3, 10, false);
  // Slot 3 lies at y = 3 - 3 = 0. The glide approaches its target over many frames, hence the long
  // wait and the small tolerance.
  w.frames(120);
  EXPECT_NEAR(cam->getFloat("X"), -2, 0.01);
  EXPECT_NEAR(cam->getFloat("Y"), 0, 0.01);
  EXPECT_EQ(sc->getState(), eWorkShopState::Motorcycle);
  EXPECT_FALSE(sc->DragActivate());
  sc->setIrHacia("IrADriver", -2, 1, true);
  // One frame is enough and the values are compared exactly, because the last argument makes the
  // camera skip the glide. Slot -2 is rider 1, so y is 2.
  w.frame();
  EXPECT_EQ(cam->getFloat("X"), 2) << "a skipped move jumps";
  EXPECT_EQ(cam->getFloat("Y"), 2);
  EXPECT_EQ(sc->getDriverSelected(), ePlayerConductorType::SexyGirl);
  for (auto& d : sc->_DriversMostrador) EXPECT_TRUE(d->activeSelf()) << "every display rider shows for the choice";
  sc->setIrHacia("ToInitial", 0, 10, true);
  w.frames(2);
  EXPECT_EQ(sc->getState(), eWorkShopState::Initial);
  // Viewing another rider did not change who rides: display 2 steps down again, as it did when the
  // showroom opened.
  EXPECT_FALSE(sc->_DriversMostrador[2]->activeSelf()) << "back on the motorcycle";
}

TEST(Showroom, TheHalloweenPropertyOpensTheHalloweenShowroomInItsDress) {
  FrontWorld w("", FrontSetup().before([](Engine&) { device::desktopVdAdsPlugin()->setProperty("HalloweenEnabled", 1); }));
  // The property reaches the showroom through this name, so code that opens the garage must ask
  // the configuration for it and not write the plain scene's name.
  EXPECT_EQ(cfg().GetSceneWorkShopString(), "SceneWorkShopHalloween");
  w.engine->loadSceneNow(cfg().GetSceneWorkShopString());
  w.frames(2);
  ASSERT_NE(w.engine->find("BackWall"), nullptr);
  EXPECT_EQ(w.engine->find("BackWall")->getComponent<MeshRenderer>()->texture, "showroom/wall_halloween.png");
  GameObject* bust = w.engine->find("Bust0");
  ASSERT_NE(bust, nullptr);
  EXPECT_EQ(bust->transform().find("Head")->gameObject().getComponent<MeshRenderer>()->shape, "cone");
  // The ordinary scene is loaded by its own name in a second world and must keep its plain wall,
  // which shows that the dress belongs to the Halloween scene.
  FrontWorld plain("SceneWorkShop");
  plain.frames(2);
  EXPECT_EQ(plain.engine->find("BackWall")->getComponent<MeshRenderer>()->texture, "showroom/wall.png");
}

// ---- fitted cameras ----

TEST(ViewFitting, NarrowerScreensSeeMoreWiderOnesKeepTheirView) {
  // Mode 2 with art made at 1.5: a 2:1 screen keeps its camera, a 4:3 one sees more.
  EXPECT_EQ(ViewFit::viewFactor(2, 1.5f, 2.f), 1.f);
  // The factor is the art's aspect over the screen's: 1.5 / 1.3333 = 1.125. In mode 2 it does not
  // drop below 1, so the 2:1 screen above gets 1 where the division gives 0.75.
  EXPECT_NEAR(ViewFit::viewFactor(2, 1.5f, 4.f / 3), 1.125f, 1e-5);
  // Mode 1 has no such floor, so a wider screen narrows the view: 1.5 / 2 = 0.75.
  EXPECT_NEAR(ViewFit::viewFactor(1, 1.5f, 2.f), 0.75f, 1e-5);
  // The same factors applied to a camera of size 5: 2000x1000 is 2:1 and keeps 5, while 1024x768
  // is 4:3 and grows to 5 x 1.125 = 5.625.
  for (auto [w, h, expect] : std::vector<std::tuple<int, int, float>>{{2000, 1000, 5.f}, {1024, 768, 5.625f}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    FrontWorld world("", FrontSetup().sized(w, h));
    GameObject* o = world.engine->createObject("Fitted");
    auto* c = o->addComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = 5;
    auto* fit = o->addComponent<FitViewPort>();
    // The fitting values and the camera's size are set before the first frame, in which the
    // component applies them.
    fit->virtualAspectRatio = 1.5f;
    fit->scaleMode = 2;
    world.frame();
    EXPECT_NEAR(c->orthographicSize, expect, 1e-4);
  }
}

}  // namespace
}  // namespace sk::test
