/*
 * Asks once per scene start whether to unlock everything, and on a yes hands the purchase to the
 * store. Its completion refreshes the garage, announces the removal of the ads and destroys the
 * offer.
 */
#include "frontend/GuiUnlockAll.h"

#include "core/Configuration.h"
#include "market/SceneLookup.h"
#include "market/Store.h"
#include "platform/Engine.h"
#include "services/VdAds.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiUnlockAll)

void GuiUnlockAll::describe(Fields<GuiUnlockAll>& f) {
  f.field("Layer", &GuiUnlockAll::Layer).field("Controls", &GuiUnlockAll::Controls);
}

void GuiUnlockAll::start() {
  _show = Configuration::Instance().getShowUnlockGui();
  if (GameObject* c = Controls.get()) c->setActive(false);
  if (!_show) return;
  if (VdAds* ads = VdAds::Instance())
    ads->Prompt("Unlock All", "Would you like to unlock all items?", [this](bool yes) { answered(yes); }, this);
}

void GuiUnlockAll::answered(bool yes) {
  Market::Store* store = Market::Store::Instance();
  if (!yes || !store) return;
  // The purchase may complete after this object has gone, so the callback holds a handle and
  // checks it instead of using the raw pointer.
  Handle<GuiUnlockAll> self(this);
  store->BuyUnlockAll([self](Market::ITransaction&) {
    GuiUnlockAll* me = self.get();
    if (!me) return;
    Engine& e = me->engine();
    if (GameObject* cars = e.find("GuiCarSelection")) cars->sendMessage("showCarInfo");
    Market::sendToFirstAnswering(e, "OnAdsRemoved");
    e.destroy(&me->gameObject());
  });
}

}  // namespace sk
