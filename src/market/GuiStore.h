// The coin shop: three coin packs sold through the platform store, a rewarded video for coins,
// and the confirmation panels. It reads its touches with the shared touch-button scheme: the
// release acts only on the button the press hit; "Back" runs after _TimerInvoke, the others at
// once. The buttons are also messages of the same names, so scene controls can bind them.
// "RemoveAds" and "UnlockAll" sell the remove-ads and unlock-all items through the store's own
// purchase transactions; each shows only while the player does not own it.
#pragma once
#include <string>

#include "ui/TouchScreen.h"
#include "market/ITransaction.h"
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "services/IVDListener.h"

namespace sk {
class TextMesh;
}

namespace sk::Market {

class GuiStore : public TouchScreen, public IVDListener {
  SK_COMPONENT(GuiStore)

 public:
  static constexpr int kVideoReward = 500;  // coins for a rewarded video watched to the end
  // Ray of 10 through the screen's Layer; the release must land on the pressed button.
  static constexpr TouchVariant kTouch{10, true, true, false, TouchVariant::Run::AfterTimerInvoke};

  GuiStore() : TouchScreen(kTouch) {}

  // Layer and _TimerInvoke come from the touch scheme.
  Handle<GameObject> _btn_Back;
  Handle<GameObject> Rewarded;
  Handle<TextMesh> Coins;
  Handle<TextMesh> Monto;
  Handle<GameObject> PurchaseOk;
  Handle<GameObject> VideoOk;
  Handle<TextMesh> Price1;
  Handle<TextMesh> Price2;
  Handle<TextMesh> Price3;
  // The offers of the items sold through the store's transactions, and their price texts.
  Handle<GameObject> _btn_RemoveAds;
  Handle<GameObject> _btn_UnlockAll;
  Handle<TextMesh> PriceRemoveAds;
  Handle<TextMesh> PriceUnlockAll;
  std::string FullVersionUrl = "https://play.google.com/store/apps/details?id=com.korvenix.skarnorid";

  static void describe(Fields<GuiStore>& f);
  void start() override;
  void update() override;
  void onDestroy() override;

  // Buttons, by object name.
  void pressButton(const std::string& name);
  void ComprarBuyPack1();
  void ComprarBuyPack2();
  void ComprarBuyPack3();
  void pressRewarded();
  void pressCierre();
  void pressCierreVideo();
  void pressBack();
  void onBackKey();

  void mostrarVideo();
  void goBack();
  void showCoins();
  void showOkPurchase(int value);
  // The remove-ads and unlock-all offers shown by what the player owns.
  void showOffers();

  // Shop operations for scene controls.
  void goBuy1();
  void goBuy2();
  void goBuy3();
  void goBuy4();
  void goRemoveAds();
  void goUnlockAll();
  void goRestoreTransactions();
  void goFullVersion();
  void buyCoinsSuccess(ITransaction& t);
  void buyRemoveAdsSuccess(ITransaction& t);
  void buyUnlockAllSuccess(ITransaction& t);
  void VerVideo() {}
  void listenRestoreTransactionsSuccess() {}

  // IVDListener
  void onAdRewardedClosed(const std::string& state) override;

 protected:
  void onBack() override { onBackKey(); }

 private:
  void setActive(const Handle<GameObject>& o, bool on);
  bool showing(const Handle<GameObject>& o) const;
  void setText(const Handle<TextMesh>& t, const std::string& s);
  void paid();
  // The platform's prices, once its catalogue has answered (it may still be starting).
  bool showPrices();
  TransactionHandler handler(void (GuiStore::*fn)(ITransaction&));
  bool listening_ = false;
  bool pricesShown_ = false;
};

}  // namespace sk::Market
