// The player's inventory: coins, the motorcycles owned, each motorcycle's upgrade levels and the
// remove-ads, unlock-all and coin-pack entitlements. One instance for the whole process (a later
// copy destroys itself); callers use Store::Instance() and skip when it is null.
//
// The catalogue is content (store/catalogue.json); the file name and key are settings
// (settings/store.json). The inventory file is read once at start-up and rewritten after every
// change; saves are atomic, the last good file is kept aside, and a file that cannot be used is
// moved aside and kept, never overwritten.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/Links.h"
#include "market/Currency.h"
#include "market/Event.h"
#include "market/ITransaction.h"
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
  float Coins() const;
  void setCoins(float coins);
  DateTime RewardDate() const { return m_rewardDate; }
  void setRewardDate(DateTime d) { m_rewardDate = d; }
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

  // Basic operations; each returns whether it did something.
  bool Give(const CurrencyPtr& c, float quantity);
  bool Give(const TicketPtr& t, float quantity);
  bool Give(const std::string& id, float quantity);
  bool Take(const TicketPtr& t, float quantity);
  bool Take(const CurrencyPtr& exchange, float quantity);
  bool Enough(const CurrencyPtr& exchange, float quantity) const;
  bool Equip(const TicketPtr& t);
  bool Unequip(const TicketPtr& t);
  bool IsEquipped(const TicketPtr& t) const;
  void GainCoins(float coins);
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

  // Persistence. Read() returns false when the file could not be used (it is then kept aside).
  bool Read();
  bool Save();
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
  void loadSettings();
  void subscribeBilling();
  void unsubscribeBilling();
  bool readFile(const std::string& path, bool isBackup);
  void completionHandler(ITransaction& t);
  void rejectionHandler(ITransaction& t);

  std::vector<CurrencyPtr> m_currencies;
  std::vector<TicketPtr> m_items;
  std::vector<std::shared_ptr<TicketCarUpgrade>> m_upgrades;
  std::vector<std::shared_ptr<TicketCar>> m_cars;
  std::vector<TicketPtr> m_tickets;
  std::vector<float> m_startQuantity;  // what the catalogue starts each ticket with
  std::string m_filePath = "inventory.json";
  std::string m_key;
  DateTime m_rewardDate{};
  bool m_initialized = false;
  bool m_isBillingInitialized = false;
  bool m_lastReadGood = false;  // the file on disk is one we read cleanly or wrote
  int m_billingSupportedSub = 0;
  int m_billingNotSupportedSub = 0;
  bool m_primary = false;
};

}  // namespace sk::Market
