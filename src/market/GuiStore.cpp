/*
 * Runs the coin shop: buttons start purchases or a rewarded video, and the results update the coin
 * count, the popups and the offers. Purchases take two routes: the ComprarBuyPack methods go
 * through IAPManager, while the goBuy methods, goRemoveAds and goUnlockAll go through Store with a
 * callback that refreshes the screen. start binds the buttons and registers the screen as an ad
 * listener, which onDestroy has to undo. A closed video comes back through onAdRewardedClosed,
 * which grants the coins. Prices may be ready later than the screen, so update keeps asking for
 * them.
 */
#include "market/GuiStore.h"

#include "ui/NumberFormat.h"
#include "market/IAPManager.h"
#include "market/SceneLookup.h"
#include "market/Store.h"
#include "platform/Engine.h"
#include "platform/device/Device.h"
#include "platform/render/TextMesh.h"
#include "core/Configuration.h"
#include "services/VdAds.h"

namespace sk::Market {

SK_REGISTER_COMPONENT(GuiStore)

void GuiStore::describe(Fields<GuiStore>& f) {
  // A pointer to an inherited member has its base class in its type, so these two are cast to the
  // GuiStore member type that the other entries have.
  f.field("Layer", static_cast<int GuiStore::*>(&TouchScreen::Layer))
      .field("_TimerInvoke", static_cast<float GuiStore::*>(&TouchScreen::_TimerInvoke))
      .field("_btn_Back", &GuiStore::_btn_Back)
      .field("Rewarded", &GuiStore::Rewarded)
      .field("Coins", &GuiStore::Coins)
      .field("Monto", &GuiStore::Monto)
      .field("PurchaseOk", &GuiStore::PurchaseOk)
      .field("VideoOk", &GuiStore::VideoOk)
      .field("Price1", &GuiStore::Price1)
      .field("Price2", &GuiStore::Price2)
      .field("Price3", &GuiStore::Price3)
      .field("_btn_RemoveAds", &GuiStore::_btn_RemoveAds)
      .field("_btn_UnlockAll", &GuiStore::_btn_UnlockAll)
      .field("PriceRemoveAds", &GuiStore::PriceRemoveAds)
      .field("PriceUnlockAll", &GuiStore::PriceUnlockAll)
      .field("FullVersionUrl", &GuiStore::FullVersionUrl)
      // The buttons, as the objects are named.
      .message("BuyPack1", &GuiStore::ComprarBuyPack1)
      .message("BuyPack2", &GuiStore::ComprarBuyPack2)
      .message("BuyPack3", &GuiStore::ComprarBuyPack3)
      .message("Rewarded", &GuiStore::pressRewarded)
      .message("bt-cierre", &GuiStore::pressCierre)
      .message("bt-cierre-video", &GuiStore::pressCierreVideo)
      .message("Back", &GuiStore::pressBack)
      .message("pressButton", &GuiStore::pressButton)
      .message("onBackKey", &GuiStore::onBackKey)
      // The operations.
      .message("ComprarBuyPack1", &GuiStore::ComprarBuyPack1)
      .message("ComprarBuyPack2", &GuiStore::ComprarBuyPack2)
      .message("ComprarBuyPack3", &GuiStore::ComprarBuyPack3)
      .message("mostrarVideo", &GuiStore::mostrarVideo)
      .message("goBack", &GuiStore::goBack)
      .message("showCoins", &GuiStore::showCoins)
      .message("showOkPurchase", &GuiStore::showOkPurchase)
      .message("goBuy1", &GuiStore::goBuy1)
      .message("goBuy2", &GuiStore::goBuy2)
      .message("goBuy3", &GuiStore::goBuy3)
      .message("goBuy4", &GuiStore::goBuy4)
      .message("goRemoveAds", &GuiStore::goRemoveAds)
      .message("goUnlockAll", &GuiStore::goUnlockAll)
      .message("goRestoreTransactions", &GuiStore::goRestoreTransactions)
      .message("goFullVersion", &GuiStore::goFullVersion)
      .message("VerVideo", &GuiStore::VerVideo)
      .message("listenRestoreTransactionsSuccess", &GuiStore::listenRestoreTransactionsSuccess);
}

void GuiStore::start() {
  onButton("BuyPack1", [this] { ComprarBuyPack1(); }, true);
  onButton("BuyPack2", [this] { ComprarBuyPack2(); }, true);
  onButton("BuyPack3", [this] { ComprarBuyPack3(); }, true);
  onButton("Rewarded", [this] { pressRewarded(); }, true);
  onButton("bt-cierre", [this] { pressCierre(); }, true);
  onButton("bt-cierre-video", [this] { pressCierreVideo(); }, true);
  onButton("RemoveAds", [this] { goRemoveAds(); }, true);
  onButton("UnlockAll", [this] { goUnlockAll(); }, true);
  onButton("Back", [this] { goBack(); });  // after _TimerInvoke, cancelled with the screen
  VdAds* ads = VdAds::Instance();
  setActive(Rewarded, ads && ads->IsRewardedAdAvailableToShow());
  showCoins();
  if (ads) {
    // The bridge is given a raw pointer to this screen, so it has to be taken back before the
    // screen goes; listening_ records that there is something to take back.
    ads->AddListener(this);
    listening_ = true;
  }
  pricesShown_ = showPrices();
  showOffers();
}

void GuiStore::update() {
  TouchScreen::update();
  if (!pricesShown_) pricesShown_ = showPrices();
}

bool GuiStore::showPrices() {
  IAPManager* iap = IAPManager::Instance();
  // Returning false makes update call again on the next frame; the first true stops the retries.
  if (!iap || !iap->IsInitialized()) return false;
  setText(Price1, iap->getProducePriceFromStore(iap->getIdCoinPack1()));
  setText(Price2, iap->getProducePriceFromStore(iap->getIdCoinPack2()));
  setText(Price3, iap->getProducePriceFromStore(iap->getIdCoinPack3()));
  setText(PriceRemoveAds, iap->getProducePriceFromStore(iap->RemoveAds));
  setText(PriceUnlockAll, iap->getProducePriceFromStore(iap->UnlockAll));
  return true;
}

void GuiStore::showOffers() {
  Store* s = Store::Instance();
  auto owned = [s](const char* id) {
    TicketPtr t = s ? s->FindTicket(id) : nullptr;
    // A quantity other than zero counts as owned, so a negative one does too.
    return t && t->Quantity() != 0;
  };
  // Either record is enough, the ticket in the store or the flag in the preferences, so the offer
  // stays hidden when just one of them is set.
  bool noAds = owned("removeads") || engine().prefs().getInt(Configuration::kRemoveAds, 0) != 0;
  setActive(_btn_RemoveAds, !noAds);
  setActive(_btn_UnlockAll, !owned("unlockall"));
}

void GuiStore::onDestroy() {
  TouchScreen::onDestroy();
  // The bridge is looked up again here, since it may have gone before this screen.
  if (listening_)
    if (VdAds* ads = VdAds::Instance()) ads->RemoveListener(this);
  listening_ = false;
}

// Presses a button by name, without a touch. Back goes through pressBack, which adds the delay
// itself, whereas the binding in start calls goBack directly because onButton has already waited.
// A name not listed here does nothing.
void GuiStore::pressButton(const std::string& name) {
  if (name == "BuyPack1") ComprarBuyPack1();
  else if (name == "BuyPack2") ComprarBuyPack2();
  else if (name == "BuyPack3") ComprarBuyPack3();
  else if (name == "Rewarded") pressRewarded();
  else if (name == "bt-cierre") pressCierre();
  else if (name == "bt-cierre-video") pressCierreVideo();
  else if (name == "Back") pressBack();
}

void GuiStore::ComprarBuyPack1() {
  if (IAPManager* iap = IAPManager::Instance()) iap->BuyCoinPack1();
}
void GuiStore::ComprarBuyPack2() {
  if (IAPManager* iap = IAPManager::Instance()) iap->BuyCoinPack2();
}
void GuiStore::ComprarBuyPack3() {
  if (IAPManager* iap = IAPManager::Instance()) iap->BuyCoinPack3();
}

void GuiStore::pressRewarded() {
  // Hidden before the video is asked for, so the button cannot be pressed twice for one ad.
  // pressCierreVideo shows it again if another ad is available.
  setActive(Rewarded, false);
  mostrarVideo();
}

void GuiStore::pressCierre() { setActive(PurchaseOk, false); }

void GuiStore::pressCierreVideo() {
  setActive(VideoOk, false);
  VdAds* ads = VdAds::Instance();
  if (ads && ads->IsRewardedAdAvailableToShow()) setActive(Rewarded, true);
}

void GuiStore::pressBack() { invoke("goBack", _TimerInvoke, [this] { goBack(); }); }

// Closes one layer for each press: the purchase popup first, then the video popup. With neither
// open it leaves the shop at once, without the delay of pressBack.
void GuiStore::onBackKey() {
  if (showing(PurchaseOk)) setActive(PurchaseOk, false);
  else if (showing(VideoOk)) setActive(VideoOk, false);
  else goBack();
}

void GuiStore::mostrarVideo() {
  if (VdAds* ads = VdAds::Instance()) ads->ShowRewardedAd("");
}

void GuiStore::goBack() { engine().loadScene(Configuration::Instance().GetSceneWorkShopString()); }

void GuiStore::showCoins() {
  Store* s = Store::Instance();
  setText(Coins, formatNumber(s ? double(s->Coins()) : 0.0, 0));
}

// The value is only displayed, not granted: the balance is read from Store, so the coins have to
// be added before this call for the count to include them.
void GuiStore::showOkPurchase(int value) {
  showCoins();
  setActive(PurchaseOk, true);
  setText(Monto, formatNumber(value, 0));
  paid();
}

// Wraps a member function as a callback that Store can hold. The handle is resolved when the
// callback runs, not when it is made, so no raw pointer to the screen is kept.
TransactionHandler GuiStore::handler(void (GuiStore::*fn)(ITransaction&)) {
  // The purchase may finish after the shop has closed: then nobody is told.
  Handle<GuiStore> self(this);
  return [self, fn](ITransaction& t) {
    if (GuiStore* s = self.get()) (s->*fn)(t);
  };
}

// Like the other Store purchases below, this only starts the purchase. The screen changes when
// Store calls the handler, here buyCoinsSuccess.
void GuiStore::goBuy1() {
  if (Store* s = Store::Instance()) s->BuyCoins("coins1", 50000, handler(&GuiStore::buyCoinsSuccess));
}
void GuiStore::goBuy2() {
  if (Store* s = Store::Instance()) s->BuyCoins("coins2", 125000, handler(&GuiStore::buyCoinsSuccess));
}
void GuiStore::goBuy3() {
  if (Store* s = Store::Instance()) s->BuyCoins("coins3", 275000, handler(&GuiStore::buyCoinsSuccess));
}
void GuiStore::goBuy4() {
  if (Store* s = Store::Instance()) s->BuyCoins("coins4", 450000, handler(&GuiStore::buyCoinsSuccess));
}
void GuiStore::goRemoveAds() {
  if (Store* s = Store::Instance()) s->buyRemoveAds(handler(&GuiStore::buyRemoveAdsSuccess));
}
void GuiStore::goUnlockAll() {
  if (Store* s = Store::Instance()) s->BuyUnlockAll(handler(&GuiStore::buyUnlockAllSuccess));
}
void GuiStore::goRestoreTransactions() {
  if (Store* s = Store::Instance()) s->restoreTransactions();
}
void GuiStore::goFullVersion() { device::urlOpener().open(FullVersionUrl); }

void GuiStore::buyCoinsSuccess(ITransaction&) {
  paid();
  showCoins();
  showOffers();  // a coin pack bought this way also removes ads
}
void GuiStore::buyRemoveAdsSuccess(ITransaction&) {
  paid();
  showOffers();
}
void GuiStore::buyUnlockAllSuccess(ITransaction&) {
  paid();
  showCoins();
  showOffers();
}

// Sent after coin packs and the unlock as well as after the removal of ads, in spite of the
// message's name.
void GuiStore::paid() { sendToFirstAnswering(engine(), "OnAdsRemoved"); }

void GuiStore::onAdRewardedClosed(const std::string& state) {
  // The result arrives as text, and nothing but the exact word true earns the reward; a video
  // closed with another state changes nothing.
  if (state != "true") return;
  if (Store* s = Store::Instance()) {
    s->Give(s->FindCoin(), kVideoReward);
    // Saved together with the grant, so the reward does not wait for some later save to be kept.
    s->Save();
  }
  showCoins();
  setActive(VideoOk, true);
}

void GuiStore::setActive(const Handle<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

// Reads the object's own switch, unlike menu::showing, which also needs the parents to be active.
// A popup switched on under a hidden parent therefore still counts here, and the back key closes
// it first.
bool GuiStore::showing(const Handle<GameObject>& o) const {
  GameObject* g = o.get();
  return g && g->activeSelf();
}

void GuiStore::setText(const Handle<TextMesh>& t, const std::string& s) {
  if (TextMesh* m = t.get()) m->setText(s);
}

}  // namespace sk::Market
