// A purchase of any kind: built with what it buys, what it costs and whether it may be bought
// only once; executed once; it reports its outcome to its Success or Fail subscribers, called in
// the order they subscribed, with the transaction as argument.
#pragma once
#include <functional>
#include <memory>

#include "market/Currency.h"
#include "market/Event.h"
#include "market/Ticket.h"

namespace sk::Market {

class ITransaction;
using TransactionHandler = std::function<void(ITransaction&)>;
using TransactionPtr = std::shared_ptr<ITransaction>;

class ITransaction : public std::enable_shared_from_this<ITransaction> {
 public:
  virtual ~ITransaction() = default;

  Event<ITransaction&> Success;
  Event<ITransaction&> Fail;

  // Values a kind fixes ("always" or "none") ignore their setters.
  virtual float Price() const = 0;
  virtual void setPrice(float) {}
  virtual float Quantity() const = 0;
  virtual void setQuantity(float) {}
  virtual TicketPtr Ticket() const = 0;
  virtual void setTicket(TicketPtr) {}
  virtual CurrencyPtr Exchange() const = 0;
  virtual void setExchange(CurrencyPtr) {}
  virtual bool BuyOnce() const = 0;
  virtual void setBuyOnce(bool) {}

  // Runs the transaction; for platform-store purchases: whether the purchase could be started.
  virtual bool Excecute() = 0;

 protected:
  void succeed() { Success.raise(*this); }
  void fail() { Fail.raise(*this); }
};

// A transaction that gives a quantity of one ticket: the fields and the buy-once rule the
// ticket kinds share.
class TicketTransaction : public ITransaction {
 public:
  TicketTransaction(TicketPtr ticket, float quantity, bool buyOnce)
      : m_ticket(std::move(ticket)), m_quantity(quantity), m_buyOnce(buyOnce) {}
  float Quantity() const override { return m_quantity; }
  void setQuantity(float v) override { m_quantity = v; }
  TicketPtr Ticket() const override { return m_ticket; }
  void setTicket(TicketPtr t) override { m_ticket = std::move(t); }
  bool BuyOnce() const override { return m_buyOnce; }
  void setBuyOnce(bool v) override { m_buyOnce = v; }

 protected:
  // A buy-once ticket the player already owns.
  bool boughtAlready() const { return m_buyOnce && m_ticket && m_ticket->IsBought(); }
  TicketPtr m_ticket;
  float m_quantity;
  bool m_buyOnce;
};

}  // namespace sk::Market
