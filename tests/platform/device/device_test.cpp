// The desktop stand-ins of the phone's services behave like the real peers: they answer later,
// between frames, with exactly the named messages; their overlay screens take the input; the
// purchase framework confirms, fails and delivers again; only safe addresses open; the data
// file is found by the phone's rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/device/Device.h"
#include "platform/device/Overlay.h"
#include "platform/device/PeerScheduler.h"

namespace sk::test {

// Stands where the game's "VdAds" object stands and writes down what the plugin sends it.
class PluginInbox : public Component {
  SK_COMPONENT(PluginInbox)
 public:
  // Messages in the order they arrived, each flattened to one string, so that a test can compare a
  // whole exchange with a literal list.
  std::vector<std::string> got;
  static void describe(Fields<PluginInbox>& f) {
    // These five share one handler without an argument: a test can count them but not tell one
    // from another.
    for (const char* m : {"onAdLoadClosedResult", "onAdWinClosedResult", "onAdLoseClosedResult", "onAdExitClosedResult",
                          "onAdsServerRequestCompleted"})
      f.message(m, &PluginInbox::none);
    // These handlers take the message's text, and it follows the kind: "OnPromptResult" sent with
    // "true" is written down as "prompt true".
    f.message("onAdRewardedClosedResult", &PluginInbox::rewarded)
        .message("OnGetCoinsAdClosed", &PluginInbox::coins)
        .message("OnPromptResult", &PluginInbox::prompt);
  }
  // The message name is not passed to a handler, so each kind records itself.
  void none() { got.push_back("closed"); }
  void rewarded(const std::string& s) { got.push_back("rewarded " + s); }
  void coins(const std::string& s) { got.push_back("coins " + s); }
  void prompt(const std::string& s) { got.push_back("prompt " + s); }
};
SK_REGISTER_COMPONENT(PluginInbox)

namespace {

using device::JavaArg;

// The fixture holds the engine, the listening object and the current plugin. SetUp prepares the
// first two once per test, while fresh() can run again inside a test that walks through a table of
// rows.
struct Peers : ::testing::Test {
  void SetUp() override {
    // The purchase framework keeps its record of payments in the data folder: a folder of the
    // test's own, never the player's.
    dataDir = std::filesystem::temp_directory_path() / ("sk_device_" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would bring its payment record along,
    // so it goes before the new one is made.
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    engine.setDataDir(dataDir.string());
    // A screen of 1000 by 1000 makes touch positions easy to read: {950, 950} lies at 95 % of the
    // width and of the height.
    engine.input().setScreenSize(1000, 1000);
    inbox = engine.createObject("VdAds")->addComponent<PluginInbox>();
    // The listening list repeats the eight names that PluginInbox describes. A name missing here
    // would be dropped on its way, even though the component has a handler for it.
    device::listenToPlugins("VdAds", {"onAdLoadClosedResult", "onAdWinClosedResult", "onAdLoseClosedResult",
                                      "onAdExitClosedResult", "onAdsServerRequestCompleted", "onAdRewardedClosedResult",
                                      "OnGetCoinsAdClosed", "OnPromptResult"});
    // The call is virtual, so for a test on Purchases it also sets up the store. The inbox must
    // exist by now, since fresh() clears it.
    fresh();
  }
  // New peers, nothing queued, nothing heard.
  virtual void fresh() {
    device::resetServices();
    inbox->got.clear();
    // The pointer is fetched again after each reset, because the one held before belongs to the
    // previous set of peers.
    plugin = device::desktopVdAdsPlugin();
    ASSERT_NE(plugin, nullptr);
    // The completed server request is recorded as "closed" like the ads' messages, so one arriving
    // within a test would spoil the counts. A million seconds is far more than the frames here add
    // up to.
    plugin->settings().serverRequestSeconds = 1e6;  // keep the server's answer out of the way
  }
  void TearDown() override {
    device::resetServices();
    std::filesystem::remove_all(dataDir);
  }
  std::filesystem::path dataDir;
  // The method is looked up by its name and the kinds of its arguments at run time. A call that
  // matches nothing compiles all the same; it is logged and yields an empty value.
  device::JavaValue call(const std::string& method, std::vector<JavaArg> args = {}) {
    return device::javaBridge().callStatic("com.vandrel.VdAds", method, args);
  }
  // Time passes only by dt per frame, without waiting: at the default step frames(60 * 4) is four
  // seconds for the peers. Input is begun before each frame, as the tests that send touches by
  // hand also do.
  void frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) {
      engine.input().beginFrame();
      engine.frame(dt);
    }
  }
  // Reading empties the inbox, so the next expectation sees only what arrived since this one.
  std::vector<std::string> take() {
    auto g = inbox->got;
    inbox->got.clear();
    return g;
  }
  Engine engine;
  PluginInbox* inbox = nullptr;
  device::DesktopVdAdsPlugin* plugin = nullptr;
};

// Each row sends five requests and expects five messages, whether an ad was shown, could not be
// found or was switched off. A game that waits for the closing message would otherwise hang in the
// rows without an ad.
TEST_F(Peers, EveryInterstitialRequestGetsExactlyOneClosingMessage) {
  struct Row {
    const char* what;
    std::function<void(device::DesktopVdAdsPlugin&)> arrange;
    int framesBeforeAnswer;  // at least this many frames pass before it arrives
  };
  const std::vector<Row> rows = {
      {"an ad shows and closes itself", [](auto&) {}, 60},
      {"no ad to show", [](auto& p) { p.settings().interstitialFill = false; }, 0},
      {"ads switched off", [](auto&) { device::javaBridge().callStatic("com.vandrel.VdAds", "SetAdsEnabled", {false}); }, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Peers are renewed for each row, so that ads without fill or switched off in one row do not
    // carry over to the next.
    fresh();
    // The arrangement must follow fresh(), which replaces the plugin whose settings it changes.
    r.arrange(*plugin);
    // OnDie appears twice, with two and with three arguments, because the bridge tells overloads
    // apart by their arguments. The five requests go out with no frame between them.
    for (auto& [m, args] : std::vector<std::pair<std::string, std::vector<JavaArg>>>{
             {"OnLoaded", {}}, {"OnWin", {1, 1}}, {"OnDie", {1, 1}}, {"OnDie", {1, 1, true}}, {"OnapplicationExit", {}}})
      call(m, args);
    EXPECT_TRUE(take().empty());  // never at once
    frames(r.framesBeforeAnswer);
    frames(60 * 4);
    EXPECT_EQ(take().size(), 5u);
    // Another four quiet seconds show that no request is answered a second time.
    frames(60 * 4);
    EXPECT_TRUE(take().empty());
  }
}

// Plugin messages are outside text: they reach only the objects that listen for them, and only
// the messages each listens for; whatever else they name is dropped.
TEST_F(Peers, PluginMessagesReachOnlyTheListenersAndTheirOperations) {
  // This object has the same handlers as "VdAds", so only its absence from the listening list can
  // keep the message from it.
  auto* other = engine.createObject("Store")->addComponent<PluginInbox>();
  LogCapture logs;
  log::setQuiet(true);
  device::sendMessageToObject("Store", "onAdWinClosedResult");       // an object that does not listen
  device::sendMessageToObject("VdAds", "OnDestroy");                 // a listener, not its operation
  device::sendMessageToObject("VdAds", "OnPromptResult", "true");    // what it listens for
  frames(2);
  log::setQuiet(false);
  EXPECT_TRUE(other->got.empty());
  EXPECT_EQ(take(), (std::vector<std::string>{"prompt true"}));
  // Two messages are dropped and logged, the one for "Store" and the "OnDestroy"; the third is
  // delivered and leaves no such line.
  EXPECT_EQ(logs.count("is dropped"), 2) << logs.text();
}

// A long session does not grow the desktop peers with every call they ever heard.
TEST_F(Peers, TheDesktopPeersKeepOnlyARecentHistory) {
  for (int i = 0; i < 5000; ++i) call("SaveEvent", {std::string("Game"), std::string("Run"), std::string("Step"), std::to_string(i)});
  auto* bridge = device::desktopBridge();
  // The history may grow to twice the kept number before it is cut back, so the checks accept a
  // range instead of one exact size.
  EXPECT_LE(bridge->calls().size(), 2 * device::DesktopJavaBridge::kCallsKept);
  EXPECT_GE(bridge->calls().size(), device::DesktopJavaBridge::kCallsKept);
  EXPECT_LE(plugin->events().size(), 2 * device::DesktopVdAdsPlugin::kEventsKept);
  ASSERT_FALSE(plugin->events().empty());
  // Each event is itself a list of texts. The last text of the last event is the counter of the
  // final call, 4999 for a loop of 5000.
  EXPECT_EQ(plugin->events().back().back(), "4999");  // the newest is there
}

TEST_F(Peers, AnOverlayTakesTheInputAndClosesByTouchOrBackKey) {
  auto& overlays = device::OverlayScreens::instance();
  // With a player present the ad stays until it is dismissed, whereas the interstitial test above
  // relies on it closing by itself.
  overlays.setInteractive(true);
  call("OnWin", {1, 1});
  // The request is carried out between frames, so the screen can be found only after some have
  // run.
  frames(2);
  const device::Overlay* ad = overlays.findKind("interstitial");
  ASSERT_NE(ad, nullptr);
  // Ten seconds, well beyond the four within which the unattended ads above had closed.
  frames(600);  // a player is there: it waits
  ASSERT_NE(overlays.findKind("interstitial"), nullptr);
  // A touch outside the close button does nothing, and the scene does not see it.
  engine.input().beginFrame();
  engine.input().touchEvent(0, TouchPhase::Began, {500, 500});
  engine.frame(1.f / 60.f);
  // The list is empty although a touch began in this very frame: the overlay took it before the
  // scene could read it.
  EXPECT_TRUE(engine.input().touches().empty());
  ASSERT_NE(overlays.findKind("interstitial"), nullptr);
  frames(1);
  // The close button (top right).
  engine.input().beginFrame();
  // Both coordinates are near their maximum, so y grows upwards here. The finger has a new number,
  // separate from the earlier touch in the middle.
  engine.input().touchEvent(1, TouchPhase::Began, {950, 950});
  engine.frame(1.f / 60.f);
  frames(3);
  EXPECT_EQ(overlays.findKind("interstitial"), nullptr);
  EXPECT_EQ(take(), (std::vector<std::string>{"closed"}));
  // A yes/no dialog: the back key says no.
  call("ShowMsgWithCB", {std::string("Buy?"), std::string("500 coins"), std::string("VdAds"), std::string("OnPromptResult")});
  frames(2);
  ASSERT_NE(overlays.findKind("prompt"), nullptr);
  EXPECT_EQ(overlays.findKind("prompt")->title, "Buy?");
  engine.input().beginFrame();
  // Leaving by the back key still produces an answer, "false", so whoever asked is not left
  // waiting.
  engine.input().pressBack();
  engine.frame(1.f / 60.f);
  frames(3);
  EXPECT_EQ(take(), (std::vector<std::string>{"prompt false"}));
  // The overlay screens are one shared instance, so the setting is put back for tests that need
  // ads to close by themselves.
  overlays.setInteractive(false);
}

TEST_F(Peers, ARewardedVideoRewardsOnlyAWatchToTheEnd) {
  auto& overlays = device::OverlayScreens::instance();
  // The amount is given as int32_t because the bridge matches methods by the kind of each
  // argument.
  call("SetAdReward", {int32_t(666)});
  call("ShowRewardedAd");
  frames(2);
  ASSERT_NE(overlays.findKind("rewarded"), nullptr);
  // While one video is on the screen, no other is offered.
  EXPECT_FALSE(device::asBool(call("IsRewardedAdAvailableToShow")));
  frames(60 * 6);
  EXPECT_EQ(take(), (std::vector<std::string>{"rewarded true"}));
  EXPECT_TRUE(device::asBool(call("IsAdRewardAvailable")));
  EXPECT_EQ(device::asInt(call("GetAdReward")), 666);
  // Reading the reward also uses it up: the first call gives 666 and the second 0, so a repeated
  // query cannot pay twice.
  EXPECT_EQ(device::asInt(call("GetAdReward")), 0);  // paid once
  // Given up half-way (headless setting), through the free-coins path.
  plugin->settings().headlessWatchToEnd = false;
  // The same kind of video started this way reports through "OnGetCoinsAdClosed", hence "coins"
  // instead of "rewarded" in the inbox.
  call("ShowGetCoinsAd");
  frames(60 * 6);
  EXPECT_EQ(take(), (std::vector<std::string>{"coins false"}));
  EXPECT_FALSE(device::asBool(call("IsAdRewardAvailable")));
  // The video runs on real time: a frozen world does not stop it.
  plugin->settings().headlessWatchToEnd = true;
  // At this scale six seconds of frames advance the game's clock by about 0.00006 seconds. The
  // video can finish only if it counts unscaled time.
  engine.time().timeScale = 0.00001f;
  call("ShowRewardedAd");
  frames(60 * 6);
  EXPECT_EQ(take(), (std::vector<std::string>{"rewarded true"}));
}

TEST_F(Peers, PropertiesComeFromTheSettingsFileAndScriptedAnswersWin) {
  // The default passed is 0, so an answer of 8 must have come from the settings.
  EXPECT_EQ(device::asInt(call("GetIntProperty", {std::string("full_version_repeat_show"), int32_t(0)})), 8);
  EXPECT_EQ(device::asInt(call("GetIntProperty", {std::string("absent"), int32_t(-4)})), -4);
  // 1 << 40 is 1099511627776, above the largest 32-bit value of 2147483647, so the caller's 3
  // comes back instead of a truncated number.
  plugin->setProperty("big", int64_t(1) << 40);  // not an int: the default
  EXPECT_EQ(device::asInt(call("GetIntProperty", {std::string("big"), int32_t(3)})), 3);
  EXPECT_EQ(device::asString(call("GetStringProperty", {std::string("absent"), std::string("d")})), "d");
  plugin->scriptReturn("IsBannerShowing", true);
  EXPECT_TRUE(device::asBool(call("IsBannerShowing")));
  // Calls that match no method of the class (name or argument kinds) are logged, like Java's.
  LogCapture logs;
  log::setQuiet(true);
  // OnWin exists with two integers but not with one. The mismatch gives the empty alternative of
  // the value, not an exception.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(call("OnWin", {int32_t(1)})));
  device::javaBridge().callStatic("com.vandrel.Missing", "Anything");
  log::setQuiet(false);
  EXPECT_TRUE(logs.contains("Java method not found: com.vandrel.VdAds.OnWin"));
  EXPECT_TRUE(logs.contains("Java class not found: com.vandrel.Missing"));
  EXPECT_GE(device::desktopBridge()->callsOf("GetIntProperty").size(), 3u);
}

// ---- the purchase framework ----

struct Listener : device::StoreListener {
  // Every callback adds one line here, so the order of calls can be compared as well as their
  // content.
  std::vector<std::string> heard;
  // Null until initialisation succeeds; a failed one leaves it untouched.
  device::StoreController* controller = nullptr;
  // What ProcessPurchase returns. Complete settles the purchase at once, while Pending leaves it
  // among the unconfirmed ones to be delivered again.
  device::PurchaseProcessingResult answer = device::PurchaseProcessingResult::Complete;
  // Copies of the products, so a transaction id can still be compared after later purchases.
  std::vector<device::Product> purchases;
  void OnInitialized(device::StoreController* c, device::ExtensionProvider*) override {
    controller = c;
    heard.push_back("initialized");
  }
  void OnInitializeFailed(device::InitializationFailureReason r) override {
    heard.push_back(std::string("init failed ") + device::toString(r));
  }
  device::PurchaseProcessingResult ProcessPurchase(const device::PurchaseEventArgs& e) override {
    heard.push_back("purchase " + e.purchasedProduct.definitionId);
    purchases.push_back(e.purchasedProduct);
    return answer;
  }
  void OnPurchaseFailed(const device::Product& p, device::PurchaseFailureReason r) override {
    heard.push_back("failed " + p.definitionId + " " + device::toString(r));
  }
};

struct Purchases : Peers {
  void fresh() override {
    Peers::fresh();
    // The record of payments lives in a file and outlasts a reset of the services. Left in place,
    // an unconfirmed purchase from an earlier row would be delivered again during the next init().
    std::filesystem::remove(dataDir / device::DesktopPurchaseFramework::kLedgerFile);  // a platform with no history
    framework = device::desktopPurchaseFramework();
    // With "autoAnswer" set to "none" a purchase waits until the test calls answer() or has
    // scripted one. "gone" is listed but unavailable, which separates that case from an id that is
    // not listed.
    framework->configure(nlohmann::json::parse(R"({"products": [
      {"id": "pack", "title": "Coins", "price": "$0.99", "amount": 0.99, "currency": "USD"},
      {"id": "gone", "price": "$5", "available": false}], "confirmation": {"autoAnswer": "none"}})"));
    listener = std::make_shared<Listener>();
  }
  void init() {
    // "unlisted" is registered here but absent from the configured products. The result comes
    // between frames, hence the two frames that follow.
    framework->initialize(listener, {{"pack"}, {"gone"}, {"unlisted"}});
    frames(2);
  }
  device::DesktopPurchaseFramework* framework = nullptr;
  std::shared_ptr<Listener> listener;
  using Answer = device::DesktopPurchaseFramework::Answer;
};

TEST_F(Purchases, TheCatalogueCarriesTheListedPricesAndAvailability) {
  init();
  ASSERT_EQ(listener->heard, (std::vector<std::string>{"initialized"}));
  auto* c = listener->controller;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->productWithId("pack")->localizedPriceString, "$0.99");
  EXPECT_TRUE(c->productWithId("pack")->availableToPurchase);
  EXPECT_FALSE(c->productWithId("gone")->availableToPurchase);
  // A registered id without a catalogue entry still yields a product, one that cannot be bought.
  // An id that was never registered yields null, as checked next.
  EXPECT_FALSE(c->productWithId("unlisted")->availableToPurchase);
  EXPECT_EQ(c->productWithId("never registered"), nullptr);
  EXPECT_EQ(c->all().size(), 3u);
}

