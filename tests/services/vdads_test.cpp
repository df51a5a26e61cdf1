// The plugin bridge: every call shaped like the phone's static calls, the plugin's messages
// fanned out to the listeners (order, duplicates, changes while a message goes round, listeners
// that died), the consent and yes/no answers, and the desktop plugin answering end to end.
#include <gtest/gtest.h>

#include <functional>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/device/Device.h"
#include "platform/device/Overlay.h"
#include "services/VdAds.h"

namespace sk::test {

// All probes write into this one log, so the order in which different listeners were called can be
// read from a single sequence. The static outlives a test, which is why SetUp clears it.
std::vector<std::string>& heard() {
  static std::vector<std::string> h;
  return h;
}

// Stands in for a game screen: each callback becomes one entry of label and event, so a probe
// labelled A that receives a rewarded answer of "true" leaves "A:rewarded true".
class ListenerProbe : public Component, public IVDListener {
  SK_COMPONENT(ListenerProbe)
 public:
  std::string label;
  std::function<void()> onWin;  // runs inside the dispatch
  void note(const std::string& s) { heard().push_back(label + ":" + s); }
  void onAdLoadClosed() override { note("load"); }
  void onAdWinClosed() override {
    // Noted before the hook runs, so a listener that removes itself inside onWin still leaves its
    // own entry in the log.
    note("win");
    if (onWin) onWin();
  }
  void onAdLoseClosed() override { note("lose"); }
  void onAdExitClosed() override { note("exit"); }
  void onAdRewardedClosed(const std::string& state) override { note("rewarded " + state); }
  // The three answers shrink to one letter each, in argument order: true, false, true is logged as
  // "consent tft".
  void onConsentResult(bool a, bool b, bool c) override {
    note(std::string("consent ") + (a ? "t" : "f") + (b ? "t" : "f") + (c ? "t" : "f"));
  }
};
SK_REGISTER_COMPONENT(ListenerProbe)

class PromotionProbe : public Component {
  SK_COMPONENT(PromotionProbe)
 public:
  std::vector<std::string> lines;
  // Binds the message name to the method, so a line sent to the object by name ends up in lines,
  // where a test can count the deliveries.
  static void describe(Fields<PromotionProbe>& f) { f.message("SetAds", &PromotionProbe::SetAds); }
  void SetAds(const std::string& line) { lines.push_back(line); }
};
SK_REGISTER_COMPONENT(PromotionProbe)

namespace {

// The separator depends on what has been gathered so far, so the first entry gets none and an
// empty list gives an empty string. Entries are not trimmed: one that ends in a space is followed
// by two.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

// Every test gets its own engine with one bridge in it. The device services are reached through
// global functions instead, so they are reset both before and after each test; otherwise one
// test's recorded calls or overlays could show up in the next.
struct Bridge : ::testing::Test {
  void SetUp() override {
    device::resetServices();
    heard().clear();
    // The name matters: message() looks the object up as "VdAds", just as the plugin addresses it.
    ads = engine.createObject("VdAds")->addComponent<VdAds>();
  }
  void TearDown() override { device::resetServices(); }
  // Pass add = false for a probe that a test registers later, or that only serves as the owner of
  // a pending answer.
  ListenerProbe* listener(const std::string& label, bool add = true) {
    auto* l = engine.createObject(label)->addComponent<ListenerProbe>();
    l->label = label;
    if (add) ads->AddListener(l);
    return l;
  }
  // A plugin message arrives on the object "VdAds".
  void message(const char* name, const std::string& text = {}) {
    GameObject* o = engine.find("VdAds");
    // A fatal assertion leaves only this helper. The calling test is marked as failed but carries
    // on with its next line.
    ASSERT_NE(o, nullptr);
    // Empty text goes out as a message without an argument, not as an empty string, so table rows
    // with "" cover that case.
    o->sendMessage(name, text.empty() ? MsgArg{} : MsgArg(text));
  }
  // Reading also empties the log, so each expectation covers only what was heard since the
  // previous one.
  std::string heardNow() {
    std::string s = joined(heard());
    heard().clear();
    return s;
  }
  // Steps of a sixtieth of a second: 60 frames are one second of game time.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.f / 60.f);
  }
  // Turns the calls recorded since the last reading into text such as "OnWin(1, 1)", several of
  // them joined by "; ", and then forgets them. The class name is checked for every call on the
  // way, so the tables need not repeat it.
  std::string recordedCalls() {
    std::string s;
    for (auto& c : device::desktopBridge()->calls()) {
      EXPECT_EQ(c.className, "com.vandrel.VdAds");
      std::string args;
      for (auto& a : c.args) args += (args.empty() ? "" : ", ") + device::describe(a);
      s += (s.empty() ? "" : "; ") + c.method + "(" + args + ")";
    }
    device::desktopBridge()->clearCalls();
    return s;
  }
  Engine engine;
  VdAds* ads = nullptr;
};

// Each row runs one operation and compares the complete text of the calls it caused, so an extra
// call fails as surely as a missing one. An empty expectation means that the plugin must not be
// called at all.
TEST_F(Bridge, EveryOperationIsTheNamedStaticCallWithItsArguments) {
  struct Row {
    const char* what;
    std::function<void(VdAds&)> call;
    std::string expected;
  };
  // Appears twice in the sharing row: first as the default offered for "market_url", then, because
  // the desktop does not serve that property, as the address that is really shared.
  const std::string share = "https://play.google.com/store/apps/details?id=com.ostrevan.gremfall";
  const std::vector<Row> rows = {
      {"SaveEvent", [](VdAds& a) { a.SaveEvent("Menu", "Button", "Press", "Play"); },
       R"(SaveEvent("Menu", "Button", "Press", "Play"))"},
      {"SaveEvent with a value", [](VdAds& a) { a.SaveEvent("Menu", "Button", "Press", "Play", 5); },
       R"(SaveEvent("Menu", "Button", "Press", "Play", 5L))"},
      {"EnterGame", [](VdAds& a) { a.EnterGame(); }, "EnterInGame()"},
      {"ExitGame", [](VdAds& a) { a.ExitGame(); }, "ExitInGame()"},
      {"IsBannerShowing", [](VdAds& a) { a.IsBannerShowing(); }, "IsBannerShowing()"},
      {"OnWin", [](VdAds& a) { a.OnWin(); }, "OnWin(1, 1)"},
      {"OnLose", [](VdAds& a) { a.OnLose(); }, "OnDie(1, 1)"},
      {"OnLose from the menu", [](VdAds& a) { a.OnLose(true); }, "OnDie(1, 1, true)"},
      {"OnLoaded", [](VdAds& a) { a.OnLoaded(); }, "OnLoaded()"},
      {"SetBannerPosition", [](VdAds& a) { a.SetBannerPosition(0); }, "SetBannerPosition(0)"},
      {"OnExitGame", [](VdAds& a) { a.OnExitGame(); }, "OnapplicationExit()"},
      {"OnPurchaseCompleted", [](VdAds& a) { a.OnPurchaseCompleted(); }, "SetAdsEnabled(false)"},
      {"SetAdReward", [](VdAds& a) { a.SetAdReward(666); }, "SetAdReward(666)"},
      {"IsRewardedAdAvailableToShow", [](VdAds& a) { a.IsRewardedAdAvailableToShow(); }, "IsRewardedAdAvailableToShow()"},
      {"ShowRewardedAd ignores its argument", [](VdAds& a) { a.ShowRewardedAd("double-coins"); }, "ShowRewardedAd()"},
      {"GetCoinsPressed", [](VdAds& a) { a.GetCoinsPressed([](bool) {}); }, "ShowGetCoinsAd()"},
      {"GetIntProperty", [](VdAds& a) { a.GetIntProperty("freecoins", 7); }, R"(GetIntProperty("freecoins", 7))"},
      {"GetStringProperty", [](VdAds& a) { a.GetStringProperty("k", "d"); }, R"(GetStringProperty("k", "d"))"},
      {"Prompt", [](VdAds& a) { a.Prompt("Buy?", "It costs 500", [](bool) {}); },
       R"(ShowMsgWithCB("Buy?", "It costs 500", "VdAds", "OnPromptResult"))"},
      {"OnShare", [](VdAds& a) { a.OnShare("Skarnorid", "Ride with me"); },
       R"(GetStringProperty("market_url", ")" + share + R"("); Share("Skarnorid", "Ride with me", ")" + share + R"("))"},
      {"saveConsentAccepted", [](VdAds& a) { a.saveConsentAccepted(false); }, "saveConsentAccepted(false)"},
      {"ShowGooglePlus", [](VdAds& a) { a.ShowGooglePlus(); }, "ShowGooglePlusOne()"},
      {"HideGooglePlus", [](VdAds& a) { a.HideGooglePlus(); }, "HideGooglePlusOne()"},
      {"IsGPGAuthenticated", [](VdAds& a) { a.IsGPGAuthenticated(); }, "IsGooglePlayServicesConnected()"},
      {"GetLanguageValue", [](VdAds& a) { a.GetLanguageValue("title"); }, R"(getVDvalues("title", "-"))"},
      {"SetGameNotification", [](VdAds& a) { a.SetGameNotification("Ride", "Come back", 60, 2); },
       R"(AddGameNotification("Ride", "Come back", 60, 2, 0, ""))"},
      {"SetApplicationLanguage", [](VdAds& a) { a.SetApplicationLanguage("es"); }, R"(Setapplicationlanguage("es"))"},
      // No plugin call at all.
      {"OnRate", [](VdAds& a) { a.OnRate("https://example.org/rate"); }, ""},
      {"ShowRate", [](VdAds& a) { EXPECT_TRUE(a.ShowRate()); }, ""},
      {"isConsentAccepted", [](VdAds& a) { EXPECT_TRUE(a.isConsentAccepted()); }, ""},
      {"GetLanguageValue with a default", [](VdAds& a) { EXPECT_EQ(a.GetLanguageValue("p", "es", "fallback"), ""); }, ""},
  };
  // Drops whatever was recorded while the fixture was set up, so the first row sees only its own
  // call.
  recordedCalls();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    r.call(*ads);
    EXPECT_EQ(recordedCalls(), r.expected);
  }
  // Opening a web page leaves no trace among the plugin calls, so it is counted at the opener:
  // exactly one address over the whole table.
  ASSERT_EQ(device::desktopUrlOpener()->opened().size(), 1u);
}

