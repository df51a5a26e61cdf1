#include "market/TransactionMultiple.h"

namespace sk::Market {

bool TransactionMultiple::Excecute() {
  bool all = true;
  m_successes = 0;
  const int needed = int(m_transactions.size());
  // A part may finish later (a platform purchase) when this one is gone: then nobody is told.
  std::weak_ptr<ITransaction> weak = weak_from_this();
  const bool shared = !weak.expired();
  auto alive = [weak, shared]() { return !shared || !weak.expired(); };
  for (auto& t : m_transactions) {
    if (!t) {
      all = false;
      continue;
    }
    t->Success.add([this, needed, alive](ITransaction&) {
      if (alive() && ++m_successes == needed) succeed();
    });
    t->Fail.add([this, alive](ITransaction&) {
      if (alive()) fail();
    });
    all = t->Excecute() && all;
  }
  return all;
}

}  // namespace sk::Market