TEST_F(Purchases, EachFlowEndsInOneAnswer) {
  struct Row {
    const char* what;
    std::function<void(Purchases&)> act;
    std::vector<std::string> heard;
  };
  const std::vector<Row> rows = {
      {"accepted", [](Purchases& t) { t.framework->initiatePurchase("pack"); t.frames(2); t.framework->answer(Answer::Accept); },
       {"purchase pack"}},
      {"cancelled", [](Purchases& t) { t.framework->initiatePurchase("pack"); t.frames(2); t.framework->answer(Answer::Cancel); },
       {"failed pack UserCancelled"}},
      {"declined", [](Purchases& t) { t.framework->scriptAnswers({Answer::Decline}); t.framework->initiatePurchase("pack"); },
       {"failed pack PaymentDeclined"}},
      {"not for sale", [](Purchases& t) { t.framework->initiatePurchase("gone"); }, {"failed gone ProductUnavailable"}},
      {"unknown", [](Purchases& t) { t.framework->initiatePurchase("what"); }, {"failed what ProductUnavailable"}},
      {"one at a time",
       [](Purchases& t) {
         // The second request arrives while the first is open and fails at once with
         // ExistingPurchasePending. The first is untouched and completes when accepted, so the
         // failure is heard before the purchase.
         t.framework->initiatePurchase("pack");
         t.framework->initiatePurchase("pack");
         t.frames(2);
         t.framework->answer(Answer::Accept);
       },
       {"failed pack ExistingPurchasePending", "purchase pack"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fresh();
    init();
    // Drops the "initialized" line, so that a row lists only what its own action caused.
    listener->heard.clear();
    r.act(*this);
    frames(4);
    EXPECT_EQ(listener->heard, r.heard);
  }
}

TEST_F(Purchases, AFailedInitialisationIsReported) {
  // The failure is set before init(), since it decides how that attempt ends.
  framework->setInitializeFailure(device::InitializationFailureReason::PurchasingUnavailable);
  init();
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"init failed PurchasingUnavailable"}));
}

