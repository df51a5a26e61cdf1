// An item given for nothing.
#pragma once
#include "market/ITransaction.h"

namespace sk::Market {

// A transaction with no payment step: the price is 0 and Exchange() is null, so check it before
// use.
class TransactionGift : public TicketTransaction {
 public:
  TransactionGift(float quantity, TicketPtr ticket, bool buyOnce)
      : TicketTransaction(std::move(ticket), quantity, buyOnce) {}
  float Price() const override { return 0; }
  CurrencyPtr Exchange() const override { return nullptr; }
  bool Excecute() override;
};

}  // namespace sk::Market
