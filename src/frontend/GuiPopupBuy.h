// The garage's buy pop-up: it shows the price and, when the coins cover it, asks whether to
// buy (the garage screen answers "btn_YesPopup" and "btn_NoPopup"); otherwise it offers the coin
// shop, whose two buttons it answers itself.
#pragma once
#include <optional>
#include <vector>

#include "core/Enums.h"
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "ui/TouchScreen.h"

namespace sk {

class TextMesh;

class GuiPopupBuy : public TouchScreen {
  SK_COMPONENT(GuiPopupBuy)
 public:
  GuiPopupBuy() : TouchScreen(touch_variants::kPopupBuy) {}

  Handle<GameObject> popup;
  ePopupBuy _state = ePopupBuy::BuyCar;
  Handle<GameObject> _buttonYes, _buttonNo, _buttonStoreYes, _buttonStoreNo, _buttonNoEnoughCoins;
  Handle<TextMesh> Label, Label2, Label3, _Text_Coin;
  Vec2 _InitialTouch;
  std::vector<Handle<GameObject>> _Imagenes_Fondos;
  Handle<GameObject> _GameObject_BackGround;

  static void describe(Fields<GuiPopupBuy>& f);
  void start() override;

  // The price of what the pop-up sells (none: nothing left to buy, shown as an empty text);
  // the purchase is offered when it is at most the coins, the shop otherwise.
  void setCoins(std::optional<int> price);
  bool affordable() const { return affordable_; }
  void goStoreYes();
  void goStoreNo();

 private:
  bool affordable_ = false;
};

}  // namespace sk