TEST_F(Purchases, APurchaseLeftPendingOrUnheardComesAgainAtTheNextStart) {
  init();
  listener->answer = device::PurchaseProcessingResult::Pending;
  // The answer is scripted beforehand, so the purchase goes through without a call to answer().
  framework->scriptAnswers({Answer::Accept});
  framework->initiatePurchase("pack");
  frames(4);
  ASSERT_EQ(listener->purchases.size(), 1u);
  const std::string txn = listener->purchases[0].transactionID;
  EXPECT_FALSE(txn.empty());
  EXPECT_EQ(framework->unconfirmed().size(), 1u);
  // The game went away before confirming; the next start hears it again, same transaction.
  listener->heard.clear();
  listener->answer = device::PurchaseProcessingResult::Complete;
  // No fresh() comes before this second init(): the record of payments must survive for the
  // purchase to be found again.
  init();
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"initialized", "purchase pack"}));
  EXPECT_EQ(listener->purchases.back().transactionID, txn);
  EXPECT_TRUE(framework->unconfirmed().empty());
  // A listener that is gone hears nothing; the purchase waits for the next one.
  framework->scriptAnswers({Answer::Accept});
  framework->initiatePurchase("pack");
  // The test gives up its only pointer before the answer is delivered. The framework must not keep
  // the listener alive, or the purchase would be completed instead of waiting.
  listener.reset();
  frames(4);
  EXPECT_EQ(framework->unconfirmed().size(), 1u);
  // Transaction ids never repeat.
  EXPECT_NE(framework->unconfirmed()[0].transactionID, txn);
}

