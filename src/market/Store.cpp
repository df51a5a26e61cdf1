/*
 * Keeps the player's currencies and tickets in memory, applies purchases to them and writes them
 * to one inventory file. `awake` loads the settings and the catalogue, `Initialize` fills the
 * lists from the catalogue, and `Read` lays the saved values over them. `m_fileState` links
 * reading to writing: `Save` refuses until a read has ended in `Ours`, so a file that could not be
 * loaded is not overwritten. The small operations such as `Give`, `Take` and `Equip` change memory
 * only, while the purchase and restore paths also call `Save`. Purchases run through `Buy`, which
 * holds back saves asked for while a transaction executes.
 */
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
#include "platform/device/Overlay.h"
#include "services/VdAds.h"

namespace sk::Market {

SK_REGISTER_COMPONENT(Store)

namespace {
std::string fmt(float v) { return text::formatNumber(v); }

struct StoreSettings {
  std::string key;
  std::string fileName = "inventory.json";
};

// Nullopt (logged) when the setting cannot be read or has no key: a content error.
std::optional<StoreSettings> readSettings(Engine& e, const std::string& rel) {
  files::ReadResult text = files::readFile(e.content().path(rel), 1 << 16);
  if (!text.ok()) {
    log::error("store setting " + rel + " cannot be read (" + text.why + ")");
    return std::nullopt;
  }
  try {
    // The last two arguments make the parser throw on bad text, which the catch below turns into a
    // log line, and let the file carry comments.
    auto j = nlohmann::json::parse(text.text, nullptr, true, true);
    if (!j.is_object()) throw std::runtime_error("expects an object");
    StoreSettings s;
    s.key = j.value("key", std::string());
    // A missing name keeps the default; one that is not a string throws and makes the settings
    // unusable.
    s.fileName = j.value("fileName", s.fileName);
    if (s.key.empty()) throw std::runtime_error("has no \"key\": the inventory file could not be matched to this game");
    return s;
  } catch (const std::exception& ex) {
    log::error("store setting " + rel + ": " + ex.what());
    return std::nullopt;
  }
}

text::DateTime now() { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); }

// A copy of a file under a free "name.bad-<n>" name; the original stays where it is.
void keepCopy(const std::string& path, const std::string& why) {
  for (int n = 1; n < 1000; ++n) {
    std::string target = path + ".bad-" + std::to_string(n);
    files::Probe p = files::probe(target);
    // When it cannot be told whether the name is free, no copy is made rather than risk writing
    // over an earlier one.
    if (p.kind == files::Kind::Unknown) return;
    if (p.kind != files::Kind::Missing) continue;
    if (files::copy(path, target)) log::warning(path + " " + why + "; the original is kept as " + target);
    return;
  }
}

// Coins in the inventory when the program ends: the live store's.
const bool kCoinsReport = report::addContributor("coins_balance", [](nlohmann::json& out) {
  if (Store* s = Store::Instance()) out["coins_balance"] = s->Coins();
});

// Rounds to the nearest whole amount, halves away from zero (2.5 gives 3). What is not finite
// counts as 0, and huge values are capped because converting them would be undefined.
int64_t whole(double v) {
  if (!std::isfinite(v)) return 0;
  double r = std::round(v);
  return r >= 9.2e18 ? INT64_MAX : r <= -9.2e18 ? INT64_MIN : int64_t(r);
}
}  // namespace

Store* Store::Instance() { return singletonInstance<Store>(); }

void Store::describe(Fields<Store>& f) {
  f.field("CatalogueFile", &Store::CatalogueFile)
      .field("SettingsFile", &Store::SettingsFile)
      .message("Save", &Store::Save)
      .message("resetStore", &Store::resetStore)
      .message("checkAllTicketsPurchased", &Store::checkAllTicketsPurchased)
      .message("GainCoins", &Store::GainCoins)
      .message("Coins", &Store::coinsForMessage);
}

