#include "market/TransactionVirtual.h"

#include <cmath>

#include "market/Store.h"

namespace sk::Market {

bool TransactionVirtual::Excecute() {
  if (boughtAlready()) return fail(), false;
  const int64_t cost = int64_t(std::llround(double(m_price) * double(m_quantity)));
  if (!m_currency || m_currency->Stock() < cost) return fail(), false;
  Store* store = Store::Instance();
  if (!store || !store->Give(m_ticket, m_quantity)) return fail(), false;
  if (m_currency->Stock() < cost) {
    // Not paid for: the item goes back.
    store->Take(m_ticket, m_quantity);
    return fail(), false;
  }
  m_currency->setStock(m_currency->Stock() - cost);
  succeed();
  return true;
}

bool TransactionUpgrade::Excecute() {
  // The top level has no next one to sell (and no price to read).
  if (m_upgrade && m_upgrade->upgradeLevel() >= kMaxUpgrade) return fail(), false;
  if (!TransactionVirtual::Excecute()) return false;
  if (m_upgrade) m_upgrade->setUpgradeLevel(m_upgrade->upgradeLevel() + 1);
  return true;
}

}  // namespace sk::Market
