// Several transactions executed together: success once all have succeeded, a failure report
// for each part that fails. Every part runs even after one has failed.
#pragma once
#include <vector>

#include "market/ITransaction.h"

namespace sk::Market {

class TransactionMultiple : public ITransaction {
 public:
  explicit TransactionMultiple(std::vector<TransactionPtr> transactions) : m_transactions(std::move(transactions)) {}
  float Price() const override { return 0; }
  float Quantity() const override { return 0; }
  TicketPtr Ticket() const override { return nullptr; }
  CurrencyPtr Exchange() const override { return nullptr; }
  bool BuyOnce() const override { return false; }
  const std::vector<TransactionPtr>& Transactions() const { return m_transactions; }
  template <class Seq>
  void setTransactions(const Seq& s) {
    m_transactions.assign(std::begin(s), std::end(s));
  }
  bool Excecute() override;

 private:
  std::vector<TransactionPtr> m_transactions;
  int m_successes = 0;
};

}  // namespace sk::Market
