#include "market/Store.h"

#include <algorithm>
#include <cmath>

#include "market/IAPListener.h"
#include "market/IAPManager.h"
#include "market/Inventory.h"
#include "market/TransactionIAP.h"
#include "market/TransactionIAPPack.h"
#include "market/TransactionVirtual.h"
#include "platform/Content.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/Singleton.h"
#include "platform/device/Device.h"
#include "services/VdAds.h"

namespace sk::Market {

SK_REGISTER_COMPONENT(Store)

namespace {
std::string fmt(float v) { return text::formatNumber(v); }

struct StoreSettings {
  std::string key;
  std::string fileName = "inventory.json";
};

StoreSettings readSettings(Engine& e, const std::string& rel) {
  StoreSettings s;
  auto text = files::read(e.content().path(rel));
  if (!text) {
    log::error("store settings " + rel + " not found; the inventory file cannot be matched to this game");
    return s;
  }
  try {
    auto j = nlohmann::json::parse(*text, nullptr, true, true);
    s.key = j.value("key", s.key);
    s.fileName = j.value("fileName", s.fileName);
  } catch (const std::exception& ex) {
    log::error("store settings " + rel + ": " + ex.what());
  }
  return s;
}

text::DateTime now() { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); }

// A copy of a file under a free "name.bad-<n>" name; the original stays where it is.
void keepCopy(const std::string& path, const std::string& why) {
  for (int n = 1; n < 1000; ++n) {
    std::string target = path + ".bad-" + std::to_string(n);
    if (files::exists(target)) continue;
    if (files::copy(path, target)) log::warning(path + " " + why + "; the original is kept as " + target);
    return;
  }
}

// Coins in the inventory when the program ends: the live store's, else the file's.
const bool kCoinsReport = report::addContributor("coins_balance", [](nlohmann::json& out) {
  if (Store* s = Store::Instance()) {
    float c = s->Coins();
    if (c == std::floor(c)) out["coins_balance"] = int64_t(c);
    else out["coins_balance"] = c;
  }
});
}  // namespace

Store* Store::Instance() { return singletonInstance<Store>(); }

void Store::describe(Fields<Store>& f) {
  f.field("CatalogueFile", &Store::CatalogueFile)
      .field("SettingsFile", &Store::SettingsFile)
      .message("Save", &Store::Save)
      .message("resetStore", &Store::resetStore)
      .message("checkAllTicketsPurchased", &Store::checkAllTicketsPurchased)
      .message("GainCoins", &Store::GainCoins)
      .message("Coins", &Store::Coins);
}

void Store::awake() {
  if (!keepFirstInstance(this)) return;
  installOwnedItems(this);
  m_primary = true;
  (void)kCoinsReport;
  loadSettings();
  Initialize(loadCatalogueFile(engine().content().path(CatalogueFile)));
}

void Store::onEnable() {
  if (m_primary) IAPListener::Create();
}

void Store::start() {
  if (m_primary) subscribeBilling();
}

void Store::onDestroy() {
  if (!m_primary) return;
  Save();
  unsubscribeBilling();
}

void Store::loadSettings() {
  StoreSettings s = readSettings(engine(), SettingsFile);
  m_key = s.key;
  setFilePath(s.fileName);
}

void Store::setFilePath(const std::string& name) {
  if (!device::isPlainFileName(name)) {
    log::error("inventory file name \"" + name + "\" is not a plain file name; using inventory.json");
    m_filePath = "inventory.json";
    return;
  }
  m_filePath = name;
}

void Store::subscribeBilling() {
  auto& l = IAPListener::Instance();
  Handle<Store> self(this);
  if (!m_billingSupportedSub)
    m_billingSupportedSub = l.addBillingSupported([self] {
      if (Store* s = self.get()) s->OnBillingSupported();
    });
  if (!m_billingNotSupportedSub)
    m_billingNotSupportedSub = l.addBillingNotSupported([self](const std::string& m) {
      if (Store* s = self.get()) s->BillingNotSupported(m);
    });
}

void Store::unsubscribeBilling() {
  auto& l = IAPListener::Instance();
  l.removeBillingSupported(m_billingSupportedSub);
  l.removeBillingNotSupported(m_billingNotSupportedSub);
  m_billingSupportedSub = m_billingNotSupportedSub = 0;
}

void Store::Initialize(Catalogue c) {
  m_currencies = std::move(c.currencies);
  m_items = std::move(c.items);
  m_upgrades = std::move(c.upgrades);
  m_cars = std::move(c.cars);
  m_tickets.clear();
  m_tickets.insert(m_tickets.end(), m_items.begin(), m_items.end());
  m_tickets.insert(m_tickets.end(), m_upgrades.begin(), m_upgrades.end());
  m_tickets.insert(m_tickets.end(), m_cars.begin(), m_cars.end());
  m_startQuantity.clear();
  for (auto& t : m_tickets) m_startQuantity.push_back(t->Quantity());
  for (auto& car : m_cars) log::debug(car->Id() + " " + fmt(car->Quantity()));
  m_rewardDate = now();
  m_initialized = true;
  m_lastReadGood = false;
  Read();
}

