// Purchases made in the platform's store. Excecute() only starts them: the outcome comes later,
// from a billing bridge, as PurchaseSucceded() or a failure through IAPListener. A purchase
// reported complete more than once is credited once.
#pragma once
#include "market/ITransaction.h"

namespace sk::Market {

class TransactionIAP : public TicketTransaction {
 public:
  TransactionIAP(TicketPtr ticket, float quantity, bool buyOnce)
      : TicketTransaction(std::move(ticket), quantity, buyOnce) {}
  ~TransactionIAP() override;

  float Price() const override { return 0; }
  CurrencyPtr Exchange() const override { return nullptr; }

  // True when the purchase was started (the ticket has a product id); no callback yet.
  bool Excecute() override;
  virtual void PurchaseSucceded();
  void PurchaseFailed(const std::string& message);
  void BillingNotSupported(const std::string& message);

  bool waiting() const { return m_failSub != 0; }
  bool credited() const { return m_credited; }

 protected:
  // Gives the ticket; true when it was credited now (not before).
  bool creditTicket();
  void unsubscribe();
  bool m_credited = false;
  int m_failSub = 0;
  int m_notSupportedSub = 0;
};

// A coin pack: the coins, then the pack ticket, then ads go off in the plugin.
class TransactionGiveCoins : public TransactionIAP {
 public:
  TransactionGiveCoins(TicketPtr ticket, CurrencyPtr currency, float coins)
      : TransactionIAP(std::move(ticket), 1, false), m_currency(std::move(currency)), _quantity(coins) {}
  float Quantity() const override { return 1; }
  void setQuantity(float) override {}
  void setBuyOnce(bool) override {}
  float coins() const { return _quantity; }
  void PurchaseSucceded() override;

 private:
  CurrencyPtr m_currency;
  float _quantity;
};

class TransactionRemoveAds : public TransactionIAP {
 public:
  TransactionRemoveAds(TicketPtr ticket, bool buyOnce) : TransactionIAP(std::move(ticket), 1, buyOnce) {}
  float Quantity() const override { return 1; }
  void setQuantity(float) override {}
  void PurchaseSucceded() override;
};

class TransactionUnlockAll : public TransactionIAP {
 public:
  TransactionUnlockAll(TicketPtr ticket, bool buyOnce) : TransactionIAP(std::move(ticket), 1, buyOnce) {}
  float Quantity() const override { return 1; }
  void setQuantity(float) override {}
  void PurchaseSucceded() override;
};

}  // namespace sk::Market
