// An item given for nothing.
#pragma once
#include "market/ITransaction.h"

namespace sk::Market {

class TransactionGift : public ITransaction {
 public:
  TransactionGift(float quantity, TicketPtr ticket, bool buyOnce)
      : m_quantity(quantity), m_ticket(std::move(ticket)), m_buyOnce(buyOnce) {}
  float Price() const override { return 0; }
  float Quantity() const override { return m_quantity; }
  void setQuantity(float v) override { m_quantity = v; }
  TicketPtr Ticket() const override { return m_ticket; }
  void setTicket(TicketPtr t) override { m_ticket = std::move(t); }
  CurrencyPtr Exchange() const override { return nullptr; }
  bool BuyOnce() const override { return m_buyOnce; }
  void setBuyOnce(bool v) override { m_buyOnce = v; }
  bool Excecute() override;

 private:
  float m_quantity;
  TicketPtr m_ticket;
  bool m_buyOnce;
};

}  // namespace sk::Market
