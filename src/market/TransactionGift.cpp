/*
 * Gives the ticket through the store at once, reporting success only after Give() returns true.
 */
#include "market/TransactionGift.h"

#include "market/Store.h"

namespace sk::Market {

bool TransactionGift::Excecute() {
  if (boughtAlready()) return fail(), false;
  Store* store = Store::Instance();
  if (!store || !store->Give(m_ticket, m_quantity)) return fail(), false;
  succeed();
  return true;
}

}  // namespace sk::Market
