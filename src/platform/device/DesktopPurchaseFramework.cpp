/*
 * Plays the part of an app store on the desktop, from the product listing to the record of
 * payments. initialize() copies listing data into the products, so the listing has to be loaded
 * first. A purchase gets its answer from a scripted queue or an overlay, and finish() turns that
 * into a failure or a recorded payment. deliver() offers the payment to the listener, and
 * confirmPendingPurchase() moves it from unconfirmed to completed. Calls to the listener go
 * through the PeerScheduler and look up both the framework and the listener again, as either may
 * be gone by then.
 */
#include "platform/device/DesktopPurchaseFramework.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/device/Overlay.h"
#include "platform/device/PeerScheduler.h"

namespace sk::device {

const char* toString(InitializationFailureReason r) {
  switch (r) {
    case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
  }
  return "Unknown";
}

const char* toString(PurchaseFailureReason r) {
  switch (r) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: return "Unknown";
  }
  return "Unknown";
}

DesktopPurchaseFramework::DesktopPurchaseFramework() {
  std::random_device rd;
  // Two 32-bit draws fill the high and low halves. The salt keeps transaction ids of different
  // runs apart even when no ledger carries the serial over.
  salt_ = (uint64_t(rd()) << 32) ^ rd();
}

void DesktopPurchaseFramework::loadSettings(const std::string& path) {
  auto text = files::read(path);
  if (!text) {
    log::warning("desktop store listing " + path + " not found; no products for sale");
    return;
  }
  try {
    // The last two arguments let the parser throw and make it skip comments in the file. A field
    // of the wrong type in configure() throws too and ends up in the same warning; entries added
    // before it remain.
    configure(nlohmann::json::parse(*text, nullptr, true, true));
  } catch (const std::exception& e) {
    log::warning("desktop store listing " + path + " is broken: " + e.what());
  }
}

void DesktopPurchaseFramework::configure(const nlohmann::json& j) {
  if (!j.is_object()) return;
  if (auto it = j.find("products"); it != j.end() && it->is_array())
    for (auto& p : *it) {
      // An entry without a string id is skipped, since nothing could refer to it. Other missing
      // fields get defaults, the title falling back to the id.
      if (!p.is_object() || !p.contains("id") || !p["id"].is_string()) continue;
      Listing l;
      l.id = p["id"].get<std::string>();
      l.title = p.value("title", l.id);
      l.price = p.value("price", std::string());
      l.amount = p.value("amount", 0.0);
      l.currency = p.value("currency", std::string());
      l.available = p.value("available", true);
      addListing(std::move(l));
    }
  if (auto it = j.find("confirmation"); it != j.end() && it->is_object()) {
    // The present values serve as defaults, so a key left out changes nothing.
    autoAnswerSeconds_ = it->value("autoAnswerSeconds", autoAnswerSeconds_);
    autoAnswer_ = it->value("autoAnswer", autoAnswer_);
  }
}

// Ids stay unique: a later entry replaces the earlier one in its place. Products already built by
// initialize() keep their old data.
void DesktopPurchaseFramework::addListing(Listing l) {
  for (auto& x : listing_)
    if (x.id == l.id) {
      x = std::move(l);
      return;
    }
  listing_.push_back(std::move(l));
}

namespace {
constexpr size_t kCompletedKept = 256;
}