TEST_F(Bridge, MessagesReachEveryListenerInOrderDuplicatesIncluded) {
  ListenerProbe* a = listener("A");
  listener("B");
  // The list is now A, B, A, and every message is expected three times in that order.
  ads->AddListener(a);
  message("onAdLoadClosedResult");
  message("onAdWinClosedResult");
  message("onAdLoseClosedResult");
  message("onAdExitClosedResult");
  message("onAdRewardedClosedResult", "True ");  // passed on unchanged
  // The rewarded text keeps its capital and its trailing space. Together with the separator that
  // makes two spaces between those entries and one at the very end.
  EXPECT_EQ(heardNow(),
            "A:load B:load A:load A:win B:win A:win A:lose B:lose A:lose A:exit B:exit A:exit "
            "A:rewarded True  B:rewarded True  A:rewarded True ");
  ads->RemoveListener(a);  // the first of the two entries
  message("onAdWinClosedResult");
  // Had the later entry been removed instead, the order would be "A:win B:win".
  EXPECT_EQ(heardNow(), "B:win A:win");
  ads->RemoveListener(a);
  ads->RemoveListener(a);  // absent: nothing
  message("onAdWinClosedResult");
  EXPECT_EQ(heardNow(), "B:win");
}

TEST_F(Bridge, ListenersMayChangeTheListWhileAMessageGoesRound) {
  ListenerProbe* a = listener("A");
  ListenerProbe* b = listener("B");
  ListenerProbe* c = listener("C", false);
  // Runs in the middle of the dispatch, during A's own turn, and turns the list A, B into just C.
  a->onWin = [&] {
    ads->RemoveListener(b);
    ads->RemoveListener(a);
    ads->AddListener(c);
  };
  message("onAdWinClosedResult");
  EXPECT_EQ(heardNow(), "A:win");  // B was removed before its turn; C hears the next one
  a->onWin = {};
  message("onAdWinClosedResult");
  EXPECT_EQ(heardNow(), "C:win");
  c->onWin = [&] { ads->RemoveAllListener(); };
  ads->AddListener(a);
  // The list is C, A at this point. C empties it during its turn, so A, still waiting behind it,
  // is not called.
  message("onAdWinClosedResult");
  EXPECT_EQ(heardNow(), "C:win");
  EXPECT_EQ(ads->listenerCount(), 0);
}

