/*
 * Follows a platform purchase from its start to its credit. Excecute() registers the failure
 * callbacks; a success report goes through creditTicket() before succeed(), so completion handlers
 * find the ticket already given. m_credited turns repeated reports away, and a credit or a failure
 * drops the callbacks.
 */
#include "market/TransactionIAP.h"

#include <cmath>

#include "market/IAPListener.h"
#include "market/Store.h"
#include "services/VdAds.h"

namespace sk::Market {

namespace {
void adsOff() {
  if (VdAds* ads = VdAds::Instance()) ads->OnPurchaseCompleted();
}
}  // namespace

// The callbacks capture this, so they must not outlive the object.
TransactionIAP::~TransactionIAP() { unsubscribe(); }

bool TransactionIAP::Excecute() {
  if (boughtAlready()) return fail(), false;
  if (!m_ticket || !m_ticket->IsIAP()) return false;
  // Subscribing again while waiting would overwrite the ids, leaving the first pair impossible to
  // remove.
  if (!waiting()) {
    auto& l = IAPListener::Instance();
    m_failSub = l.addPurchaseFailed([this](const std::string& m) { PurchaseFailed(m); });
    m_notSupportedSub = l.addBillingNotSupported([this](const std::string& m) { BillingNotSupported(m); });
  }
  return true;
}

void TransactionIAP::unsubscribe() {
  auto& l = IAPListener::Instance();
  if (m_failSub) l.removePurchaseFailed(m_failSub);
  if (m_notSupportedSub) l.removeBillingNotSupported(m_notSupportedSub);
  m_failSub = m_notSupportedSub = 0;
}

bool TransactionIAP::creditTicket() {
  if (m_credited) return false;
  Store* store = Store::Instance();
  if (!store || !store->Give(m_ticket, Quantity())) return false;
  // Set only after Give() succeeds, so a report that found no store can be repeated.
  m_credited = true;
  // Settled: a later failure report about another purchase must not reach this one.
  unsubscribe();
  return true;
}

void TransactionIAP::PurchaseSucceded() {
  if (creditTicket()) succeed();
}

void TransactionIAP::PurchaseFailed(const std::string&) {
  fail();
  unsubscribe();
}

void TransactionIAP::BillingNotSupported(const std::string&) {
  fail();
  unsubscribe();
}

void TransactionGiveCoins::PurchaseSucceded() {
  if (m_credited) return;
  // Coins go in before succeed(), so a save made by its handler includes them; 499.6 adds 500.
  if (m_currency) m_currency->setStock(m_currency->Stock() + int64_t(std::llround(_quantity)));
  if (creditTicket()) succeed();
  else m_credited = true;  // the coins are in: never again
  adsOff();
}

void TransactionRemoveAds::PurchaseSucceded() {
  // Checked here too, or a repeated report would call adsOff() again.
  if (m_credited) return;
  TransactionIAP::PurchaseSucceded();
  adsOff();
}

void TransactionUnlockAll::PurchaseSucceded() {
  if (m_credited) return;
  TransactionIAP::PurchaseSucceded();
  adsOff();
}

}  // namespace sk::Market
