// A platform-store purchase that grants a pack ticket and runs its item transactions.
#pragma once
#include <vector>

#include "market/ITransaction.h"

namespace sk::Market {

class TransactionIAPPack : public ITransaction {
 public:
  TransactionIAPPack(TicketPtr ticket, std::vector<TransactionPtr> items, bool buyOnce);
  ~TransactionIAPPack() override;
  // Price stays 0 and Exchange null because the platform store takes the payment, so there is no
  // game currency to name.
  float Price() const override { return 0; }
  float Quantity() const override { return 1; }
  TicketPtr Ticket() const override { return m_ticket; }
  void setTicket(TicketPtr t) override { m_ticket = std::move(t); }
  CurrencyPtr Exchange() const override { return nullptr; }
  bool BuyOnce() const override { return m_buyOnce; }
  void setBuyOnce(bool v) override { m_buyOnce = v; }
  // Hands out a reference into this object, so it must not be kept once the transaction is
  // destroyed.
  const std::vector<TransactionPtr>& Items() const { return m_items; }

  bool Excecute() override;
  void PurchaseSucceded();
  // Ends in the same fail() as BillingNotSupported. The message is dropped, so the failure report
  // carries no reason.
  void PurchaseFailed(const std::string& message) { fail(); }
  void BillingNotSupported(const std::string& message) { fail(); }
  bool credited() const { return m_credited; }

 private:
  TicketPtr m_ticket;
  std::vector<TransactionPtr> m_items;
  bool m_buyOnce;
  bool m_credited = false;
  int m_failSub = 0;
  int m_notSupportedSub = 0;
};

}  // namespace sk::Market