TEST_F(Bridge, AListenerThatDiedWithoutUnregisteringHearsNothing) {
  ListenerProbe* a = listener("A");
  listener("B");
  engine.destroy(&a->gameObject());
  frames(1);
  message("onAdRewardedClosedResult", "true");
  EXPECT_EQ(heardNow(), "B:rewarded true");
  // The dead listener is not merely skipped during the dispatch: it no longer counts as registered
  // either.
  EXPECT_EQ(ads->listenerCount(), 1);
}

TEST_F(Bridge, ConsentAnswersAreThreeFieldsOfExactlyTrue) {
  listener("A");
  struct Row {
    const char* data;
    const char* heard;
  };
  // The text is cut at the underscores and each field is compared with "true" exactly, so
  // "True_true_true" starts with a false. "__" has three empty fields and still counts as an
  // answer; a fourth field is ignored; with fewer than three, no listener is called.
  for (const Row& r : std::vector<Row>{{"true_false_true", "A:consent tft"},
                                       {"True_true_true", "A:consent ftt"},
                                       {"false_false_false", "A:consent fff"},
                                       {"__", "A:consent fff"},
                                       {"true_true_true_true", "A:consent ttt"},
                                       {"true_true", ""},
                                       {"", ""},
                                       {"truetruetrue", ""}}) {
    SCOPED_TRACE(r.data);
    log::setQuiet(true);
    message("onConsentResult", r.data);
    log::setQuiet(false);
    EXPECT_EQ(heardNow(), r.heard);
  }
}