float Store::Coins() const { return m_currencies.empty() || !m_currencies[0] ? 0.f : m_currencies[0]->Stock(); }

void Store::setCoins(float coins) {
  if (!m_currencies.empty() && m_currencies[0]) m_currencies[0]->setStock(coins);
}

// Look-ups.
TicketPtr Store::FindTicket(const std::string& id) const {
  for (auto& t : m_tickets)
    if (t && t->Id() == id) return t;
  return nullptr;
}

TicketPtr Store::FindTicketIAP(const std::string& iapId) const {
  if (iapId.empty()) return nullptr;
  for (auto& t : m_tickets)
    if (t && t->IsIAP() && t->IdIAP() == iapId) return t;
  return nullptr;
}

CurrencyPtr Store::FindCurrency(const std::string& id) const {
  for (auto& c : m_currencies)
    if (c && c->Id() == id) return c;
  return nullptr;
}

CurrencyPtr Store::FindCoin() const { return FindCurrency("coin"); }

std::shared_ptr<TicketCar> Store::FindCarTicket(int carType) const {
  for (auto& c : m_cars)
    if (c && c->carType() == carType) return c;
  return nullptr;
}

std::shared_ptr<TicketCarUpgrade> Store::FindUpgradeTicket(int carType, int upgradeType) const {
  for (auto& u : m_upgrades)
    if (u && u->carType() == carType && u->upgradeType() == upgradeType) return u;
  return nullptr;
}

// Basic operations.
bool Store::Give(const CurrencyPtr& c, float quantity) {
  if (!c) return false;
  c->setStock(c->Stock() + quantity);
  return true;
}

bool Store::Give(const TicketPtr& t, float quantity) {
  if (!t || quantity == 0) return false;
  log::debug("Store Give : " + t->Id() + "  " + fmt(quantity));
  t->setQuantity(t->Quantity() + quantity);
  return true;
}

bool Store::Give(const std::string& id, float quantity) {
  if (auto t = FindTicket(id)) {
    log::debug("Store Give - ticket : " + id);
    return Give(t, quantity);
  }
  if (auto c = FindCurrency(id)) {
    c->setStock(c->Stock() + quantity);
    return true;
  }
  return false;
}

bool Store::Take(const TicketPtr& t, float quantity) {
  if (!t || quantity == 0 || t->Quantity() < quantity) return false;
  t->setQuantity(t->Quantity() - quantity);
  return true;
}

bool Store::Take(const CurrencyPtr& exchange, float quantity) {
  if (!exchange || exchange->Stock() < quantity) return false;
  exchange->setStock(exchange->Stock() - quantity);
  return true;
}

bool Store::Enough(const CurrencyPtr& exchange, float quantity) const { return exchange && quantity <= exchange->Stock(); }

bool Store::Equip(const TicketPtr& t) {
  if (!t || !(t->Quantity() > 0)) return false;
  t->setEquipped(true);
  return true;
}

bool Store::Unequip(const TicketPtr& t) {
  if (!t || !t->Equipped()) return false;
  t->setEquipped(false);
  return true;
}

bool Store::IsEquipped(const TicketPtr& t) const { return t && t->Quantity() > 0 && t->Equipped(); }

void Store::GainCoins(float coins) { setCoins(Coins() + coins); }

bool Store::Buy(const TransactionPtr& t) {
  if (!t) return false;
  Handle<Store> self(this);
  t->Success.add([self](ITransaction& x) {
    if (Store* s = self.get()) s->completionHandler(x);
  });
  t->Fail.add([self](ITransaction& x) {
    if (Store* s = self.get()) s->rejectionHandler(x);
  });
  bool started = t->Excecute();
  // A platform-store purchase waits for its outcome: hand it to the billing bridge.
  auto iap = std::dynamic_pointer_cast<TransactionIAP>(t);
  auto pack = std::dynamic_pointer_cast<TransactionIAPPack>(t);
  if (started && (iap || pack))
    if (IAPManager* bridge = IAPManager::Instance()) bridge->startLibraryPurchase(t);
  return true;
}

void Store::completionHandler(ITransaction&) { Save(); }
void Store::rejectionHandler(ITransaction&) {}

// Ready-made purchases.
void Store::buyCar(const std::shared_ptr<TicketCar>& car) {
  Buy(std::make_shared<TransactionCar>(car, FindCoin()));
  Save();
  checkAllTicketsPurchased();
}

void Store::buyCarUpgrade(const std::shared_ptr<TicketCarUpgrade>& upgrade) {
  Buy(std::make_shared<TransactionUpgrade>(upgrade, FindCoin()));
  Save();
  checkAllTicketsPurchased();
}

void Store::buyRemoveAds(TransactionHandler handler) {
  auto t = std::make_shared<TransactionRemoveAds>(FindTicket("removeads"), true);
  if (handler) t->Success.add(handler);
  Buy(t);
  Save();
}