void DesktopPurchaseFramework::loadLedger() {
  Engine* e = Engine::current();
  // Without an engine or a data folder the path stays empty, and purchases live in memory only.
  ledgerPath_ = e && !e->dataDir().empty() ? files::join(e->dataDir(), kLedgerFile) : std::string();
  if (ledgerPath_.empty()) return;
  files::ReadResult text = files::readFile(ledgerPath_, 1 << 20);
  if (text.status == files::ReadResult::Status::Missing) return;
  // Parsing without exceptions gives a discarded value for broken text, which is not an object, so
  // unreadable and malformed files share the branch below.
  auto j = text.ok() ? nlohmann::json::parse(text.text, nullptr, false) : nlohmann::json();
  if (!j.is_object()) {
    log::warning("desktop store: its record of purchases " + ledgerPath_ + " cannot be read" +
                 (text.ok() ? std::string() : " (" + text.why + ")"));
    return;
  }
  // The serial never goes backwards: 7 in memory and 5 on disk stays 7, so ids already given out
  // are not repeated.
  if (auto it = j.find("serial"); it != j.end() && it->is_number_unsigned()) serial_ = std::max(serial_, it->get<uint64_t>());
  if (auto it = j.find("completed"); it != j.end() && it->is_array())
    for (auto& t : *it)
      if (t.is_string()) completed_.push_back(t.get<std::string>());
  if (auto it = j.find("unconfirmed"); it != j.end() && it->is_array())
    for (auto& u : *it) {
      if (!u.is_object() || !u.contains("product") || !u["product"].is_string() || !u.contains("transaction") ||
          !u["transaction"].is_string())
        continue;
      Product p;
      p.definitionId = p.storeSpecificId = u["product"].get<std::string>();
      p.transactionID = u["transaction"].get<std::string>();
      // A second initialize() reads the same file again; comparing transaction ids keeps a payment
      // from being listed, and so delivered, twice.
      if (std::none_of(unconfirmed_.begin(), unconfirmed_.end(), [&](auto& x) { return x.transactionID == p.transactionID; }))
        unconfirmed_.push_back(p);
    }
}

// True when there is no ledger to write, so finish() accepts purchases without a data folder.
// False means that the write failed and the caller has to decide what to undo.
bool DesktopPurchaseFramework::saveLedger() {
  if (ledgerPath_.empty()) return true;
  // Drops the oldest entries from the front: of 300 completed ids the first 44 go and the newest
  // 256 stay. Unconfirmed payments are not trimmed, as they are still owed to the game.
  if (completed_.size() > kCompletedKept) completed_.erase(completed_.begin(), completed_.end() - long(kCompletedKept));
  nlohmann::json j = {{"serial", serial_}, {"completed", completed_}, {"unconfirmed", nlohmann::json::array()}};
  for (auto& p : unconfirmed_) j["unconfirmed"].push_back({{"product", p.definitionId}, {"transaction", p.transactionID}});
  return files::writeAtomic(ledgerPath_, j.dump(1) + "\n");
}

void DesktopPurchaseFramework::initialize(std::weak_ptr<StoreListener> listener, std::vector<ProductDefinition> defs) {
  listener_ = listener;
  loadLedger();
  products_.clear();
  for (auto& d : defs) {
    Product p;
    p.definitionId = d.id;
    p.storeSpecificId = d.id;
    p.type = d.type;
    for (auto& l : listing_)
      if (l.id == d.id) {
        p.availableToPurchase = l.available;
        p.localizedTitle = l.title;
        p.localizedPriceString = l.price;
        p.localizedPrice = l.amount;
        p.isoCurrencyCode = l.currency;
      }
    products_.push_back(p);
  }
  std::weak_ptr<DesktopPurchaseFramework> self = weak_from_this();
  PeerScheduler::instance().after(0, [self] {
    auto me = self.lock();
    if (!me) return;
    auto l = me->listener_.lock();
    if (!l) return;
    bool any = std::any_of(me->products_.begin(), me->products_.end(), [](auto& p) { return p.availableToPurchase; });
    // A preset failure wins even when products are available. Without one, a single available
    // product is enough to succeed.
    if (me->initFailure_ || !any) {
      l->OnInitializeFailed(me->initFailure_.value_or(InitializationFailureReason::NoProductsAvailable));
      return;
    }
    // Set before the callback, so the listener can start a purchase from inside OnInitialized.
    me->initialized_ = true;
    l->OnInitialized(me.get(), me.get());
    // Purchases the game never confirmed come again, as the platform does at every start.
    auto again = me->unconfirmed_;
    // Walks a copy, so the loop does not depend on what happens to unconfirmed_. These ids are
    // already listed there, so deliver() records nothing new and only schedules the callback.
    for (auto& p : again) me->deliver(p.definitionId, p.transactionID);
  });
}