TEST_F(Bridge, PendingAnswersAreDeliveredAtMostOnceAndNeverToAScreenThatIsGone) {
  struct Row {
    const char* text;
    // Set in every row, which the dereference at the end of the loop relies on.
    std::optional<bool> value;
  };
  // Unlike the consent fields, the prompt's answer may be written with a capital: "True" is a yes
  // here. Text that is not recognised, or no text, still answers the question, with no.
  for (const Row& r : std::vector<Row>{{"True", true},
                                       {"true", true},
                                       {" FALSE ", false},
                                       {"false", false},
                                       {"yes", false},  // neither: taken as no, never as a yes
                                       {"", false}}) {
    SCOPED_TRACE(r.text);
    std::vector<bool> got;
    // No frame runs inside this loop, so the desktop dialog gets no time to answer and the two
    // messages below are the only answers. The callback refers to a vector that lives for one row
    // only.
    ads->Prompt("t", "m", [&](bool v) { got.push_back(v); });
    LogCapture logs;
    log::setQuiet(true);
    message("OnPromptResult", r.text);
    message("OnPromptResult", "true");  // a repeated answer
    log::setQuiet(false);
    // Two answers were sent but one arrived: the first uses up the pending callback and the second
    // finds none.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], *r.value);
  }
  // No prompt pending: nothing happens.
  message("OnPromptResult", "true");
  message("OnGetCoinsAdClosed", "true");

  // A newer request replaces the older one; a screen that is gone hears nothing.
  int older = 0, newer = 0;
  ads->GetCoinsPressed([&](bool) { ++older; });
  ads->GetCoinsPressed([&](bool) { ++newer; });
  message("OnGetCoinsAdClosed", "true");
  // One answer for two requests. Separate counters show that the older request was dropped, not
  // queued behind the newer one.
  EXPECT_EQ(older, 0);
  EXPECT_EQ(newer, 1);
  // With a player at the screen the dialog and the video wait; the screens that asked go first.
  device::resetServices();
  // Fetched after the reset, so the reference belongs to the services that the rest of the test
  // uses.
  auto& overlays = device::OverlayScreens::instance();
  overlays.setInteractive(true);
  // The dialog would add 1 and the video 10, so a wrong total tells which of them answered a dead
  // screen: 1, 10 or 11 for both.
  int late = 0;
  ListenerProbe* asking = listener("Asking", false);
  // The last argument ties the answer to the component that asked. Once that component is
  // destroyed, the callback must not run, even though the dialog itself is still open.
  ads->Prompt("t", "m", [&](bool) { late += 1; }, asking);
  engine.destroy(&asking->gameObject());
  frames(1);
  // Has to succeed for the test to mean anything: it shows that an answer really was given after
  // the asking screen had gone.
  ASSERT_TRUE(overlays.pressTop("yes"));
  frames(3);
  ListenerProbe* watching = listener("Watching", false);
  ads->GetCoinsPressed([&](bool) { late += 10; }, watching);
  engine.destroy(&watching->gameObject());
  frames(1);
  ASSERT_TRUE(overlays.pressTop("close"));
  frames(3);
  overlays.setInteractive(false);
  EXPECT_EQ(late, 0);
}

