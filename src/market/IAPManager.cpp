/*
 * Turns purchases reported by the platform's purchase framework into coins, unlocks or the end of
 * ads, and passes requests the other way. The instance that wins the singleton check creates a
 * listener, hands it over with the product list, and can sell once the controller comes back.
 * Requests go through BuyProductID; their outcome arrives later in ProcessPurchase or
 * OnPurchaseFailed. A library transaction waits meanwhile in m_libraryPending under its product
 * id. ProcessPurchase records the transaction id with the credit and answers Complete only after a
 * successful save.
 */
#include "market/IAPManager.h"

#include <algorithm>

#include "market/GuiStore.h"
#include "market/IAPListener.h"
#include "market/SceneLookup.h"
#include "market/Store.h"
#include "market/TransactionIAP.h"
#include "market/TransactionIAPPack.h"
#include "platform/Log.h"
#include "platform/Singleton.h"
#include "platform/device/Device.h"
#include "services/VdAds.h"

namespace sk::Market {

SK_REGISTER_COMPONENT(IAPManager)

// Forwards the framework's calls while the manager lives; a purchase that arrives with no
// manager stays pending and comes again.
class IAPManager::Listener : public device::StoreListener {
 public:
  explicit Listener(IAPManager* m) : owner(m) {}
  // The listener is shared with the framework and may outlive the manager; the handle then yields
  // null, where a raw pointer would dangle.
  Handle<IAPManager> owner;
  void OnInitialized(device::StoreController* c, device::ExtensionProvider* x) override {
    if (auto* m = owner.get()) m->OnInitialized(c, x);
  }
  void OnInitializeFailed(device::InitializationFailureReason r) override {
    if (auto* m = owner.get()) m->OnInitializeFailed(r);
  }
  device::PurchaseProcessingResult ProcessPurchase(const device::PurchaseEventArgs& e) override {
    auto* m = owner.get();
    return m ? m->ProcessPurchase(e) : device::PurchaseProcessingResult::Pending;
  }
  void OnPurchaseFailed(const device::Product& p, device::PurchaseFailureReason r) override {
    if (auto* m = owner.get()) m->OnPurchaseFailed(p, r);
  }
};

IAPManager* IAPManager::Instance() { return singletonInstance<IAPManager>(); }

void IAPManager::describe(Fields<IAPManager>& f) {
  f.field("CoinPack1", &IAPManager::CoinPack1)
      .field("CoinPack2", &IAPManager::CoinPack2)
      .field("CoinPack3", &IAPManager::CoinPack3)
      .field("RemoveAds", &IAPManager::RemoveAds)
      .field("UnlockAll", &IAPManager::UnlockAll)
      .field("rewardPack1", &IAPManager::rewardPack1)
      .field("rewardPack2", &IAPManager::rewardPack2)
      .field("rewardPack3", &IAPManager::rewardPack3)
      .message("BuyCoinPack1", &IAPManager::BuyCoinPack1)
      .message("BuyCoinPack2", &IAPManager::BuyCoinPack2)
      .message("BuyCoinPack3", &IAPManager::BuyCoinPack3)
      .message("BuyRemoveAds", &IAPManager::BuyRemoveAds)
      .message("BuyUnlockAll", &IAPManager::BuyUnlockAll)
      .message("IsInitialized", &IAPManager::IsInitialized)
      .message("RestorePurchases", &IAPManager::RestorePurchases);
}

void IAPManager::awake() {
  // A later copy stops here with m_primary false and no listener, which keeps start and
  // InitializePurchasing from registering the products again.
  if (!keepFirstInstance(this)) return;
  m_primary = true;
  m_listener = std::make_shared<Listener>(this);
}

void IAPManager::start() {
  if (m_primary && !m_StoreController) InitializePurchasing();
}

void IAPManager::onDestroy() {
  // Waiting library purchases can no longer be answered here.
  auto pending = std::move(m_libraryPending);
  // A moved-from map has no guaranteed content, so it is emptied explicitly. The loop walks the
  // local map, which Fail handlers calling back cannot change.
  m_libraryPending.clear();
  for (auto& [id, t] : pending) libraryFailed(t, "the purchase manager closed");
  m_listener.reset();
}

void IAPManager::InitializePurchasing() {
  if (IsInitialized() || m_initializing || !m_listener) return;
  std::vector<device::ProductDefinition> defs;
  auto add = [&](const std::string& id) {
    if (id.empty()) return;
    for (auto& d : defs)
      if (d.id == id) return;
    // Every product is registered as consumable, remove-ads and unlock-all included; what the
    // player owns is kept in the preferences and the inventory.
    defs.push_back({id, device::ProductType::Consumable});
  };
  for (auto* id : {&CoinPack1, &CoinPack2, &CoinPack3, &RemoveAds, &UnlockAll}) add(*id);
  // The inventory library's own platform products (its coin packs), so the bridge can sell them.
  if (Store* s = Store::Instance())
    for (auto& t : s->items())
      if (t->IsIAP()) add(t->IdIAP());
  // Set before the call: if the framework answered from inside initialize, setting it afterwards
  // would undo that answer and block later attempts.
  m_initializing = true;
  device::purchaseFramework().initialize(m_listener, defs);
}

void IAPManager::OnInitialized(device::StoreController* controller, device::ExtensionProvider* extensions) {
  log::info("OnInitialized: PASS");
  m_initializing = false;
  // Both pointers are stored before the hub is told, because a BillingSupported subscriber may ask
  // for a price or buy at once.
  m_StoreController = controller;
  m_StoreExtensionProvider = extensions;
  IAPListener::Instance().Billing_Supported();
}

void IAPManager::OnInitializeFailed(device::InitializationFailureReason reason) {
  m_initializing = false;
  log::info(std::string("OnInitializeFailed InitializationFailureReason:") + device::toString(reason));
  // Tell the library: the store stops counting on billing and waiting purchases fail.
  IAPListener::Instance().Billing_NotSupported(device::toString(reason));
}

// True means only that the request went to the framework. The outcome arrives separately, so
// nothing may be granted on this result.
bool IAPManager::BuyProductID(const std::string& productId) {
  if (!IsInitialized()) {
    log::info("BuyProductID FAIL. Not initialized.");
    return false;
  }
  const device::Product* p = m_StoreController->productWithId(productId);
  if (p && p->availableToPurchase) {
    log::info("Purchasing product asychronously: '" + p->definitionId + "'");
    m_StoreController->initiatePurchase(p->definitionId);
    return true;
  }
  log::info("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
  return false;
}

std::string IAPManager::getProducePriceFromStore(const std::string& id) const {
  if (!IsInitialized()) return {};
  const device::Product* p = m_StoreController->productWithId(id);
  return p ? p->localizedPriceString : std::string();
}

void IAPManager::RestorePurchases() {
  if (!IsInitialized()) {
    log::info("RestorePurchases FAIL. Not initialized.");
    return;
  }
  if (m_StoreExtensionProvider->hasAppleExtensions()) {
    log::info("RestorePurchases started ...");
    m_StoreExtensionProvider->restoreTransactions([](bool ok) {
      log::info(std::string("RestorePurchases continuing: ") + (ok ? "True" : "False") +
                ". If no further messages, no purchases available to restore.");
    });
    return;
  }
  log::info("RestorePurchases FAIL. Not supported on this platform. Current = " + device::purchaseFramework().platformName());
}

// Called inside the saveOnce block of ProcessPurchase, so the unlock is saved with the transaction
// id. A catalogue without the ticket does not stop the unlock.
void IAPManager::grantUnlockAll() {
  Store* store = Store::Instance();
  if (!store) return;
  if (auto t = store->FindTicket("unlockall")) t->setQuantity(1);
  store->unlockAll();  // every motorcycle, every upgrade, no ads; saves
  if (VdAds* ads = VdAds::Instance()) ads->OnPurchaseCompleted();
}

// Pending leaves the purchase open for another delivery and Complete ends it. The checks run in
// order: transaction id, a store that can save, an earlier credit; only then is anything granted.
device::PurchaseProcessingResult IAPManager::ProcessPurchase(const device::PurchaseEventArgs& e) {
  using Result = device::PurchaseProcessingResult;
  const std::string& id = e.purchasedProduct.definitionId;
  const std::string& txn = e.purchasedProduct.transactionID;
  // Without its id a purchase cannot be told from its next delivery: it is not credited, and
  // left unconfirmed the platform gives the money back.
  if (txn.empty()) {
    log::warning("ProcessPurchase: '" + id + "' arrived without a transaction id; refused and left unconfirmed");
    return Result::Pending;
  }
  Store* store = Store::Instance();
  // The record of what was credited is saved with the inventory: without one that can be
  // saved, nothing is credited and the platform delivers the purchase again later.
  if (!store || !store->canSave()) {
    log::warning("ProcessPurchase: the inventory cannot be saved now; '" + id + "' is left pending");
    return Result::Pending;
  }
  // A purchase whose save failed is already credited, so its next delivery only retries the save
  // instead of adding, say, another 20000 coins.
  if (store->isCredited(txn)) {
    log::info("ProcessPurchase: '" + id + "' was already credited; delivered again, not counted again");
    // Confirmed only once the record of it is on disk.
    return store->Save() ? Result::Complete : Result::Pending;
  }
  TransactionPtr library;
  // Taken out before it hears of success: left in the map, it would make startLibraryPurchase
  // refuse the same product when a Success handler asks for it. After a restart the map is empty
  // and library stays null.
  if (auto it = m_libraryPending.find(id); it != m_libraryPending.end()) {
    library = it->second;
    m_libraryPending.erase(it);
  }
  // With the header's values the second pack gives 90000, while remove-ads and unlock-all give 0
  // and are settled by the branches below.
  const int reward = id == CoinPack1 ? rewardPack1 : id == CoinPack2 ? rewardPack2 : id == CoinPack3 ? rewardPack3 : 0;
  bool known = true;
  // The credit and the record of it reach the file in one write.
  const bool saved = store->saveOnce([&] {
    store->recordCredited(txn, id);
    if (reward > 0) {
      store->Give(store->FindCoin(), reward);
    } else if (id == RemoveAds) {
      engine().prefs().setInt("removeads", 1);
      sendToFirstAnswering(engine(), "buySuccess");
      if (VdAds* ads = VdAds::Instance()) ads->OnPurchaseCompleted();
    } else if (id == UnlockAll && !library) {
      grantUnlockAll();  // what the offer sells; a waiting library transaction grants it itself
    }
    // A waiting transaction delivers what it sold. Without one, a product that is neither a game
    // pack nor an offer is left to the store, whose false result is logged as unrecognised.
    if (library) librarySucceeded(library);
    else if (reward == 0 && id != RemoveAds && id != UnlockAll) known = store->grantProduct(id);
  });
  if (!known) log::info("ProcessPurchase: FAIL. Unrecognized product: '" + id + "'");
  if (reward > 0)
    if (auto* shop = engine().findObjectOfType<GuiStore>()) shop->showOkPurchase(reward);
  if (!saved || (id == RemoveAds && !engine().prefs().flush())) {
    log::warning("ProcessPurchase: '" + id + "' is credited but not yet on disk; it is confirmed when it is");
    return Result::Pending;
  }
  return Result::Complete;
}

void IAPManager::OnPurchaseFailed(const device::Product& product, device::PurchaseFailureReason reason) {
  log::info("OnPurchaseFailed: FAIL. Product: '" + product.storeSpecificId +
            "', PurchaseFailureReason: " + device::toString(reason));
  // Only the transaction that asked for this product hears of its failure.
  if (auto it = m_libraryPending.find(product.definitionId); it != m_libraryPending.end()) {
    // Copied because erase drops the map's reference, and erased before the call so that a Fail
    // handler can request the product again.
    TransactionPtr t = it->second;
    m_libraryPending.erase(it);
    libraryFailed(t, device::toString(reason));
  }
}

void IAPManager::startLibraryPurchase(const TransactionPtr& t) {
  if (!t || !t->Ticket()) return;
  const std::string product = t->Ticket()->IdIAP();
  // Outcomes are matched by product id, so two waiting transactions for one product could not be
  // told apart. The second fails at once and the first keeps waiting.
  if (m_libraryPending.count(product)) {
    libraryFailed(t, "a purchase of this product is already waiting");
    return;
  }
  // Entered before the request, so that an answer given inside BuyProductID already finds it. A
  // refused request brings no callback, so the entry is removed and the failure reported here.
  m_libraryPending[product] = t;
  if (!BuyProductID(product)) {
    m_libraryPending.erase(product);
    libraryFailed(t, "the purchase could not be started");
  }
}

// ITransaction has no call for a platform outcome, so the two kinds that have one are found by
// cast; a null or another kind is passed over.
void IAPManager::libraryFailed(const TransactionPtr& t, const std::string& why) {
  if (auto iap = std::dynamic_pointer_cast<TransactionIAP>(t)) iap->PurchaseFailed(why);
  else if (auto pack = std::dynamic_pointer_cast<TransactionIAPPack>(t)) pack->PurchaseFailed(why);
}

void IAPManager::librarySucceeded(const TransactionPtr& t) {
  if (auto iap = std::dynamic_pointer_cast<TransactionIAP>(t)) iap->PurchaseSucceded();
  else if (auto pack = std::dynamic_pointer_cast<TransactionIAPPack>(t)) pack->PurchaseSucceded();
}

}  // namespace sk::Market