// ---- addresses and files ----

TEST(UrlOpening, OnlyHttpHttpsAndTheStoresOwnSchemeOpen) {
  struct Row {
    const char* url;
    bool opens;
  };
  // The refused rows differ from the accepted ones in a single point each: another scheme, no
  // host, one slash missing, a space or a line break inside, or no scheme. Letter case in the
  // scheme makes no difference.
  for (const Row& r : std::vector<Row>{{"https://play.google.com/store/apps/details?id=com.korvenix.skarnorid", true},
                                       {"http://example.org/", true},
                                       {"HTTPS://EXAMPLE.ORG/", true},
                                       {"market://details?id=com.korvenix.skarnorid", true},
                                       {"file:///etc/passwd", false},
                                       {"javascript:alert(1)", false},
                                       {"intent://x", false},
                                       {"https://", false},
                                       {"https:/example.org", false},
                                       {"https://exa mple.org/", false},
                                       {"https://example.org/\n--flag", false},
                                       {"", false},
                                       {"example.org", false}}) {
    SCOPED_TRACE(r.url);
    // A new opener for each row, so its list holds at most this row's address.
    device::DesktopUrlOpener o;
    log::setQuiet(true);
    EXPECT_EQ(o.open(r.url), r.opens);
    log::setQuiet(false);
    EXPECT_EQ(o.opened().size(), r.opens ? 1u : 0u);
  }
}

