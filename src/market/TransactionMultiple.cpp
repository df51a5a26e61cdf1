#include "market/TransactionMultiple.h"

namespace sk::Market {

bool TransactionMultiple::Excecute() {
  bool all = true;
  m_successes = 0;
  const int needed = int(m_transactions.size());
  for (auto& t : m_transactions) {
    if (!t) {
      all = false;
      continue;
    }
    t->Success.add([this, needed](ITransaction&) {
      if (++m_successes == needed) succeed();
    });
    t->Fail.add([this](ITransaction&) { fail(); });
    all = t->Excecute() && all;
  }
  return all;
}

}  // namespace sk::Market
