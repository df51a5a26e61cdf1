// The player's coins as the screens read them: 0 while there is no store.
#pragma once
#include "market/Store.h"

namespace sk::Market {

inline double coinStock() {
  Store* s = Store::Instance();
  CurrencyPtr coin = s ? s->FindCoin() : nullptr;
  return coin ? double(coin->Stock()) : 0.0;
}

}  // namespace sk::Market
