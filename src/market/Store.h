// The player's inventory: coins, the motorcycles owned, each motorcycle's upgrade levels and the
// remove-ads, unlock-all and coin-pack entitlements. One instance for the whole process (a later
// copy destroys itself); callers use Store::Instance() and skip when it is null.
//
// The catalogue is content (store/catalogue.json); the file name and key are settings
// (settings/store.json). The inventory file is read once at start-up and rewritten after every
// change; saves are atomic and the last good file is kept aside (".bak").
//
// Read before you write: the file is saved only over one this run read and understood, or where
// none exists. A file that exists but cannot be read (an I/O error, a permission) stays as it is
// and nothing is saved over it this run; a content error (catalogue, store setting) leaves the
// file alone altogether. A file that cannot be used (not JSON, another key) is moved aside and
// kept, and a start that finds no good file tries the newest kept copy before the catalogue.
//
// The record of platform purchases already credited lives in the inventory too, so a credit and
// its record are always saved together (and survive a reset of the settings).
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Links.h"
#include "market/Currency.h"
#include "market/Event.h"
#include "market/ITransaction.h"
#include "market/Inventory.h"
#include "market/Ticket.h"
#include "market/TicketCar.h"
#include "market/TicketCarUpgrade.h"
#include "platform/Fields.h"

namespace sk::Market {

using DateTime = std::chrono::sys_seconds;

// Everything the catalogue file configures.
struct Catalogue {
  std::vector<CurrencyPtr> currencies;
  std::vector<TicketPtr> items;
  std::vector<std::shared_ptr<TicketCarUpgrade>> upgrades;
  std::vector<std::shared_ptr<TicketCar>> cars;
  std::map<std::string, int64_t> packCoins;  // coin-pack ticket id -> the coins it pays
};

class Store : public Component, public OwnedItems {
  SK_COMPONENT(Store)

 public:
  static constexpr const char* kObjectName = "Store";
  static Store* Instance();

  // Designer values: where the catalogue and the settings are, under the content folder.
  std::string CatalogueFile = "store/catalogue.json";
  std::string SettingsFile = "settings/store.json";

  static void describe(Fields<Store>& f);
  void awake() override;
  void onEnable() override;
  void start() override;
  void onDestroy() override;

  // Properties.
  const std::string& FilePath() const { return m_filePath; }
  void setFilePath(const std::string& name);
  const std::string& Key() const { return m_key; }
  void setKey(const std::string& key) { m_key = key; }
  int64_t Coins() const;
  void setCoins(int64_t coins);
  DateTime RewardDate() const { return m_state.rewardDate; }
  void setRewardDate(DateTime d) {
    m_state.rewardDate = d;
    m_state.rewardDateText.reset();
  }
  bool Initialized() const { return m_initialized; }
  bool isBillingInitialized() const { return m_isBillingInitialized; }
  Event<> restoreTransactionSucceded;

  // Assembles the catalogue and reads the file. awake() runs it with the content catalogue;
  // tests may call it again with their own.
  void Initialize(Catalogue catalogue);

  // Look-ups; null when absent.
  TicketPtr FindTicket(const std::string& id) const;
  template <class T>
  std::shared_ptr<T> FindTicket(const std::string& id) const {
    return std::dynamic_pointer_cast<T>(FindTicket(id));
  }
  TicketPtr FindTicketIAP(const std::string& iapId) const;
  CurrencyPtr FindCurrency(const std::string& id) const;
  CurrencyPtr FindCoin() const;
  std::shared_ptr<TicketCar> FindCarTicket(int carType) const;
  std::shared_ptr<TicketCarUpgrade> FindUpgradeTicket(int carType, int upgradeType) const;

  // Basic operations; each returns whether it did something. Currency amounts are whole coins
  // (a fraction is rounded).
  bool Give(const CurrencyPtr& c, double quantity);
  bool Give(const TicketPtr& t, float quantity);
  bool Give(const std::string& id, float quantity);
  bool Take(const TicketPtr& t, float quantity);
  bool Take(const CurrencyPtr& exchange, double quantity);
  bool Enough(const CurrencyPtr& exchange, double quantity) const;
  bool Equip(const TicketPtr& t);
  bool Unequip(const TicketPtr& t);
  bool IsEquipped(const TicketPtr& t) const;
  void GainCoins(int64_t coins);
  // Executes with the store's completion handler (saves) on Success; true unless null.
  bool Buy(const TransactionPtr& transaction);