void Store::awake() {
  // A second store leaves here without setting `m_primary`, which keeps its other lifecycle
  // methods from subscribing or saving.
  if (!keepFirstInstance(this)) return;
  installOwnedItems(this);
  m_primary = true;
  (void)kCoinsReport;
  auto settings = readSettings(engine(), SettingsFile);
  auto catalogue = settings ? loadCatalogueFile(engine().content().path(CatalogueFile)) : std::nullopt;
  if (!settings || !catalogue) {
    // A content error is never a reason to touch the player's file: it is neither read nor
    // written this run.
    log::error("store: the game's store content could not be loaded; the inventory file is left as it is");
    return;
  }
  // The key and the path must be in place before `Initialize`, because it ends by reading the file
  // with both.
  m_key = settings->key;
  setFilePath(settings->fileName);
  Initialize(std::move(*catalogue));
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
  // The callbacks hold a handle instead of `this`, and do nothing once it no longer yields a
  // store.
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
  // Zero means not subscribed, which is what `subscribeBilling` tests before adding a callback
  // again.
  m_billingSupportedSub = m_billingNotSupportedSub = 0;
}

// Replaces the whole in-memory state with the catalogue's and then reads the file over it.
// `m_tickets` shares its objects with the three typed lists, so a change made through one is seen
// through the other. Items come first, then upgrades, then cars; `FindTicket` returns the first
// match in that order.
void Store::Initialize(Catalogue c) {
  m_currencies = std::move(c.currencies);
  m_items = std::move(c.items);
  m_upgrades = std::move(c.upgrades);
  m_cars = std::move(c.cars);
  m_tickets.clear();
  m_tickets.insert(m_tickets.end(), m_items.begin(), m_items.end());
  m_tickets.insert(m_tickets.end(), m_upgrades.begin(), m_upgrades.end());
  m_tickets.insert(m_tickets.end(), m_cars.begin(), m_cars.end());
  m_packCoins = std::move(c.packCoins);
  m_startQuantity.clear();
  // Must happen before `Read`, which may replace the quantities: `resetStore` needs the
  // catalogue's values, at the same index as in `m_tickets`.
  for (auto& t : m_tickets) m_startQuantity.push_back(t->Quantity());
  for (auto& car : m_cars) log::debug(car->Id() + " " + fmt(car->Quantity()));
  m_state = InventoryState{};
  m_state.rewardDate = now();
  m_initialized = true;
  // Until `Read` decides otherwise, `Save` refuses to write.
  m_fileState = FileState::Unread;
  m_refusalLogged = false;
  Read();
}

// Takes the first currency as the coins, whereas `FindCoin` goes by the id "coin". The catalogue
// has to list the coin first for the two to mean the same stock.
int64_t Store::Coins() const { return m_currencies.empty() || !m_currencies[0] ? 0 : m_currencies[0]->Stock(); }

void Store::setCoins(int64_t coins) {
  if (!m_currencies.empty() && m_currencies[0]) m_currencies[0]->setStock(coins);
}

// Messages deliver the balance as an int, so a larger stock is reported as the int limit instead
// of wrapping around.
int Store::coinsForMessage() const { return int(std::clamp<int64_t>(Coins(), INT32_MIN, INT32_MAX)); }

// Look-ups.
TicketPtr Store::FindTicket(const std::string& id) const {
  for (auto& t : m_tickets)
    if (t && t->Id() == id) return t;
  return nullptr;
}

