/*
 * Holds the one process-wide billing hub and can empty all five of its subscriber lists.
 */
#include "market/IAPListener.h"

namespace sk::Market {

IAPListener& IAPListener::Instance() {
  static IAPListener s;
  return s;
}

void IAPListener::reset() {
  BillingSupported.clear();
  BillingNotSupported.clear();
  QueryInventoryFailed.clear();
  PurchaseFailed.clear();
  ConsumePurchaseFailed.clear();
}

}  // namespace sk::Market
