// Purchases paid with a currency: any ticket (TransactionVirtual), a motorcycle (TransactionCar,
// buy once, at the car's price) and the next level of an upgrade track (TransactionUpgrade, at
// the price of the level it had when the transaction was built).
#pragma once
#include "market/ITransaction.h"
#include "market/TicketCar.h"
#include "market/TicketCarUpgrade.h"

namespace sk::Market {

class TransactionVirtual : public TicketTransaction {
 public:
  TransactionVirtual(float price, float quantity, TicketPtr ticket, CurrencyPtr currency, bool buyOnce)
      : TicketTransaction(std::move(ticket), quantity, buyOnce), m_price(price), m_currency(std::move(currency)) {}

  float Price() const override { return m_price; }
  void setPrice(float v) override { m_price = v; }
  CurrencyPtr Exchange() const override { return m_currency; }
  void setExchange(CurrencyPtr c) override { m_currency = std::move(c); }

  bool Excecute() override;

 protected:
  float m_price;
  CurrencyPtr m_currency;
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