TEST_F(Bridge, ALaterCopyDestroysItselfAndTheFirstKeepsItsListeners) {
  listener("A");
  // Shares its name with the first object, so until the copy is gone a lookup by name could find
  // either of the two.
  GameObject* copy = engine.createObject("VdAds");
  copy->addComponent<VdAds>();
  frames(1);
  EXPECT_EQ(VdAds::Instance(), ads);
  EXPECT_EQ(VdAds::GetInstance(), ads);
  // Goes through the lookup by name, so A hearing it shows that the surviving object is the one
  // holding the listeners.
  message("onAdWinClosedResult");
  EXPECT_EQ(heardNow(), "A:win");
}

TEST_F(Bridge, TheDesktopPluginClosesEveryAdItWasAskedFor) {
  listener("A");
  ads->OnLoaded();
  ads->OnWin();
  ads->OnLose();
  ads->OnExitGame();
  // One interstitial shows (the others find it showing and close at once); headless, it
  // closes itself after a couple of seconds.
  for (int i = 0; i < 60 * 4; ++i) frames(1);
  std::vector<std::string> h = heard();
  // Sorted because only the set of answers matters here, not which ad closes first. Four seconds
  // of frames leave time for the one ad that shows; each of the four requests must be answered
  // exactly once.
  std::sort(h.begin(), h.end());
  EXPECT_EQ(joined(h), "A:exit A:load A:lose A:win");
  heard().clear();
  // With ads off (a purchase), the answers come without an ad.
  ads->OnPurchaseCompleted();
  ads->OnWin();
  frames(3);
  EXPECT_EQ(heardNow(), "A:win");
  // No overlay is left on the screen, so the answer did not come from an ad that was still
  // showing.
  EXPECT_TRUE(device::OverlayScreens::instance().overlays().empty());
}

TEST_F(Bridge, ARewardedVideoSaysTrueOnlyWhenWatchedToTheEnd) {
  listener("A");
  auto& overlays = device::OverlayScreens::instance();
  ads->ShowRewardedAd();
  frames(2);
  ASSERT_NE(overlays.findKind("rewarded"), nullptr);
  EXPECT_FALSE(ads->IsRewardedAdAvailableToShow());  // one at a time
  // Six seconds without a touch: the video runs to its end and closes by itself.
  for (int i = 0; i < 60 * 6; ++i) frames(1);
  EXPECT_EQ(heardNow(), "A:rewarded true");
  // Closed half-way by the player: no reward.
  overlays.setInteractive(true);
  ads->ShowRewardedAd();
  // One second in, the video is still running, so the close button ends it early.
  frames(60);
  ASSERT_TRUE(overlays.pressTop("close"));
  frames(3);
  EXPECT_EQ(heardNow(), "A:rewarded false");
  overlays.setInteractive(false);
  // None available: answered at once, without a reward.
  device::desktopVdAdsPlugin()->settings().rewardedAvailable = false;
  EXPECT_FALSE(ads->IsRewardedAdAvailableToShow());
  ads->ShowRewardedAd();
  frames(3);
  EXPECT_EQ(heardNow(), "A:rewarded false");
}

