/*
 * Runs the screen where a motorcycle is browsed, painted, upgraded, bought and taken into play.
 * Each browsing step sets Index and _selectedCarType together, replaces the model on the turntable
 * and refreshes the bars, labels and buttons. A purchase takes two steps: openConfirm() notes what
 * is wanted and opens a dialog, then goYes() carries it out and refreshes the screen. Paint is
 * saved as it is changed, but the chosen motorcycle is saved only by goPlay().
 */
#include "frontend/GuiCarSelection.h"

#include "core/Common.h"
#include "core/Configuration.h"
#include "frontend/BuyesController.h"
#include "frontend/GarageRules.h"
#include "market/CoinStock.h"
#include "market/Store.h"
#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextMesh.h"
#include "run/LevelBar.h"
#include "ui/NumberFormat.h"
#include "ui/ScreenParts.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiCarSelection)

using Market::coinStock;
using screen::setText;
using screen::show;

void GuiCarSelection::describe(Fields<GuiCarSelection>& f) {
  using S = GuiCarSelection;
  // Layer, like _base below, belongs to a base class, so its member pointer is cast to one of this
  // class to match the other fields.
  f.field("Layer", static_cast<int S::*>(&TouchScreen::Layer))
      .field("btn_play", &S::btn_play)
      .field("btn_back", &S::btn_back)
      .field("btn_store", &S::btn_store)
      .field("btn_buy", &S::btn_buy)
      .field("btn_engine", &S::btn_engine)
      .field("btn_handling", &S::btn_handling)
      .field("btn_brake", &S::btn_brake)
      .field("btn_LeftCar", &S::btn_LeftCar)
      .field("btn_RightCar", &S::btn_RightCar)
      .field("btn_LeftColor", &S::btn_LeftColor)
      .field("btn_RightColor", &S::btn_RightColor)
      .field("Ob_buy", &S::Ob_buy)
      .field("GuiConfirmPrefab", &S::GuiConfirmPrefab)
      .field("LabelMoney", &S::LabelMoney)
      .field("LabelCarPrice", &S::LabelCarPrice)
      .field("LabelUpgradeEnginePrice", &S::LabelUpgradeEnginePrice)
      .field("LabelUpgradeBrakePrice", &S::LabelUpgradeBrakePrice)
      .field("LabelUpgradeHandlingPrice", &S::LabelUpgradeHandlingPrice)
      .field("LabelCarName", &S::LabelCarName)
      .field("_levelSpeed", &S::_levelSpeed)
      .field("_levelHandling", &S::_levelHandling)
      .field("_levelBrake", &S::_levelBrake)
      .field("_base", static_cast<Handle<GameObject> S::*>(&TurntableScreen::_base))
      .field("color", &S::color)
      .message("showCarInfo", &S::showCarInfo)
      .message("goPlay", &S::goPlay)
      .message("goBack", &S::goBack)
      .message("goStore", &S::goStore)
      .message("goBuy", &S::goBuy)
      .message("goBuyEngine", &S::goBuyEngine)
      .message("goBuyHandling", &S::goBuyHandling)
      .message("goBuyBrake", &S::goBuyBrake)
      .message("goRightCar", &S::goRightCar)
      .message("goLeftCar", &S::goLeftCar)
      .message("goRightColor", &S::goRightColor)
      .message("goLeftColor", &S::goLeftColor)
      .message("goYes", &S::goYes)
      .message("goNo", &S::goNo);
}

void GuiCarSelection::start() {
  // Each handler bound here is also a message in describe(), so it can run while its button is
  // hidden and must make its own checks.
  onButton("btn_left", [this] { goLeftCar(); });
  onButton("btn_right", [this] { goRightCar(); });
  onButton("btn_colorleft", [this] { goLeftColor(); });
  onButton("btn_colorright", [this] { goRightColor(); });
  onButton("btn_buy", [this] { goBuy(); });
  onButton("btn_buyupgradeEngine", [this] { goBuyEngine(); });
  onButton("btn_buyupgradeHandling", [this] { goBuyHandling(); });
  onButton("btn_buyupgradeBrake", [this] { goBuyBrake(); });
  onButton("btn_confirm_yes", [this] { goYes(); });
  onButton("btn_confirm_no", [this] { goNo(); });
  onButton("btn_store", [this] { goStore(); });
  onButton("btn_play", [this] { goPlay(); });
  onButton("btn_back", [this] { goBack(); });

  fitToScreen();
  Configuration& cfg = Configuration::Instance();
  showMoney();
  // The stored number is a place in kCarOrder, not a motorcycle type. It is checked here because
  // showCar() uses it as an index without looking.
  showCar(garage::checkedIndex(cfg.getIndexCarSelect(), garage::kCarCount, "motorcycle index"));
}

