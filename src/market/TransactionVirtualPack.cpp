/*
 * Buys m_quantity packs one by one, granting each pack's ticket and items before taking its price,
 * then reports one overall result.
 */
#include "market/TransactionVirtualPack.h"

#include "market/Store.h"

namespace sk::Market {

bool TransactionVirtualPack::Excecute() {
  if (m_buyOnce && m_pack && m_pack->IsBought()) return fail(), false;
  // Zero or fewer packs count as bought: success is reported although nothing is given or charged.
  if (m_quantity <= 0) return succeed(), true;
  Store* store = Store::Instance();
  bool failed = false;
  for (int i = 0; i < m_quantity; ++i) {
    if (!store || !m_currency || !store->Enough(m_currency, m_price) || !store->Give(TicketPtr(m_pack), 1)) {
      failed = true;
      continue;
    }
    for (auto& item : m_pack->Items()) {
      // Tickets are tried before currencies; an item that matches neither is passed over without
      // failing the pack.
      if (auto t = store->FindTicket(item.item)) store->Give(t, item.quantity);
      else if (auto c = store->FindCurrency(item.item)) store->Give(c, item.quantity);
    }
    if (!store->Take(m_currency, m_price)) failed = true;
  }
  if (failed) return fail(), false;
  succeed();
  return true;
}

}  // namespace sk::Market