void Store::BuyCoins(const std::string& pTicketName, float pCoins, TransactionHandler handler) {
  auto t = std::make_shared<TransactionGiveCoins>(FindTicket(pTicketName), FindCoin(), pCoins);
  if (handler) t->Success.add(handler);
  Handle<Store> self(this);
  // Any coin pack bought also removes advertisements.
  t->Success.add([self](ITransaction& x) {
    if (Store* s = self.get()) s->removeAds(&x);
  });
  Buy(t);
  Save();
}

void Store::BuyUnlockAll(TransactionHandler handler) {
  auto t = std::make_shared<TransactionUnlockAll>(FindTicket("unlockall"), true);
  Handle<Store> self(this);
  t->Success.add([self](ITransaction& x) {
    if (Store* s = self.get()) s->unlockAll(&x);
  });
  if (handler) t->Success.add(handler);
  Buy(t);
  Save();
}

void Store::unlockAll(ITransaction*) {
  for (auto& u : m_upgrades) u->setUpgradeLevel(kMaxUpgrade);
  for (auto& c : m_cars) c->setQuantity(1);
  if (auto t = FindTicket("removeads")) t->setQuantity(1);
  Save();
}

void Store::removeAds(ITransaction*) {
  if (auto t = FindTicket("removeads")) t->setQuantity(1);
  Save();
}

void Store::checkAllTicketsPurchased() {
  bool all = std::all_of(m_upgrades.begin(), m_upgrades.end(), [](auto& u) { return u->upgradeLevel() == kMaxUpgrade; }) &&
             std::all_of(m_cars.begin(), m_cars.end(), [](auto& c) { return c->Quantity() != 0; });
  if (!all) return;
  if (auto t = FindTicket("unlockall")) t->setQuantity(1);
  Save();
}

bool Store::ownsUnlockAll() const {
  TicketPtr t = FindTicket("unlockall");
  return t && t->Quantity() != 0;
}

void Store::resetStore() {
  for (auto& u : m_upgrades) u->setUpgradeLevel(0);
  // Every ticket goes back to what the catalogue starts it with: the motorcycle owned from the
  // start stays owned, all else is gone. (Equipped flags stay as they are.)
  for (size_t i = 0; i < m_tickets.size(); ++i) m_tickets[i]->setQuantity(i < m_startQuantity.size() ? m_startQuantity[i] : 0);
  if (auto c = FindCoin()) c->setStock(0);
  log::debug("ENTRO AL RESET");
  Save();
}

// Restoring platform purchases.
void Store::restoreTransactions() {}

void Store::OnTransactionRestored(const std::string& sku) {
  if (auto t = FindTicketIAP(sku)) {
    if (t->Id() == "unlockall") unlockAll();
    t->setQuantity(1);
    if (VdAds* ads = VdAds::Instance()) ads->OnPurchaseCompleted();
    Save();
  }
  restoreTransactionSucceded.raise();
}

void Store::OnRestoreSucceeded() {}
void Store::OnRestoreFailed(const std::string&) {}

void Store::OnBillingSupported() { m_isBillingInitialized = true; }
void Store::BillingNotSupported(const std::string&) { m_isBillingInitialized = false; }

// Persistence.
std::string Store::resolvedPath() const { return device::resolveDataFile(device::appStorage(), m_filePath); }

bool Store::readFile(const std::string& path, bool isBackup) {
  auto text = files::read(path);
  if (!text) {
    log::error("inventory " + path + " cannot be read; keeping the catalogue state");
    return false;
  }
  InventoryReadResult r = Inventory::read(*text, m_key, m_currencies, m_tickets, m_rewardDate);
  if (!r.usable()) {
    files::moveAside(path, "cannot be used as the inventory (" + r.why + ")");
    return false;
  }
  if (r.status == InventoryReadResult::Status::Adjusted) keepCopy(path, "had values out of bounds (" + r.why + ")");
  log::info(std::string(isBackup ? "inventory restored from the last good copy " : "inventory read from ") + path);
  return true;
}

bool Store::Read() {
  if (!m_initialized) return false;
  const std::string path = resolvedPath();
  const std::string backup = path + ".bak";
  if (files::exists(path)) {
    if (readFile(path, false)) {
      m_lastReadGood = true;
      return true;
    }
  } else if (!files::exists(backup)) {
    return true;  // a first start: the catalogue stands
  }
  // The file is gone or unusable (and kept aside): the last good copy, if there is one.
  if (files::exists(backup) && readFile(backup, true)) {
    Save();
    return false;
  }
  log::warning("no usable inventory at " + path + "; the game goes on with the catalogue state");
  return false;
}

bool Store::Save() {
  if (!m_initialized) return false;
  const std::string path = resolvedPath();
  // The file about to be replaced was good: it becomes the last good copy.
  if (m_lastReadGood && files::exists(path) && !files::copy(path, path + ".bak"))
    log::warning("could not keep the last good inventory aside");
  if (!files::writeAtomic(path, Inventory::write(m_key, m_rewardDate, m_currencies, m_tickets))) {
    log::error("inventory could not be saved to " + path);
    return false;
  }
  m_lastReadGood = true;
  return true;
}

}  // namespace sk::Market