struct FakeStorage : device::AppStorage {
  // Empty stands for a phone that reports no internal folder, which makes the search move on to
  // the cards.
  std::optional<std::string> internal;
  std::vector<std::string> present;
  std::optional<std::string> internalFilesDir() override { return internal; }
  std::string persistentDataPath() override { return "/persistent"; }
  // A path exists when the test has listed it, so no real file is touched.
  bool exists(const std::string& p) override { return std::find(present.begin(), present.end(), p) != present.end(); }
};

TEST(DataFiles, ThePhonesPathRules) {
  FakeStorage s;
  s.internal = "/data/files";
  s.present = {"/mnt/ext_sd/Android/data/com.ostrevan.tolvarine/files/inv.json"};
  // The internal path is not listed as present while the card's is, so the internal folder wins
  // without a check that the file is there.
  EXPECT_EQ(device::resolveDataFile(s, "inv.json"), "/data/files/inv.json");  // internal always wins
  s.internal.reset();
  EXPECT_EQ(device::resolveDataFile(s, "inv.json"), "/mnt/ext_sd/Android/data/com.ostrevan.tolvarine/files/inv.json");
  s.present.push_back("/mnt/external_sd/Android/data/com.ostrevan.tolvarine/files/inv.json");
  // This path was added last and still wins: the order of the search belongs to the rule, not to
  // the list of files.
  EXPECT_EQ(device::resolveDataFile(s, "inv.json"), "/mnt/external_sd/Android/data/com.ostrevan.tolvarine/files/inv.json");
  s.present.clear();
  // With no copy found, the persistent folder is the answer even though the file does not exist
  // there yet.
  EXPECT_EQ(device::resolveDataFile(s, "inv.json"), "/persistent/inv.json");
  for (auto [name, plain] : std::vector<std::pair<const char*, bool>>{
           {"inventory.json", true}, {"", false}, {"..", false}, {"../x", false}, {"a/b", false}, {"a\\b", false}}) {
    SCOPED_TRACE(name);
    // A plain name has no separator of either kind and is neither empty nor "..", so joining it to
    // a folder cannot lead out of that folder.
    EXPECT_EQ(device::isPlainFileName(name), plain);
  }
}

TEST(DataFiles, OnTheDesktopTheDataFolderHoldsThem) {
  device::resetServices();
  Engine e;
  // Once the engine has a data folder, the default storage resolves to it with no further setup.
  e.setDataDir("/tmp/sk-data");
  EXPECT_EQ(device::resolveDataFile(device::appStorage(), "inventory.json"), "/tmp/sk-data/inventory.json");
}

}  // namespace
}  // namespace sk::test
