// Real-money purchases through the platform's purchase framework: registers the game's
// products, reads their localised prices, starts purchases and grants what they sell when the
// framework reports them complete. A purchase delivered twice is credited once: the transaction
// ids credited are recorded in the inventory, in the same save as the credit, and a purchase is
// confirmed to the framework only once that save is on disk.
//
// It is also the billing bridge of the inventory library: a platform-store transaction started
// through the Store (remove ads from the menu, unlock all, coin packs bound to the shop) is
// requested from the framework here and hears its outcome.
//
// One instance for the whole process: it survives scene loads and a later copy destroys itself.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "market/ITransaction.h"
#include "platform/Fields.h"
#include "platform/device/PurchaseFramework.h"

namespace sk::Market {

class IAPManager : public Component {
  SK_COMPONENT(IAPManager)

 public:
  static IAPManager* Instance();

  // Product ids and rewards (designer values; the ids must match the platform store's).
  std::string CoinPack1 = "com.korvenix.skarnorid.pack1";
  std::string CoinPack2 = "com.korvenix.skarnorid.pack2";
  std::string CoinPack3 = "com.korvenix.skarnorid.pack3";
  std::string RemoveAds = "com.korvenix.skarnorid.removeads";
  std::string UnlockAll = "com.korvenix.skarnorid.unlockall";
  int rewardPack1 = 20000;
  int rewardPack2 = 90000;
  int rewardPack3 = 235000;

  static void describe(Fields<IAPManager>& f);
  void awake() override;
  void start() override;
  void onDestroy() override;

  bool IsInitialized() const { return m_StoreController && m_StoreExtensionProvider; }
  void InitializePurchasing();
  void BuyCoinPack1() { BuyProductID(CoinPack1); }
  void BuyCoinPack2() { BuyProductID(CoinPack2); }
  void BuyCoinPack3() { BuyProductID(CoinPack3); }
  void BuyRemoveAds() { BuyProductID(RemoveAds); }
  void BuyUnlockAll() { BuyProductID(UnlockAll); }
  // False when the purchase could not be started (logged).
  bool BuyProductID(const std::string& productId);
  std::string getIdCoinPack1() const { return CoinPack1; }
  std::string getIdCoinPack2() const { return CoinPack2; }
  std::string getIdCoinPack3() const { return CoinPack3; }
  // The localised price text; empty while not initialised or for an unknown product.
  std::string getProducePriceFromStore(const std::string& id) const;
  void RestorePurchases();

  // The framework's listener calls.
  void OnInitialized(device::StoreController* controller, device::ExtensionProvider* extensions);
  void OnInitializeFailed(device::InitializationFailureReason reason);
  device::PurchaseProcessingResult ProcessPurchase(const device::PurchaseEventArgs& e);
  void OnPurchaseFailed(const device::Product& product, device::PurchaseFailureReason reason);

  // The billing bridge: requests the product of a waiting library transaction.
  void startLibraryPurchase(const TransactionPtr& t);
  bool libraryPurchaseWaiting(const std::string& productId) const { return m_libraryPending.count(productId) != 0; }

 private:
  class Listener;
  void grantUnlockAll();
  static void libraryFailed(const TransactionPtr& t, const std::string& why);
  static void librarySucceeded(const TransactionPtr& t);

  device::StoreController* m_StoreController = nullptr;
  device::ExtensionProvider* m_StoreExtensionProvider = nullptr;
  std::shared_ptr<Listener> m_listener;
  std::map<std::string, TransactionPtr> m_libraryPending;  // product id -> waiting transaction
  bool m_primary = false;
  bool m_initializing = false;
};

}  // namespace sk::Market