  // Ready-made purchases.
  void buyCar(const std::shared_ptr<TicketCar>& car);
  void buyCarUpgrade(const std::shared_ptr<TicketCarUpgrade>& upgrade);
  void buyRemoveAds(TransactionHandler handler);
  void BuyCoins(const std::string& pTicketName, float pCoins, TransactionHandler handler);
  void BuyUnlockAll(TransactionHandler handler);
  void unlockAll(ITransaction* transaction = nullptr);
  void removeAds(ITransaction* transaction = nullptr);
  void checkAllTicketsPurchased();
  void resetStore() override;
  bool ownsUnlockAll() const override;

  // Restoring platform purchases.
  void restoreTransactions();
  void OnTransactionRestored(const std::string& sku);
  void OnRestoreSucceeded();
  void OnRestoreFailed(const std::string& error);

  // Platform purchases. What a catalogue product grants, from its product id alone (a purchase
  // delivered again after a restart has no waiting transaction); false for an unknown product.
  bool grantProduct(const std::string& iapId);
  // The coins a coin-pack ticket pays (0 when it is not one).
  int64_t packCoins(const std::string& ticketId) const;
  bool isCredited(const std::string& transactionId) const;
  // Noted in memory; the next save writes it with the credit.
  void recordCredited(const std::string& transactionId, const std::string& productId);

  // Persistence. Read() returns whether an inventory file (or a kept copy of it) was used.
  bool Read();
  // False when nothing could be written, or saving is refused this run (see canSave).
  bool Save();
  // Runs `changes` with the saves they ask for held back, then saves once: what they change
  // reaches the file in one atomic write. The result is that save's.
  bool saveOnce(const std::function<void()>& changes);
  // The catalogue is loaded and the file on disk is one this run may replace.
  bool canSave() const { return m_initialized && m_fileState == FileState::Ours; }
  // Where the inventory file is, by the platform's path rules.
  std::string resolvedPath() const;

  void OnBillingSupported();
  void BillingNotSupported(const std::string& message);

  const std::vector<CurrencyPtr>& currencies() const { return m_currencies; }
  const std::vector<TicketPtr>& items() const { return m_items; }
  const std::vector<std::shared_ptr<TicketCarUpgrade>>& upgrades() const { return m_upgrades; }
  const std::vector<std::shared_ptr<TicketCar>>& cars() const { return m_cars; }
  const std::vector<TicketPtr>& tickets() const { return m_tickets; }

 private:
  enum class FileState { Unread, Ours, Blocked };
  void subscribeBilling();
  void unsubscribeBilling();
  bool useFile(const std::string& path, const std::string& text, bool keptCopy);
  bool restoreFromKeptCopy(const std::string& path);
  void block(const std::string& path, const std::string& why);
  void completionHandler(ITransaction& t);
  void rejectionHandler(ITransaction& t);
  // A purchase that completes while it runs (a coin purchase) is saved once it has run whole:
  // an upgrade's level rises after its payment, and a save between them would keep the payment
  // without the level.
  int executing_ = 0;
  bool savePending_ = false;
  int coinsForMessage() const;

  std::vector<CurrencyPtr> m_currencies;
  std::vector<TicketPtr> m_items;
  std::vector<std::shared_ptr<TicketCarUpgrade>> m_upgrades;
  std::vector<std::shared_ptr<TicketCar>> m_cars;
  std::vector<TicketPtr> m_tickets;
  std::vector<float> m_startQuantity;  // what the catalogue starts each ticket with
  std::map<std::string, int64_t> m_packCoins;
  std::string m_filePath = "inventory.json";
  std::string m_key;
  InventoryState m_state;  // reward date, credited purchases
  bool m_initialized = false;
  bool m_isBillingInitialized = false;
  FileState m_fileState = FileState::Unread;
  bool m_refusalLogged = false;
  int m_deferredSaves = 0;
  int m_billingSupportedSub = 0;
  int m_billingNotSupportedSub = 0;
  bool m_primary = false;
};

}  // namespace sk::Market