TEST_F(Bridge, RemotePropertiesComeWithTheGamesDefaults) {
  struct Row {
    const char* key;
    int value;
  };
  for (const Row& r : std::vector<Row>{{"HalloweenEnabled", 0},
                                       {"unlock_all_initial_show", 2},
                                       {"unlock_all_repeat_show", 5},
                                       {"full_version_initial_show", 1},
                                       {"full_version_repeat_show", 8},
                                       {"freecoins", 100},
                                       {"splash_crosspromotion_btn_continue", 0},
                                       // The desktop's server turns the splash on, so a new
                                       // install shows the shipped games.
                                       {"splash_crosspromotion_enabled", 1},
                                       {"splash_enable_interstitial", 0},
                                       {"crosspromotion_spenders", 0},
                                       {"cross_promo_mode", 0},
                                       {"cross_promo_exp", 0}}) {
    SCOPED_TRACE(r.key);
    // The default of -99 is not expected by any row, so a property that is not served fails even
    // where the expected value is 0.
    EXPECT_EQ(ads->GetIntProperty(r.key, -99), r.value);
  }
  EXPECT_EQ(ads->GetStringProperty("splash_crosspromotion_ad_order", "?"), "MS2;BR2");
  // Not served: the caller's default.
  EXPECT_EQ(ads->GetIntProperty("no_such_property", 42), 42);
  EXPECT_EQ(ads->GetStringProperty("market_url", "https://x.example/"), "https://x.example/");
  // Served with the wrong kind: the default too.
  device::desktopVdAdsPlugin()->setProperty("freecoins", "lots");
  EXPECT_EQ(ads->GetIntProperty("freecoins", 100), 100);
  device::desktopVdAdsPlugin()->setProperty("HalloweenEnabled", 1);
  // The default passed here is 0, so the 1 can only come from the property just set.
  EXPECT_EQ(ads->GetIntProperty("HalloweenEnabled", 0), 1);
}

TEST_F(Bridge, CrossPromotionStartsOnceTheServerHasAnswered) {
  // Stands in for the real receiver under the same object name, which is how the bridge's message
  // finds it.
  auto* promo = engine.createObject("CrossPromotionManager")->addComponent<PromotionProbe>();
  device::desktopVdAdsPlugin()->settings().crossPromotionAds = "MS2|com.example.game|icon.png";
  frames(2);  // the first frame asks: the plugin has nothing yet
  EXPECT_FALSE(ads->crossPromotionInitialized());
  LogCapture logs;
  // 90 frames are one and a half seconds, comfortably past the one-second answer.
  for (int i = 0; i < 90; ++i) frames(1);  // the server's answer arrives after a second
  EXPECT_TRUE(ads->crossPromotionInitialized());
  EXPECT_EQ(promo->lines, (std::vector<std::string>{"MS2|com.example.game|icon.png"}));
  EXPECT_TRUE(logs.contains("VdAds - Setting crossPromotionAds with line: MS2|com.example.game|icon.png"));
  // The same notice again, after the bridge has been initialised: it must not pass the line on a
  // second time.
  message("onAdsServerRequestCompleted");
  EXPECT_EQ(promo->lines.size(), 1u);  // once
}

TEST_F(Bridge, GamesServiceCallsAuthenticateFirst) {
  auto* games = device::desktopGamesService();
  games->setSignInAnswer(false, "no network");
  LogCapture logs;
  // Not signed in yet, so the request first triggers a login. The login is refused, and the
  // leaderboard must stay closed.
  ads->GPGShowLeaderboards();
  frames(3);
  EXPECT_TRUE(games->shown().empty());
  EXPECT_TRUE(logs.contains("Login failed"));
  EXPECT_TRUE(logs.contains("Error: no network"));
  games->setSignInAnswer(true);
  ads->GPShowAchievements();
  ads->GPGLogin();
  frames(3);
  // Only the achievements appear: the leaderboard request that failed earlier is not kept and
  // replayed once a login succeeds.
  EXPECT_EQ(games->shown(), (std::vector<std::string>{"achievements"}));
  EXPECT_TRUE(logs.contains("Login succes"));
  // Already signed in, so these three reach the service at once and are checked without running a
  // frame.
  ads->GPUnlockAchievement("ach");
  ads->GPUnlockIncrementalAchievement("inc", 3);
  ads->GPGReportScore(1234, "board");
  ASSERT_EQ(games->reports().size(), 3u);
  // Reports are kept in call order, so this is the plain unlock, which is sent as full progress,
  // 100.
  EXPECT_EQ(games->reports()[0].value, 100.0);
  EXPECT_EQ(games->steps("inc"), 3);
}

}  // namespace
}  // namespace sk::test
