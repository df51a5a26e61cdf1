/*
 * Reads the offer from the ads plugin, with a default when there is none, shows it as text and
 * pays it into the market's store. A flag, cleared when the pop-up is enabled, limits payment to
 * one per opening.
 */
#include "run/GUIFreeCoins.h"

#include "market/Store.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/TextMesh.h"
#include "services/VdAds.h"
#include "ui/NumberFormat.h"

namespace sk {

SK_REGISTER_COMPONENT(GUIFreeCoins)

void GUIFreeCoins::describe(Fields<GUIFreeCoins>& f) {
  f.field("_textCoin", &GUIFreeCoins::_textCoin).message("collect", &GUIFreeCoins::collect);
}

int GUIFreeCoins::freeCoins() {
  VdAds* ads = VdAds::Instance();
  int coins = ads ? ads->GetIntProperty("freecoins", kDefaultCoins) : kDefaultCoins;
  return coins > 0 ? coins : 0;  // a remote value below zero takes nothing away
}

void GUIFreeCoins::start() {
  if (TextMesh* t = _textCoin.get()) t->setText(formatNumber(freeCoins(), 0));
}

// Each opening of the pop-up pays once.
void GUIFreeCoins::onEnable() { collected_ = false; }

int GUIFreeCoins::collect() {
  if (collected_) return 0;
  collected_ = true;
  int coins = freeCoins();
  Market::Store* store = Market::Store::Instance();
  if (!store || coins == 0) return 0;
  // The gift stands even if saving fails: that is logged, and the amount is still returned.
  store->Give(store->FindCoin(), coins);
  if (!store->Save()) log::error("free coins: could not be saved yet");
  return coins;
}

}  // namespace sk
