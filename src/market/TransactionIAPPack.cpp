/*
 * Grants a pack's ticket, then runs the transactions inside it. Excecute() only tells whether the
 * purchase can start; the items wait for PurchaseSucceded(). The failure callbacks capture this
 * and stay registered from construction until the destructor removes them.
 */
#include "market/TransactionIAPPack.h"

#include "market/IAPListener.h"
#include "market/Store.h"

namespace sk::Market {

TransactionIAPPack::TransactionIAPPack(TicketPtr ticket, std::vector<TransactionPtr> items, bool buyOnce)
    : m_ticket(std::move(ticket)), m_items(std::move(items)), m_buyOnce(buyOnce) {
  auto& l = IAPListener::Instance();
  m_failSub = l.addPurchaseFailed([this](const std::string& m) { PurchaseFailed(m); });
  m_notSupportedSub = l.addBillingNotSupported([this](const std::string& m) { BillingNotSupported(m); });
}

TransactionIAPPack::~TransactionIAPPack() {
  auto& l = IAPListener::Instance();
  l.removePurchaseFailed(m_failSub);
  l.removeBillingNotSupported(m_notSupportedSub);
}

bool TransactionIAPPack::Excecute() {
  if (m_buyOnce && m_ticket && m_ticket->IsBought()) return fail(), false;
  return m_ticket && m_ticket->IsIAP();
}

void TransactionIAPPack::PurchaseSucceded() {
  if (m_credited) return;
  Store* store = Store::Instance();
  if (!store || !store->Give(m_ticket, 1)) return;
  // Set before the items run, so another success report cannot run them twice; without a store it
  // stays false.
  m_credited = true;
  for (auto& t : m_items)
    if (t) t->Excecute();
  succeed();
}

}  // namespace sk::Market
