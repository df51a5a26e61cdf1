// The inventory library's billing hub: a billing bridge reports through it whether billing
// works and when a purchase failed; the store and the waiting purchase transactions listen.
// A plain process-wide object, not a scene object.
#pragma once
#include <string>

#include "market/Event.h"

namespace sk::Market {

class IAPListener {
 public:
  static IAPListener& Create() { return Instance(); }
  static IAPListener& Instance();

  Event<> BillingSupported;
  Event<const std::string&> BillingNotSupported;
  Event<const std::string&> QueryInventoryFailed;
  Event<const std::string&> PurchaseFailed;
  Event<const std::string&> ConsumePurchaseFailed;

  int addBillingSupported(Event<>::Handler h) { return BillingSupported.add(std::move(h)); }
  void removeBillingSupported(int id) { BillingSupported.remove(id); }
  int addBillingNotSupported(Event<const std::string&>::Handler h) { return BillingNotSupported.add(std::move(h)); }
  void removeBillingNotSupported(int id) { BillingNotSupported.remove(id); }
  int addQueryInventoryFailed(Event<const std::string&>::Handler h) { return QueryInventoryFailed.add(std::move(h)); }
  void removeQueryInventoryFailed(int id) { QueryInventoryFailed.remove(id); }
  int addPurchaseFailed(Event<const std::string&>::Handler h) { return PurchaseFailed.add(std::move(h)); }
  void removePurchaseFailed(int id) { PurchaseFailed.remove(id); }
  int addConsumePurchaseFailed(Event<const std::string&>::Handler h) { return ConsumePurchaseFailed.add(std::move(h)); }
  void removeConsumePurchaseFailed(int id) { ConsumePurchaseFailed.remove(id); }
  void Terminate() {}

  // What a billing bridge calls.
  void Billing_Supported() { BillingSupported.raise(); }
  void Billing_NotSupported(const std::string& error) { BillingNotSupported.raise(error); }
  void Billing_QueryInventoryFailed(const std::string& error) { QueryInventoryFailed.raise(error); }
  void Billing_PurchaseFailed(int codError, const std::string& error) { PurchaseFailed.raise(error); }
  void Billing_ConsumePurchaseFailed(const std::string& error) { ConsumePurchaseFailed.raise(error); }
  void Billing_PurchaseSucceeded() {}
  void Billing_ConsumePurchaseSucceeded() {}

  // Drops every subscriber (tests start clean).
  void reset();
};

}  // namespace sk::Market
