// Purchases paid with a currency: any ticket (TransactionVirtual), a motorcycle (TransactionCar,
// buy once, at the car's price) and the next level of an upgrade track (TransactionUpgrade, at
// the price of the level it had when the transaction was built).
#pragma once
#include "market/ITransaction.h"
#include "market/TicketCar.h"
#include "market/TicketCarUpgrade.h"

namespace sk::Market {

class TransactionVirtual : public ITransaction {
 public:
  TransactionVirtual(float price, float quantity, TicketPtr ticket, CurrencyPtr currency, bool buyOnce)
      : m_price(price), m_quantity(quantity), m_ticket(std::move(ticket)), m_currency(std::move(currency)),
        m_buyOnce(buyOnce) {}

  float Price() const override { return m_price; }
  void setPrice(float v) override { m_price = v; }
  float Quantity() const override { return m_quantity; }
  void setQuantity(float v) override { m_quantity = v; }
  TicketPtr Ticket() const override { return m_ticket; }
  void setTicket(TicketPtr t) override { m_ticket = std::move(t); }
  CurrencyPtr Exchange() const override { return m_currency; }
  void setExchange(CurrencyPtr c) override { m_currency = std::move(c); }
  bool BuyOnce() const override { return m_buyOnce; }
  void setBuyOnce(bool v) override { m_buyOnce = v; }

  bool Excecute() override;

 protected:
  float m_price;
  float m_quantity;
  TicketPtr m_ticket;
  CurrencyPtr m_currency;
  bool m_buyOnce;
};

class TransactionCar : public TransactionVirtual {
 public:
  TransactionCar(const std::shared_ptr<TicketCar>& car, CurrencyPtr currency)
      : TransactionVirtual(car ? float(car->getPrice()) : 0.f, 1, car, std::move(currency), true) {}
};

class TransactionUpgrade : public TransactionVirtual {
 public:
  TransactionUpgrade(const std::shared_ptr<TicketCarUpgrade>& upgrade, CurrencyPtr currency)
      : TransactionVirtual(upgrade ? float(upgrade->actualPrice()) : 0.f, 1, upgrade, std::move(currency), false),
        m_upgrade(upgrade) {}
  // Success subscribers still see the old level; the level rises once they have run.
  bool Excecute() override;

 private:
  std::shared_ptr<TicketCarUpgrade> m_upgrade;
};

}  // namespace sk::Market
