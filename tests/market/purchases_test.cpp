// Real-money purchases: the purchase manager over the desktop purchase framework (its
// confirmation accepted or cancelled), what each product grants, purchases delivered twice, the
// inventory library's own platform purchases, and the coin shop screen.
#include <gtest/gtest.h>

#include "MarketKit.h"
#include "ui/GuiTestKit.h"
#include "market/GuiStore.h"
#include "market/IAPManager.h"
#include "market/TransactionIAP.h"
#include "platform/device/Overlay.h"
#include "platform/render/TextMesh.h"

namespace sk::test {

// Stands in for the screens the purchase manager and the shop tell about a purchase.
class PaidProbe : public Component {
  SK_COMPONENT(PaidProbe)
 public:
  int buySuccess = 0;
  int adsRemoved = 0;
  // Binds the two message names to the counters, so a message sent by name to the object that
  // carries this probe can be checked as a number.
  static void describe(Fields<PaidProbe>& f) {
    f.message("buySuccess", &PaidProbe::onBuySuccess).message("OnAdsRemoved", &PaidProbe::onAdsRemoved);
  }
  void onBuySuccess() { ++buySuccess; }
  void onAdsRemoved() { ++adsRemoved; }
};
SK_REGISTER_COMPONENT(PaidProbe)

namespace {

using namespace Market;
using Answer = device::DesktopPurchaseFramework::Answer;

constexpr const char* kPack1 = "com.korvenix.skarnorid.pack1";

// Builds a new Shop for each row and sets its coins to 0, so the balance checked is the grant of
// that one product.
TEST(Purchases, EachProductGrantsWhatItSells) {
  // The flag everything drives three checks at once: the unlockall quantity, ownership of C1 and
  // the upgrade level of C1. A null log means the log is not looked at.
  struct Row {
    std::string id;
    float coins;
    int removeadsPref;
    int buySuccess;
    int adsOff;
    bool everything;
    const char* log;
  };
  // Product ids are compared with their case: the upper-case pack id has to grant nothing and be
  // reported as unrecognized, just like the empty id.
  const std::vector<Row> rows = {
      {kPack1, 20000, 0, 0, 0, false, nullptr},
      {"com.korvenix.skarnorid.pack2", 90000, 0, 0, 0, false, nullptr},
      {"com.korvenix.skarnorid.pack3", 235000, 0, 0, 0, false, nullptr},
      {"com.korvenix.skarnorid.removeads", 0, 1, 1, 1, false, nullptr},
      // Sold for money, so it grants what it sells: every motorcycle and upgrade, no ads.
      {"com.korvenix.skarnorid.unlockall", 0, 0, 0, 1, true, nullptr},
      {"COM.KORVENIX.SKARNORID.PACK1", 0, 0, 0, 0, false, "Unrecognized product: 'COM.KORVENIX.SKARNORID.PACK1'"},
      {"", 0, 0, 0, 0, false, "Unrecognized product: ''"},
  };
  // Numbers the deliveries t1 to t7, because a transaction id that was seen before is not credited
  // again.
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    Shop shop("grants");
    // The removeads row expects one buySuccess on this object, so it has to exist under this name
    // before the purchase is processed.
    auto* probe = shop.engine->createObject("GuiEndGame")->addComponent<PaidProbe>();
    shop.store->setCoins(0);
    // Drops the bridge calls made while the shop started, so the SetAdsEnabled count below belongs
    // to this purchase.
    device::desktopBridge()->clearCalls();
    LogCapture logs;
    // Complete is expected for the unknown ids too: it says the delivery is dealt with, not that
    // something was granted.
    EXPECT_EQ(shop.iap->ProcessPurchase(delivered(r.id, "t" + std::to_string(++n))),
              device::PurchaseProcessingResult::Complete);
    EXPECT_EQ(shop.store->Coins(), r.coins);
    EXPECT_EQ(shop.engine->prefs().getInt("removeads", 0), r.removeadsPref);
    EXPECT_EQ(probe->buySuccess, r.buySuccess);
    EXPECT_EQ(int(device::desktopBridge()->callsOf("SetAdsEnabled").size()), r.adsOff);
    EXPECT_EQ(shop.quantity("unlockall"), r.everything ? 1 : 0);
    EXPECT_EQ(shop.quantity("C1"), r.everything ? 1 : 0);
    EXPECT_EQ(shop.store->FindUpgradeTicket(1, 0)->upgradeLevel(), r.everything ? 3 : 0);
    if (r.log) {
      EXPECT_TRUE(logs.contains(r.log)) << logs.text();
    }
    // What was granted is in the file already.
    shop.relaunch();
    EXPECT_EQ(shop.store->Coins(), r.coins);
  }
}

// The transaction id decides what counts as a repeat. Here txn-1 arrives three times and pays
// once, then txn-2 pays for the same product again: 20000 + 20000 = 40000.
TEST(Purchases, APurchaseDeliveredTwiceIsCreditedOnce) {
  Shop shop("twice");
  shop.store->setCoins(0);
  shop.framework().deliver(kPack1, "txn-1");
  shop.framework().deliver(kPack1, "txn-1");
  shop.frames(3);
  EXPECT_EQ(shop.store->Coins(), 20000);
  // Also after a restart of the game, when the platform delivers it once more.
  shop.relaunchAll();
  // This id was credited before the restart, so it can be recognised only if the credited ids
  // outlive the running game.
  shop.framework().deliver(kPack1, "txn-1");
  shop.framework().deliver(kPack1, "txn-2");
  shop.frames(3);
  EXPECT_EQ(shop.store->Coins(), 40000);
}

TEST(Purchases, ConfirmationAcceptedCreditsAndCancelledGrantsNothing) {
  Shop shop("confirm");
  // Purchases are refused until the framework has answered the initialisation, so the rest of the
  // test would mean nothing without this.
  ASSERT_TRUE(shop.iap->IsInitialized());
  EXPECT_EQ(shop.iap->getProducePriceFromStore(kPack1), "$0.99");
  shop.store->setCoins(0);
  auto& overlays = device::OverlayScreens::instance();
  overlays.setInteractive(true);  // a player at the screen: the confirmation waits
  ASSERT_TRUE(shop.iap->BuyProductID(kPack1));
  shop.frames(2);
  ASSERT_TRUE(shop.framework().confirmationOpen());
  EXPECT_EQ(overlays.findKind("purchase")->text, "$0.99");
  // Capturing starts after the purchase was requested, so the failure line found below comes from
  // the answer.
  LogCapture logs;
  ASSERT_TRUE(shop.framework().answer(Answer::Cancel));
  shop.frames(3);
  EXPECT_EQ(shop.store->Coins(), 0);
  EXPECT_TRUE(logs.contains("OnPurchaseFailed: FAIL. Product: '" + std::string(kPack1) + "', PurchaseFailureReason: UserCancelled"))
      << logs.text();

  // A cancelled purchase must not block the next one: the same product is requested again and gets
  // a confirmation of its own.
  ASSERT_TRUE(shop.iap->BuyProductID(kPack1));
  shop.frames(2);
  ASSERT_TRUE(shop.framework().answer(Answer::Accept));
  EXPECT_EQ(shop.store->Coins(), 0);  // the answer comes later
  shop.frames(3);
  EXPECT_EQ(shop.store->Coins(), 20000);
  // The overlay service is one shared instance, so the flag is set back and does not stay on for
  // later tests in the same process.
  overlays.setInteractive(false);
}

TEST(Purchases, RefusedBeforeInitialisationAndForUnknownProducts) {
  {
  // Lives in its own block, so this economy is destroyed before the Shop below is built.
  Economy eco("refused");
  // Set before the manager is created, so that its initialisation meets the failure. The first
  // BuyProductID then falls in the gap before any answer, and the frames after it bring the
  // failure itself.
  device::desktopPurchaseFramework()->setInitializeFailure(device::InitializationFailureReason::AppNotKnown);
  LogCapture logs;
  auto* iap = eco.engine->createObject("IAPManager")->addComponent<IAPManager>();
  EXPECT_FALSE(iap->BuyProductID(kPack1));
  EXPECT_TRUE(logs.contains("BuyProductID FAIL. Not initialized."));
  eco.frames(4);
  EXPECT_TRUE(logs.contains("OnInitializeFailed InitializationFailureReason:AppNotKnown")) << logs.text();
  EXPECT_FALSE(iap->IsInitialized());
  // Without an initialised framework the price is an empty string, so a caller can show it without
  // a check of its own.
  EXPECT_EQ(iap->getProducePriceFromStore(kPack1), "");
  iap->RestorePurchases();
  EXPECT_TRUE(logs.contains("RestorePurchases FAIL. Not initialized."));
  }
  Shop shop("unknown");
  LogCapture more;
  // This manager is initialised, so the refusal now comes from the product look-up and has a
  // different log line from the one above.
  EXPECT_FALSE(shop.iap->BuyProductID("com.korvenix.skarnorid.pack9"));
  EXPECT_TRUE(more.contains("BuyProductID: FAIL. Not purchasing product"));
  shop.iap->RestorePurchases();
  // The line carries the platform's name, so this check passes only where the game reports itself
  // as LinuxPlayer.
  EXPECT_TRUE(more.contains("RestorePurchases FAIL. Not supported on this platform. Current = LinuxPlayer"));
}

TEST(Purchases, TheLibrarysOwnPlatformPurchasesGoThroughTheFramework) {
  Shop shop("library");
  shop.store->setCoins(0);
  int paid = 0;
  // Queues the answer ahead of time, so the confirmation does not wait for a player.
  shop.framework().scriptAnswers({Answer::Accept});
  shop.store->BuyCoins("coins1", 50000, [&](ITransaction&) { ++paid; });
  // The purchase is registered under the ticket's product id, "p.coins1", and not under the ticket
  // id "coins1". It counts as waiting until the frames below bring the answer.
  EXPECT_TRUE(shop.iap->libraryPurchaseWaiting("p.coins1"));
  shop.frames(4);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(shop.store->Coins(), 50000);
  EXPECT_EQ(shop.quantity("coins1"), 1);
  EXPECT_EQ(shop.quantity("removeads"), 1);  // any coin pack removes ads
  // Cancelled: the failure reaches that transaction only, and nothing is granted.
  int failed = 0;
  shop.framework().scriptAnswers({Answer::Cancel});
  // Made by hand instead of through BuyUnlockAll, so the test can listen to the Fail event of this
  // one transaction.
  auto t = std::make_shared<TransactionUnlockAll>(shop.ticket("unlockall"), true);
  t->Fail.add([&](ITransaction&) { ++failed; });
  shop.store->Buy(t);
  shop.frames(4);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(shop.quantity("unlockall"), 0);
  // A failure has to clear the waiting entry as well, or the product would still look pending when
  // it is bought again below.
  EXPECT_FALSE(shop.iap->libraryPurchaseWaiting("p.unlockall"));
  // Accepted through the ready-made operation: everything is unlocked, and saved.
  shop.framework().scriptAnswers({Answer::Accept});
  // The callback is empty on purpose: granting and saving must not depend on somebody listening.
  shop.store->BuyUnlockAll({});
  shop.frames(4);
  EXPECT_EQ(shop.quantity("unlockall"), 1);
  shop.relaunch();
  EXPECT_EQ(shop.quantity("C1"), 1);
  // Unchanged by the unlock, and the coin pack is not paid a second time by the relaunch.
  EXPECT_EQ(shop.store->Coins(), 50000);
}

// ---- the coin shop screen ----

struct ShopScreen : Shop {
  explicit ShopScreen(const std::string& name) : Shop(name), kit(*engine) {
    // The four offers stand two units apart on y = 0. The tests tap by these coordinates, so {-1,
    // 0} is BuyPack2 and {3, 0} is Rewarded; moving a button means changing the taps.
    for (auto [n, x] : {std::pair{"BuyPack1", -3.f}, {"BuyPack2", -1.f}, {"BuyPack3", 1.f}, {"Rewarded", 3.f}})
      kit.button(n, {x, 0});
    kit.button("Back", {-4, 3});
    // Each panel is a parent object with its close button as a child, so hiding the panel takes
    // the button away with it.
    purchaseOk = engine->createObject("PurchaseOk");
    kit.button("bt-cierre", {0, -3}, {1, 1}, kUiLayer, 1, &purchaseOk->transform());
    videoOk = engine->createObject("VideoOk");
    kit.button("bt-cierre-video", {2, -3}, {1, 1}, kUiLayer, 1, &videoOk->transform());
    purchaseOk->setActive(false);
    videoOk->setActive(false);
    GameObject* o = engine->createObject("GuiStore");
    screen = o->addComponent<GuiStore>();
    // Layer is a bit mask and not a layer number, hence the shift.
    screen->Layer = 1 << kUiLayer;
    screen->Rewarded = engine->find("Rewarded");
    screen->PurchaseOk = purchaseOk;
    screen->VideoOk = videoOk;
    screen->Coins = engine->createObject("Coins")->addComponent<TextMesh>();
    screen->Monto = engine->createObject("Monto")->addComponent<TextMesh>();
    screen->Price1 = engine->createObject("Price1")->addComponent<TextMesh>();
    // The screen's purchase tests count OnAdsRemoved on an object of this name, while the product
    // test above listens on GuiEndGame.
    paidProbe = engine->createObject("CrossPromotionManager")->addComponent<PaidProbe>();
    // Lets the new components run before a test touches them.
    kit.frames(2);
  }
  // One call is one key press: a new input frame is begun first, then the key is pressed, and the
  // engine frame that follows sees it.
  void back() {
    engine->input().beginFrame();
    engine->input().pressBack();
    engine->frame(kFrame);
  }
  // A default argument cannot refer to another parameter, so an x of 1e9 stands for "release where
  // it was pressed" and is replaced in the body.
  void tap(Vec2 at, Vec2 releaseAt = {1e9f, 0}) {
    if (releaseAt.x > 1e8f) releaseAt = at;
    kit.frame({{0, TouchPhase::Began, at}});
    kit.frame({{0, TouchPhase::Ended, releaseAt}});
  }
  // Built on the engine of the Shop base, which is constructed before this member and destroyed
  // after it.
  GuiKit kit;
  GameObject* purchaseOk = nullptr;
  GameObject* videoOk = nullptr;
  GuiStore* screen = nullptr;
  PaidProbe* paidProbe = nullptr;
};

TEST(CoinShop, APackBoughtWithTheButtonShowsTheConfirmationPanel) {
  ShopScreen s("shop_buy");
  s.store->setCoins(1234);
  // The balance was set directly in the store, so the screen is asked to draw it.
  s.screen->showCoins();
  EXPECT_EQ(s.screen->Coins->text, "1,234");
  EXPECT_EQ(s.screen->Price1->text, "$0.99");
  // Two answers for one intended purchase: if the slipped tap below did buy something, it would be
  // accepted and the check for 1234 coins would catch it.
  s.framework().scriptAnswers({Answer::Accept, Answer::Accept});
  s.tap({-3, 0}, {-1, 0});  // pressed on one pack, released on another: nothing
  s.kit.frames(4);
  EXPECT_EQ(s.store->Coins(), 1234);
  s.tap({-3, 0});
  s.kit.frames(4);
  EXPECT_EQ(s.store->Coins(), 21234);
  EXPECT_TRUE(s.purchaseOk->activeSelf());
  EXPECT_EQ(s.screen->Monto->text, "20,000");
  EXPECT_EQ(s.screen->Coins->text, "21,234");
  EXPECT_EQ(s.paidProbe->adsRemoved, 1);
  s.tap({0, -3});  // bt-cierre
  EXPECT_FALSE(s.purchaseOk->activeSelf());
}

TEST(CoinShop, APurchaseCompletingAfterTheShopClosedIsStillCreditedAndSaved) {
  ShopScreen s("shop_gone");
  s.store->setCoins(0);
  s.framework().scriptAnswers({Answer::Accept});
  s.tap({-1, 0});  // BuyPack2
  // The screen goes away between the tap and the answer, so crediting and saving have to work
  // without it. The panel is a separate object and stays hidden, as nobody is left to show it.
  s.engine->destroy(&s.screen->gameObject());
  s.kit.frames(4);
  EXPECT_EQ(s.store->Coins(), 90000);
  EXPECT_FALSE(s.purchaseOk->activeSelf());
  s.relaunch();
  EXPECT_EQ(s.store->Coins(), 90000);
}

TEST(CoinShop, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  ShopScreen s("shop_video");
  s.store->setCoins(0);
  ASSERT_TRUE(s.engine->find("Rewarded"));  // offered: a video is available
  // None of these may pay: a different case, an empty text and a 1 do not count as watched.
  for (const char* state : {"false", "True", "", "1"}) {
    s.engine->find("VdAds")->sendMessage("onAdRewardedClosedResult", MsgArg(std::string(state)));
    EXPECT_EQ(s.store->Coins(), 0) << state;
  }
  // Watched through the desktop plugin (headless: to the end).
  s.tap({3, 0});
  EXPECT_FALSE(s.screen->Rewarded->activeSelf());
  // Runs at most 420 frames, 7 seconds at 60 a second, and stops as soon as the panel appears, so
  // a video that never pays fails the check instead of hanging the test.
  for (int i = 0; i < 60 * 7 && !s.videoOk->activeSelf(); ++i) s.kit.frame();
  EXPECT_TRUE(s.videoOk->activeSelf());
  EXPECT_EQ(s.store->Coins(), 500);
  s.tap({2, -3});  // bt-cierre-video: the offer comes back when a video is available
  EXPECT_FALSE(s.videoOk->activeSelf());
  EXPECT_TRUE(s.screen->Rewarded->activeSelf());
  s.relaunch();
  EXPECT_EQ(s.store->Coins(), 500);
}

TEST(CoinShop, TheBackKeyClosesAPanelBeforeLeaving) {
  ShopScreen s("shop_back");
  // Both panels are open at once, which shows the order: each press closes one, the purchase panel
  // first, and only a press with none open leaves the screen.
  s.purchaseOk->setActive(true);
  s.videoOk->setActive(true);
  LogCapture logs;
  log::setQuiet(true);
  s.back();
  EXPECT_FALSE(s.purchaseOk->activeSelf());
  EXPECT_TRUE(s.videoOk->activeSelf());
  s.back();
  EXPECT_FALSE(s.videoOk->activeSelf());
  EXPECT_FALSE(logs.contains("SceneWorkShop"));
  s.back();
  log::setQuiet(false);
  // The garage scene is not part of this test's content: its load is what the log shows.
  EXPECT_TRUE(logs.contains("SceneWorkShop")) << logs.text();
}

}  // namespace
}  // namespace sk::test