// The index must lie in 0 to 6; start() ensures this with checkedIndex() and the arrows with
// wrapIndex().
void GuiCarSelection::showCar(int index) {
  Index = index;
  _selectedCarType = garage::kCarOrder[size_t(Index)];
  instantiatePlayerCar();
}

void GuiCarSelection::instantiatePlayerCar() {
  // The information below is refreshed even when no model could be placed, since names and prices
  // come from the store.
  if (GameObject* bike = placeMotorcycle(_selectedCarType, {0, 2, 0}, {5, 220, 5}))
    if (auto* rb = bike->getComponent<Rigidbody>()) rb->setVelocity({0, -10, 0});  // drops onto the turntable
  showCarInfo();
}

CarController* GuiCarSelection::shownController() const {
  GameObject* bike = _selectedCar.get();
  return bike ? bike->getComponent<CarController>() : nullptr;
}

// Without a store or a ticket the motorcycle counts as not owned, which also keeps goPlay() from
// going on.
bool GuiCarSelection::owned() const {
  Market::Store* store = Market::Store::Instance();
  auto ticket = store ? store->FindCarTicket(int(_selectedCarType)) : nullptr;
  return ticket && ticket->Quantity() > 0;
}

void GuiCarSelection::showMoney() { setText(LabelMoney, formatNumber(coinStock(), 0)); }

void GuiCarSelection::showCarInfo() {
  // 1.-2. The stat bars from the store's levels.
  if (CarController* c = shownController()) {
    // Must come before the levels are read: after a purchase this method runs again on the same
    // model, whose upgrades have to be brought up to date first.
    c->loadUpgrades();
    // The same factor scales all three engine values, so their proportions stay as they were: a
    // wheel radius of 0.4 gives a factor of 0.6.
    float r = 1.5f * c->getWheelRadius();
    if (LevelBar* b = _levelSpeed.get())
      b->setLevel(r * c->engine.getLevel(), r * c->engine.getMaxLevel(), r * c->engine.getNextLevel());
    if (LevelBar* b = _levelBrake.get())
      b->setLevel(c->breakSystem.getLevel(), c->breakSystem.getMaxLevel(), c->breakSystem.getNextLevel());
    if (LevelBar* b = _levelHandling.get())
      b->setLevel(c->handling.getLevel(), c->handling.getMaxLevel(), c->handling.getNextLevel());
  }
  // 3.
  Market::Store* store = Market::Store::Instance();
  auto ticket = store ? store->FindCarTicket(int(_selectedCarType)) : nullptr;
  // The bars above are already updated by now, but name, prices and buttons keep what they last
  // showed.
  if (!ticket) {
    log::debug("CarTicket Null");
    return;
  }
  log::debug(ticket->Id() + " : " + formatNumber(ticket->Quantity(), 0) + (ticket->Quantity() == 1 ? " Buyed" : ""));
  setText(LabelCarName, ticket->Name());
  // 4.-5.
  bool own = ticket->Quantity() > 0;
  // Ownership sets the upgrade buttons first; the loop at the end may then hide some of them, so
  // this order must stay.
  show(btn_play, own);
  show(btn_engine, own);
  show(btn_handling, own);
  show(btn_brake, own);
  show(Ob_buy, !own);
  setText(LabelCarPrice, own ? "" : formatNumber(ticket->getPrice(), 0));
  double coins = coinStock();
  // Having exactly the price is enough: 500 coins show the button for a price of 500.
  show(btn_buy, coins >= double(ticket->getPrice()));
  // 6. Each upgrade: its price while there is a level to buy; its button while it can be paid.
  struct Upgrade {
    // The entries refer to the screen's own handles, so the array is only good within this call.
    eUpgradeType kind;
    const Handle<TextMesh>& label;
    const Handle<GameObject>& button;
  } upgrades[] = {{eUpgradeType::Engine, LabelUpgradeEnginePrice, btn_engine},
                  {eUpgradeType::Brake, LabelUpgradeBrakePrice, btn_brake},
                  {eUpgradeType::Handling, LabelUpgradeHandlingPrice, btn_handling}};
  for (const Upgrade& u : upgrades) {
    auto up = store->FindUpgradeTicket(int(_selectedCarType), int(u.kind));
    // A missing ticket is treated like an upgrade at the top: no price and no button.
    bool more = up && up->upgradeLevel() < Common::cMaxUpgrade;
    setText(u.label, more ? formatNumber(up->actualPrice(), 0) : "");
    // Only hides and never shows. Showing the button here whenever the coins suffice would bring
    // it back on a motorcycle that is not owned.
    if (!more || coins < double(up->actualPrice())) show(u.button, false);
  }
}