// The pointer leads into products_ and is good only until initialize() rebuilds that list; this is
// why the delayed callbacks keep the id and search again.
const Product* DesktopPurchaseFramework::productWithId(const std::string& id) const {
  for (auto& p : products_)
    if (p.definitionId == id || p.storeSpecificId == id) return &p;
  return nullptr;
}

std::vector<Product> DesktopPurchaseFramework::all() const { return products_; }

// One purchase runs at a time: purchasing_ holds its id from here until finish() clears it.
// Refusals are reported to the listener, not to the caller, and are checked in order: not
// initialized, not for sale, another one open.
void DesktopPurchaseFramework::initiatePurchase(const std::string& productId) {
  std::weak_ptr<DesktopPurchaseFramework> self = weak_from_this();
  auto failLater = [self, productId](PurchaseFailureReason r) {
    PeerScheduler::instance().after(0, [self, productId, r] {
      auto me = self.lock();
      if (!me) return;
      Product p;
      // An unknown id still gives the listener a product carrying that id, so it can tell which
      // request failed.
      if (const Product* known = me->productWithId(productId)) p = *known;
      else p.definitionId = p.storeSpecificId = productId;
      if (auto l = me->listener_.lock()) l->OnPurchaseFailed(p, r);
    });
  };
  const Product* p = productWithId(productId);
  if (!initialized_) return failLater(PurchaseFailureReason::PurchasingUnavailable);
  if (!p || !p->availableToPurchase) return failLater(PurchaseFailureReason::ProductUnavailable);
  if (!purchasing_.empty()) return failLater(PurchaseFailureReason::ExistingPurchasePending);
  purchasing_ = productId;
  // Each purchase uses up one scripted answer, oldest first, and opens no overlay.
  if (!scripted_.empty()) {
    Answer a = scripted_.front();
    scripted_.erase(scripted_.begin());
    std::string button = a == Answer::Accept ? "buy" : a == Answer::Cancel ? "cancel" : "decline";
    PeerScheduler::instance().after(0, [self, productId, button] {
      if (auto me = self.lock()) me->finish(productId, button);
    });
    return;
  }
  Overlay o;
  o.kind = "purchase";
  o.title = p->localizedTitle;
  o.text = p->localizedPriceString;
  o.buttons = {{"buy", "Buy", 0.20f, 0.20f, 0.45f, 0.35f}, {"cancel", "Cancel", 0.55f, 0.20f, 0.80f, 0.35f}};
  o.backButton = "cancel";
  // Any other setting leaves the overlay without an automatic answer.
  if (autoAnswer_ == "buy" || autoAnswer_ == "cancel") {
    o.autoAfter = autoAnswerSeconds_;
    o.autoButton = autoAnswer_;
  }
  confirmation_ = OverlayScreens::instance().open(o, [self, productId](const Overlay&, const std::string& button) {
    auto me = self.lock();
    if (!me) return true;
    // Forgotten before finish() runs, so answer() does not press a button on an overlay that has
    // already been answered.
    me->confirmation_ = 0;
    me->finish(productId, button);
    return true;
  });
}

bool DesktopPurchaseFramework::answer(Answer a) {
  if (!confirmation_) return false;
  return OverlayScreens::instance().press(confirmation_,
                                          a == Answer::Accept ? "buy" : a == Answer::Cancel ? "cancel" : "decline");
}

