// Whole packs paid with a currency, each granting its items; packs that cannot be paid for are
// skipped and make the transaction report failure, the others are kept.
#pragma once
#include "market/ITransaction.h"
#include "market/TicketPack.h"

namespace sk::Market {

class TransactionVirtualPack : public ITransaction {
 public:
  TransactionVirtualPack(float price, int quantity, std::shared_ptr<TicketPack> pack, CurrencyPtr currency, bool buyOnce)
      : m_price(price), m_quantity(quantity), m_pack(std::move(pack)), m_currency(std::move(currency)),
        m_buyOnce(buyOnce) {}
  float Price() const override { return m_price; }
  void setPrice(float v) override { m_price = v; }
  float Quantity() const override { return float(m_quantity); }
  void setQuantity(float v) override { m_quantity = int(v); }
  TicketPtr Ticket() const override { return m_pack; }
  // Only a pack can be set.
  void setTicket(TicketPtr t) override {
    if (auto p = std::dynamic_pointer_cast<TicketPack>(t)) m_pack = p;
  }
  CurrencyPtr Exchange() const override { return m_currency; }
  void setExchange(CurrencyPtr c) override { m_currency = std::move(c); }
  bool BuyOnce() const override { return m_buyOnce; }
  void setBuyOnce(bool v) override { m_buyOnce = v; }
  bool Excecute() override;

 private:
  float m_price;
  int m_quantity;
  std::shared_ptr<TicketPack> m_pack;
  CurrencyPtr m_currency;
  bool m_buyOnce;
};

}  // namespace sk::Market