// ---- browsing ----

void GuiCarSelection::goRightCar() { showCar(garage::wrapIndex(Index, +1, garage::kCarCount)); }
// Goes round: from place 0 the left arrow leads to 6.
void GuiCarSelection::goLeftCar() { showCar(garage::wrapIndex(Index, -1, garage::kCarCount)); }
void GuiCarSelection::goRightColor() { stepPaint(+1); }
void GuiCarSelection::goLeftColor() { stepPaint(-1); }

void GuiCarSelection::stepPaint(int delta) {
  CarController* c = shownController();
  if (!c) return;
  Configuration& cfg = Configuration::Instance();
  int count = c->PinturasLenght();
  // A stored paint outside the list counts as 0, so with 5 paints a stored 9 moved by +1 gives 1.
  int current = garage::checkedIndex(cfg.getPlayerCarColor(_selectedCarType), count, "paint");
  // The new paint is saved only after the model has accepted it, so a refused one never reaches
  // the settings.
  std::optional<int> next = garage::paintStep(current, delta, count);
  // Past either end nothing changes.
  if (next && c->setPlayerColor(*next)) cfg.setPlayerCarColor(_selectedCarType, *next);
}

// ---- buying ----

void GuiCarSelection::openConfirm(eBuyType what) {
  if (_guiConfirm) return;  // one confirmation at a time
  // goYes() reads this later to know what to buy. Browsing does not change it, and the motorcycle
  // is the one selected when goYes() runs.
  _buyType = what;
  // Without a dialog template nothing opens, so goYes() will find no confirmation and buy nothing.
  if (GuiConfirmPrefab.empty()) return;
  _guiConfirm = engine().instantiate(GuiConfirmPrefab, nullptr);
}

void GuiCarSelection::closeConfirm() {
  if (GameObject* c = _guiConfirm.get()) engine().destroy(c);
  // Cleared at once, so a second answer finds no open confirmation, whether or not the object has
  // gone yet.
  _guiConfirm.reset();
}

void GuiCarSelection::goYes() {
  // Only an open confirmation buys, and it closes as it does.
  if (!_guiConfirm) return;
  closeConfirm();
  switch (_buyType) {
    case eBuyType::Car: BuyesController::buyCar(_selectedCarType); break;
    case eBuyType::Engine: BuyesController::buyUpgrade(_selectedCarType, eUpgradeType::Engine); break;
    case eBuyType::Handling: BuyesController::buyUpgrade(_selectedCarType, eUpgradeType::Handling); break;
    case eBuyType::Brake: BuyesController::buyUpgrade(_selectedCarType, eUpgradeType::Brake); break;
  }
  // The purchase results are not looked at. The screen is read afresh from the store and the coin
  // stock, so a refused purchase simply shows the same values again.
  showCarInfo();
  showMoney();
}

void GuiCarSelection::goNo() { closeConfirm(); }

// ---- leaving ----

void GuiCarSelection::goStore() { engine().loadScene("SceneStore"); }

void GuiCarSelection::goPlay() {
  if (!owned()) return;  // the button shows only then; keys and late taps must not pass either
  Configuration& cfg = Configuration::Instance();
  // The type and its place in the browsing order are different numbers, so both are stored:
  // MotoLotus, for example, is at place 6 of kCarOrder.
  cfg.setPlayerCarType(_selectedCarType);
  cfg.setIndexCarSelected(Index);
  // The flag stays set, so a repeated tap saves the choice again but does not ask for the scene
  // twice.
  if (_levelChanged) return;
  _levelChanged = true;
  engine().loadScene("SceneConductorSelection");
}

void GuiCarSelection::goBack() { engine().loadScene(Configuration::Instance().GetSceneWorkShopString()); }

// ---- every frame ----

void GuiCarSelection::update() {
  // 1. The model stays on the turntable's axis, at the height it dropped to.
  if (GameObject* bike = _selectedCar.get()) {
    Vec3 p = bike->transform().position();
    // Only the height is left to the physics; a sideways push from the landing is undone each
    // frame.
    bike->transform().setPosition({0, p.y, 0});
  }
  // 2.-4.
  readTouchesAndTurn();
}

}  // namespace sk