void DesktopPurchaseFramework::finish(const std::string& productId, const std::string& button) {
  // Cleared before any outcome is reported, so the listener may begin the next purchase from its
  // callback.
  purchasing_.clear();
  std::weak_ptr<DesktopPurchaseFramework> self = weak_from_this();
  if (button == "buy") {
    // The platform records the payment before it tells the game; if it cannot, nothing is paid.
    Product p;
    p.definitionId = p.storeSpecificId = productId;
    p.transactionID = newTransactionId();
    // Listed first because saveLedger() writes what unconfirmed_ holds. If that fails, pop_back()
    // removes exactly this entry; the serial stays advanced, so the id is not used again.
    unconfirmed_.push_back(p);
    if (!saveLedger()) {
      unconfirmed_.pop_back();
      log::warning("desktop store: the payment for " + productId + " could not be recorded; nothing was charged");
      PeerScheduler::instance().after(0, [self, productId] {
        auto me = self.lock();
        if (!me) return;
        const Product* known = me->productWithId(productId);
        if (auto l = me->listener_.lock(); l && known) l->OnPurchaseFailed(*known, PurchaseFailureReason::Unknown);
      });
      return;
    }
    deliver(productId, p.transactionID);
    return;
  }
  // Any button other than "buy" and "cancel" counts as a declined payment.
  PurchaseFailureReason r = button == "cancel" ? PurchaseFailureReason::UserCancelled : PurchaseFailureReason::PaymentDeclined;
  PeerScheduler::instance().after(0, [self, productId, r] {
    auto me = self.lock();
    if (!me) return;
    const Product* p = me->productWithId(productId);
    if (auto l = me->listener_.lock(); l && p) l->OnPurchaseFailed(*p, r);
  });
}

// finish() and initialize() pass payments that are already listed; the check adds and saves one
// only for an id not yet known.
void DesktopPurchaseFramework::deliver(const std::string& productId, const std::string& transactionId) {
  // Until the game confirms it, a purchase stays on the platform's list and comes again.
  if (std::none_of(unconfirmed_.begin(), unconfirmed_.end(), [&](auto& x) { return x.transactionID == transactionId; })) {
    Product p;
    p.definitionId = p.storeSpecificId = productId;
    p.transactionID = transactionId;
    unconfirmed_.push_back(p);
    saveLedger();
  }
  std::weak_ptr<DesktopPurchaseFramework> self = weak_from_this();
  PeerScheduler::instance().after(0, [self, productId, transactionId] {
    auto me = self.lock();
    if (!me) return;
    Product p;
    // Searched at delivery time, as the products may have been rebuilt since. A payment for a
    // product no longer defined is still delivered, with just its ids filled in.
    if (const Product* known = me->productWithId(productId)) p = *known;
    else p.definitionId = p.storeSpecificId = productId;
    p.transactionID = transactionId;
    p.receipt = nlohmann::json{{"Store", "DesktopStore"}, {"TransactionID", transactionId}, {"Payload", productId}}.dump();
    auto l = me->listener_.lock();
    if (!l) return;  // nobody to hear it now: it comes again at the next start
    // Any other result leaves the payment unconfirmed until the game calls
    // confirmPendingPurchase() itself.
    if (l->ProcessPurchase(PurchaseEventArgs{p}) == PurchaseProcessingResult::Complete) me->confirmPendingPurchase(p);
  });
}

// Matched by transaction, not by product, because the same product can have several open payments.
// A second confirmation finds nothing and returns, so no id is completed twice by it.
void DesktopPurchaseFramework::confirmPendingPurchase(const Product& p) {
  auto it = std::find_if(unconfirmed_.begin(), unconfirmed_.end(),
                         [&](const Product& x) { return x.transactionID == p.transactionID; });
  if (it == unconfirmed_.end()) return;
  completed_.push_back(it->transactionID);
  unconfirmed_.erase(it);
  // Not recorded: it stays unconfirmed on disk and comes again, which the game answers once more.
  saveLedger();
}

void DesktopPurchaseFramework::restoreTransactions(std::function<void(bool)> done) {
  PeerScheduler::instance().after(0, [done] {
    if (done) done(false);
  });
}

// serial_ holds the last number used, hence the increment first: salt 0x2a and serial 6 give
// "desktop.000000000000002a.7". The longest id has 8 + 16 + 1 + 20 = 45 characters, which fits the
// buffer with its terminator.
std::string DesktopPurchaseFramework::newTransactionId() {
  char buf[48];
  std::snprintf(buf, sizeof buf, "desktop.%016llx.%llu", static_cast<unsigned long long>(salt_),
                static_cast<unsigned long long>(++serial_));
  return buf;
}

}  // namespace sk::device
