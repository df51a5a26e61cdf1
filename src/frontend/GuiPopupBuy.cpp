/*
 * Prices one purchase and switches the pop-up between two sets of buttons. The garage screen
 * creates it, sets its state and calls setCoins(), which decides whether yes/no or the shop pair
 * shows; affordable() then tells the garage if a yes may buy. Only the shop pair is bound here.
 */
#include "frontend/GuiPopupBuy.h"

#include "market/CoinStock.h"
#include "platform/Engine.h"
#include "platform/render/TextMesh.h"
#include "services/VdAds.h"
#include "ui/NumberFormat.h"
#include "ui/ScreenParts.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiPopupBuy)

using screen::setText;
using screen::show;

void GuiPopupBuy::describe(Fields<GuiPopupBuy>& f) {
  using P = GuiPopupBuy;
  f.field("popup", &P::popup)
      .field("_buttonYes", &P::_buttonYes)
      .field("_buttonNo", &P::_buttonNo)
      .field("_buttonStoreYes", &P::_buttonStoreYes)
      .field("_buttonStoreNo", &P::_buttonStoreNo)
      .field("_buttonNoEnoughCoins", &P::_buttonNoEnoughCoins)
      .field("Label", &P::Label)
      .field("Label2", &P::Label2)
      .field("Label3", &P::Label3)
      .field("_Text_Coin", &P::_Text_Coin)
      .field("_Imagenes_Fondos", &P::_Imagenes_Fondos)
      .field("_GameObject_BackGround", &P::_GameObject_BackGround)
      .message("goStoreYes", &P::goStoreYes)
      .message("goStoreNo", &P::goStoreNo);
}

void GuiPopupBuy::start() {
  onButton("btn_StoreYes", [this] { goStoreYes(); });
  onButton("btn_StoreNo", [this] { goStoreNo(); });
}

void GuiPopupBuy::setCoins(std::optional<int> price) {
  setText(_Text_Coin, price ? formatNumber(*price, 0) : "");
  // A price equal to the coins is enough: 500 with 500 coins offers the purchase, 501 offers the
  // shop. With no price or no store the shop is offered too.
  affordable_ = price && Market::Store::Instance() && double(*price) <= Market::coinStock();
  // The two pairs are exact opposites, so one question and its own answers show at a time.
  show(_buttonYes, affordable_);
  show(_buttonNo, affordable_);
  show(_buttonStoreYes, !affordable_);
  show(_buttonStoreNo, !affordable_);
  if (affordable_) {
    setText(Label, "ARE YOU SURE YOU WANT");
    setText(Label2, "TO BUY THIS ITEM?");
    setText(Label3, "");
  } else {
    setText(Label, "YOU DON'T HAVE ENOUGH COINS.");
    setText(Label2, "WOULD YOU LIKE");
    setText(Label3, "TO GO TO THE STORE?");
  }
}

void GuiPopupBuy::goStoreYes() {
  // "Mode_2" in both garage variants.
  if (VdAds* ads = VdAds::Instance()) ads->SaveEvent("Moto_Customization", "Moto_Customization", "Store_Access ", "Mode_2");
  engine().loadScene("SceneStore");
}

void GuiPopupBuy::goStoreNo() { show(popup, false); }

}  // namespace sk