TicketPtr Store::FindTicketIAP(const std::string& iapId) const {
  // Without this, an empty id would match a platform ticket whose own id was left empty.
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
bool Store::Give(const CurrencyPtr& c, double quantity) {
  if (!c) return false;
  c->setStock(c->Stock() + whole(quantity));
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
  if (auto c = FindCurrency(id)) return Give(c, quantity);
  return false;
}

bool Store::Take(const TicketPtr& t, float quantity) {
  if (!t || quantity == 0 || t->Quantity() < quantity) return false;
  t->setQuantity(t->Quantity() - quantity);
  return true;
}

bool Store::Take(const CurrencyPtr& exchange, double quantity) {
  if (!Enough(exchange, quantity)) return false;
  exchange->setStock(exchange->Stock() - whole(quantity));
  return true;
}

bool Store::Enough(const CurrencyPtr& exchange, double quantity) const {
  // Compares the same rounded amount that `Take` subtracts: a price of 99.6 counts as 100 and is
  // refused with 99 in stock.
  return exchange && whole(quantity) <= exchange->Stock();
}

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

// The quantity is tested as well because the flag can outlive the item: `resetStore` takes tickets
// away but leaves their flags set.
bool Store::IsEquipped(const TicketPtr& t) const { return t && t->Quantity() > 0 && t->Equipped(); }

void Store::GainCoins(int64_t coins) { setCoins(Coins() + coins); }

// Returns true whenever a transaction was passed in, even if it failed; the outcome arrives
// through `Success` and `Fail`. Both handlers are attached before `Excecute`, so an outcome raised
// during that call is not missed.
bool Store::Buy(const TransactionPtr& t) {
  if (!t) return false;
  Handle<Store> self(this);
  t->Success.add([self](ITransaction& x) {
    if (Store* s = self.get()) s->completionHandler(x);
  });
  t->Fail.add([self](ITransaction& x) {
    if (Store* s = self.get()) s->rejectionHandler(x);
  });
  // A counter and not a flag, since a handler may itself call `Buy`. Only the outermost call
  // performs the pending save, after `Excecute` has returned.
  ++executing_;
  bool started = t->Excecute();
  --executing_;
  if (executing_ == 0 && savePending_) {
    savePending_ = false;
    Save();
  }
  // A platform-store purchase waits for its outcome: hand it to the billing bridge.
  auto iap = std::dynamic_pointer_cast<TransactionIAP>(t);
  auto pack = std::dynamic_pointer_cast<TransactionIAPPack>(t);
  // Only a platform purchase that did start is handed on; a refused one has no outcome to wait
  // for.
  if (started && (iap || pack))
    if (IAPManager* bridge = IAPManager::Instance()) bridge->startLibraryPurchase(t);
  return true;
}

void Store::completionHandler(ITransaction& t) {
  // The report's "purchases": each item bought, what it cost, the coins left.
  TicketPtr ticket = t.Ticket();
  report::append(engine(), "purchases",
                 {{"ticket", ticket ? ticket->Id() : std::string()}, {"price", t.Price()}, {"coins", Coins()}});
  // Inside `Excecute` the save is left to `Buy`. An outcome that arrives later, after `Buy` has
  // returned, finds the counter at 0 and saves at once.
  if (executing_ > 0) savePending_ = true;
  else Save();
}
void Store::rejectionHandler(ITransaction&) {}

// Ready-made purchases.
void Store::buyCar(const std::shared_ptr<TicketCar>& car) {
  Buy(std::make_shared<TransactionCar>(car, FindCoin()));
  Save();
  // This may have been the last car missing, in which case the "unlockall" ticket is granted too.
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
    // `removeAds` ignores its argument; it sets the "removeads" ticket to 1, so buying several
    // packs makes no difference to it.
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

// Does not set the "unlockall" ticket itself: `grantProduct` and `OnTransactionRestored` do that
// on their own. Quantities are set and not added to, so running it twice changes nothing more.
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

// Grants "unlockall" to a player who has every upgrade at `kMaxUpgrade` and owns every car. An
// empty list counts as complete, so with neither upgrades nor cars the ticket is granted as well.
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

// The record of credited transactions is left alone, so `isCredited` still recognises purchases
// made before the reset.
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

// Sets the quantity to 1 instead of adding, so restoring the same product again does not pile it
// up. Coins of a pack are not given again. The event is raised even when no ticket has this
// product id.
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

// Platform purchases.
bool Store::grantProduct(const std::string& iapId) {
  TicketPtr t;
  for (auto& item : m_items)
    if (item && item->IsIAP() && item->IdIAP() == iapId) t = item;
  // An unknown product changes nothing and is reported to the caller. Only `m_items` is searched,
  // not the cars or upgrades.
  if (!t) return false;
  if (t->Id() == "unlockall") {
    // Set before `unlockAll`, whose own save then already contains the ticket.
    t->setQuantity(1);
    unlockAll();
  } else if (t->Id() == "removeads") {
    removeAds();
  } else if (int64_t coins = packCoins(t->Id()); coins > 0) {
    // As BuyCoins does: the coins, the pack, and no more advertisements.
    GainCoins(coins);
    // The coins and the pack are added before `removeAds`, because that call saves: the first
    // write then holds the whole purchase.
    Give(t, 1);
    removeAds();
  } else {
    Give(t, 1);
  }
  if (VdAds* ads = VdAds::Instance()) ads->OnPurchaseCompleted();
  Save();
  return true;
}

int64_t Store::packCoins(const std::string& ticketId) const {
  auto it = m_packCoins.find(ticketId);
  // Zero stands for "not a coin pack", which sends `grantProduct` to its plain branch.
  return it == m_packCoins.end() ? 0 : it->second;
}

bool Store::isCredited(const std::string& transactionId) const {
  if (transactionId.empty()) return false;
  for (auto& [id, product] : m_state.transactions)
    if (id == transactionId) return true;
  return false;
}

// Changes memory only. The caller has to save the record together with the credit, for which
// `saveOnce` can hold the writes back. An empty or already listed id is ignored, so each
// transaction appears once.
void Store::recordCredited(const std::string& transactionId, const std::string& productId) {
  if (transactionId.empty() || isCredited(transactionId)) return;
  auto& list = m_state.transactions;
  list.emplace_back(transactionId, productId);
  // Drops from the front, where the oldest are: with 257 entries the first one goes and 256 stay.
  if (list.size() > InventoryState::kTransactionsKept)
    list.erase(list.begin(), list.end() - long(InventoryState::kTransactionsKept));
}

// Persistence.
std::string Store::resolvedPath() const { return device::resolveDataFile(device::appStorage(), m_filePath); }

// From here on `Save` refuses to write until `Initialize` runs again, so progress of this run
// stays in memory. The player is told, as the game goes on without the saved coins.
void Store::block(const std::string& path, const std::string& why) {
  m_fileState = FileState::Blocked;
  log::error("inventory " + path + ": the coins could not be loaded (" + why +
             "); the file is kept as it is and nothing is saved over it this run");
  device::showNotice("Your coins could not be loaded",
                     "They are kept safe, but nothing is saved this time. Restart the game to try again.");
}

// False has two meanings for the main file: it was moved aside and the kept copies may be tried,
// or it could not be moved and the store is now blocked. `Read` tells them apart by `m_fileState`.
// A kept copy that fails is only logged, so that the next one gets its turn.
bool Store::useFile(const std::string& path, const std::string& text, bool keptCopy) {
  InventoryReadResult r = Inventory::read(text, m_key, m_currencies, m_tickets, m_state);
  if (!r.usable()) {
    if (keptCopy) {
      log::info("the kept copy " + path + " cannot be used either (" + r.why + ")");
      return false;
    }
    if (!files::moveAside(path, "cannot be used as the inventory (" + r.why + ")")) block(path, "it cannot be moved aside");
    return false;
  }
  // The next save replaces the file with the clamped values, so the original is copied first. A
  // kept copy needs no such step.
  if (r.status == InventoryReadResult::Status::Adjusted && !keptCopy)
    keepCopy(path, "had values out of bounds (" + r.why + ")");
  log::info(std::string(keptCopy ? "inventory restored from the kept copy " : "inventory read from ") + path);
  m_fileState = FileState::Ours;
  return true;
}

// Called when the main file is missing or has been moved aside. Returns true only if a copy was
// loaded; false can still leave the store writable with the catalogue state.
bool Store::restoreFromKeptCopy(const std::string& path) {
  const std::string dir = files::parentOf(path), base = files::fileNameOf(path);
  auto names = files::list(dir.empty() ? "." : dir);
  if (!names) {
    block(path, "its folder cannot be listed");
    return false;
  }
  // The last good copy and the files set aside, newest first.
  std::vector<std::pair<long long, std::string>> copies;
  for (const std::string& n : *names)
    if (n == base + ".bak" || n.rfind(base + ".bad-", 0) == 0 || n.rfind(base + ".bak.bad-", 0) == 0)
      copies.emplace_back(files::modifiedTime(files::join(dir, n)), files::join(dir, n));
  // Sorts by time and then by path, both descending, so the first usable copy is the most recent
  // one.
  std::sort(copies.begin(), copies.end(), std::greater<>());
  bool unreadable = false;
  for (auto& [when, copy] : copies) {
    files::ReadResult f = files::readFile(copy, Inventory::kMaxFileBytes);
    // Only a failed read counts here. A copy that is too large or has unusable content is passed
    // over without blocking the store.
    if (f.status == files::ReadResult::Status::Failed) unreadable = true;
    if (!f.ok() || !useFile(copy, f.text, true)) continue;
    // `useFile` has just set the state to `Ours`, which this save needs. With no main file in
    // place, the ".bak" copy is not replaced by this write.
    Save();  // the inventory file again
    return true;
  }
  // A copy that could not be read may be the good one: nothing is written that would hide it.
  if (unreadable) {
    block(path, "a kept copy of it cannot be read");
    return false;
  }
  if (!copies.empty()) log::warning("no usable inventory at " + path + "; the game goes on with the catalogue state");
  // With no copies at all this is a first start; either way the catalogue state may now be saved
  // as a new inventory.
  m_fileState = FileState::Ours;
  return false;
}

// Returns true only when saved values were loaded. Content that cannot be used leads on to the
// kept copies, while a file that cannot be read at all blocks the store, since it may still hold
// good data.
bool Store::Read() {
  if (!m_initialized) return false;
  const std::string path = resolvedPath();
  files::removeStaleTemps(path);
  files::ReadResult f = files::readFile(path, Inventory::kMaxFileBytes);
  switch (f.status) {
    case files::ReadResult::Status::Ok:
      if (useFile(path, f.text, false)) return true;
      // The unusable file is still in its place, so going on to a kept copy would end in a save
      // over it.
      if (m_fileState == FileState::Blocked) return false;
      break;
    case files::ReadResult::Status::TooLarge:
      // The file has to be out of the way before anything else is restored, because the restored
      // state is saved under the same name.
      if (!files::moveAside(path, "cannot be used as the inventory (it " + f.why + ")")) {
        block(path, "it " + f.why);
        return false;
      }
      break;
    case files::ReadResult::Status::Missing: break;
    case files::ReadResult::Status::NotAFile:
    case files::ReadResult::Status::Failed: block(path, f.why); return false;
  }
  return restoreFromKeptCopy(path);
}

bool Store::Save() {
  if (!m_initialized) return false;
  if (m_fileState != FileState::Ours) {
    // Logged once per `Initialize`, as many actions ask for a save.
    if (!m_refusalLogged) log::warning("inventory not saved: the file that could not be read is kept as it is");
    m_refusalLogged = true;
    return false;
  }
  // True here means the save was accepted, not that it is on disk; `saveOnce` reports the real
  // result.
  if (m_deferredSaves > 0) return true;  // saveOnce writes it
  const std::string path = resolvedPath();
  // The file about to be replaced is ours: it becomes the last good copy.
  if (files::exists(path) && !files::copy(path, path + ".bak")) log::warning("could not keep the last good inventory aside");
  // If this fails, the changes remain in memory and the next `Save` tries again with the full
  // state.
  if (!files::writeAtomic(path, Inventory::write(m_key, m_state, m_currencies, m_tickets))) {
    log::error("inventory could not be saved to " + path);
    return false;
  }
  return true;
}

// Runs `changes` with saving held back and then writes once, so that a credit and its transaction
// record reach the file together.
bool Store::saveOnce(const std::function<void()>& changes) {
  struct Hold {
    int& n;
    explicit Hold(int& c) : n(c) { ++n; }
    // Releases the hold even when `changes` throws; in that case the exception passes on and no
    // save follows here.
    ~Hold() { --n; }
  };
  {
    Hold hold(m_deferredSaves);
    changes();
  }
  // The hold is already released, so `Save` really writes. In a nested call the count is still
  // above 0, and the outermost one does the writing.
  return m_deferredSaves > 0 || Save();
}

}  // namespace sk::Market
