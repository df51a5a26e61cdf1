/*
 * Runs the garage: browsing motorcycles, riders and paints, showing stats, and buying through a
 * pop-up. Buttons are bound in start(), and most act through delayed(). The shown motorcycle is
 * held as an object, a type and a camera slot that must change together, while the paint being
 * tried stays in _newColor until saveColor() writes it. ScenesController moves the camera and
 * holds the selection, and the hidden copies from shownController() supply stats and paint counts.
 * Two component classes share all this and differ by a Variant.
 */
#include "frontend/GuiWorkShop.h"

#include "core/Common.h"
#include "core/Configuration.h"
#include "core/Names.h"
#include "core/PrefabsList.h"
#include "frontend/BuyesController.h"
#include "frontend/DisplayModel.h"
#include "frontend/GarageRules.h"
#include "frontend/GuiPopupBuy.h"
#include "frontend/ScenesController.h"
#include "frontend/YellowBarUpgrade.h"
#include "market/CoinStock.h"
#include "market/Store.h"
#include "motorcycle/CarController.h"
#include "motorcycle/ConfigCar.h"
#include "motorcycle/DragMouseOrbit.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"
#include "services/VdAds.h"
#include "ui/GuiRaycast.h"
#include "ui/NumberFormat.h"
#include "ui/ScreenParts.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiWorkShop)
SK_REGISTER_COMPONENT(GuiWorkShop2)

namespace {
// The values are positional, so they must follow the order of the Variant's fields. The code below
// branches on these settings and not on the class, so a difference between the two garages belongs
// here.
constexpr WorkShopScreen::Variant kFirst{"Mode_1", true, true, false, false, 1, 2, false};
constexpr WorkShopScreen::Variant kSecond{"Mode_2", false, false, true, true, 100, 100, true};

using Market::coinStock;
using screen::setText;
using screen::show;
using screen::shown;

// A template, because each component class needs its own member pointers while the names stay the
// same for both. Messages arrive by these strings, so a renamed method must keep its string.
template <class T>
void describeWorkShop(Fields<T>& f) {
  f.field("_GuiPopupBuy", &T::_GuiPopupBuy)
      .field("_BotoneraPrincipal", &T::_BotoneraPrincipal)
      .field("_BotoneraMotos", &T::_BotoneraMotos)
      .field("_BotoneraDriver", &T::_BotoneraDriver)
      .field("_btn_Unlock", &T::_btn_Unlock)
      .field("_btn_Next", &T::_btn_Next)
      .field("btn_UpgradeSpeed", &T::btn_UpgradeSpeed)
      .field("btn_UpgradeHandling", &T::btn_UpgradeHandling)
      .field("btn_UpgradeBrake", &T::btn_UpgradeBrake)
      .field("_Moto_Price", &T::_Moto_Price)
      .field("_TextCoin", &T::_TextCoin)
      .field("_MotosEnScene", &T::_MotosEnScene)
      .field("_BarSpeed", &T::_BarSpeed)
      .field("_BarHandling", &T::_BarHandling)
      .field("_BarBrake", &T::_BarBrake)
      .field("_BarRepairs", &T::_BarRepairs)
      .field("_Camara", &T::_Camara)
      .field("_crossPromotion", &T::_crossPromotion)
      .message("goMotorcycle", &T::goMotorcycle)
      .message("goDriver", &T::goDriver)
      .message("RefreshCarInfo", &T::RefreshCarInfo)
      .message("goNext", &T::goNext)
      .message("goBack", &T::goBack)
      .message("goNextCar", &T::goNextCar)
      .message("goPrevCar", &T::goPrevCar)
      .message("goNextDriver", &T::goNextDriver)
      .message("goPrevDriver", &T::goPrevDriver)
      .message("goNextColor", &T::goNextColor)
      .message("showCarInfo", &T::showCarInfo)
      .message("goUnlock", &T::goUnlock)
      .message("goBuyPopup", &T::goBuyPopup)
      .message("buyControl", &T::buyControl);
}
}  // namespace

GuiWorkShop::GuiWorkShop() : WorkShopScreen(kFirst) {}
GuiWorkShop2::GuiWorkShop2() : WorkShopScreen(kSecond) {}
void GuiWorkShop::describe(Fields<GuiWorkShop>& f) { describeWorkShop(f); }
void GuiWorkShop2::describe(Fields<GuiWorkShop2>& f) { describeWorkShop(f); }

// ---- the screen ----

void WorkShopScreen::event(const char* screen, const char* action) {
  // The label tells the two garages apart in the analytics. Without the plugin the event is
  // dropped and the button still works.
  if (VdAds* ads = VdAds::Instance()) ads->SaveEvent(screen, screen, action, v_.label);
}

// Runs the operation kDelay later, when the screen may have changed since the tap. An operation
// bound through here must therefore check its own conditions, as goUnlock() does for a pop-up that
// is already open.
void WorkShopScreen::delayed(const std::string& name, void (WorkShopScreen::*op)()) {
  invoke(name, kDelay, [this, op] { (this->*op)(); });
}

void WorkShopScreen::start() {
  ScenesController* sc = nullptr;
  if (GameObject* cam = _Camara.get()) sc = cam->getComponent<ScenesController>();
  // Stays empty when the camera or its controller is absent, which is why the methods below test
  // it before each use.
  _sceneController = sc;
  auto orbit = [this](bool on) {
    if (GameObject* cam = _Camara.get())
      if (auto* o = cam->getComponent<DragMouseOrbit>()) o->setEnabled(on);
  };
  // The order matters: the selected motorcycle is picked first, RefreshCarInfo() derives
  // _CamPosCar from it, and goMotorcycle() then sends the camera to that slot. Swapped, the camera
  // would head for the slot of the motorcycle shown before.
  auto motorcycle = [this, orbit] {
    orbit(false);
    if (ScenesController* s = _sceneController.get()) pick(s->getMotoSelected());
    RefreshCarInfo();
    goMotorcycle();
  };

  onButton("btn_Motorcycle", [this, motorcycle] {
    if (v_.panelEvents) event("Main_Menu", "User_Selection_Moto_Customization ");
    motorcycle();
  });
  onButton("btn_Driver", [this, orbit] {
    if (v_.panelEvents) event("Main_Menu", "User_Selection_Avatar_Change ");
    orbit(false);
    goDriver();
  });
  if (v_.playButton)
    onButton("btn_play", [this, motorcycle] {
      event("Main_Menu", "User_Selection_Play");
      motorcycle();
    });
  onButton("btn_store", [this] {
    event("Main_Menu", "User_Selection_Store ");
    engine().loadScene("SceneStore");
  });
  // Builds the handler for both arrows. The event goes out on each tap, but the step is scheduled
  // only if MoverCamera() agrees; otherwise the tap is dropped. Without a scene controller there
  // is nothing to ask and the step goes ahead.
  auto browse = [this](const char* action, void (WorkShopScreen::*op)(), const char* name) {
    return [this, action, op, name] {
      event("Moto_Customization", action);
      ScenesController* s = _sceneController.get();
      if (!s || s->MoverCamera()) delayed(name, op);
    };
  };
  onButton("btn_NextCar", browse("Right_Arrow_MotoChange", &WorkShopScreen::goNextCar, "goNextCar"));
  onButton("btn_PrevCar", browse("Left_Arrow_MotoChange", &WorkShopScreen::goPrevCar, "goPrevCar"));
  onButton("btn_NextColor", [this] {
    event("Moto_Customization", "ColorChange");
    delayed("goNextColor", &WorkShopScreen::goNextColor);
  });
  // The kind of purchase is noted at once and read by goUnlock() after the delay, which copies it
  // into the pop-up. The purchase itself later goes by that copy.
  auto unlock = [this](const char* screen, const char* action, ePopupBuy what) {
    return [this, screen, action, what] {
      event(screen, action);
      _BuyType = what;
      delayed("goUnlock", &WorkShopScreen::goUnlock);
    };
  };
  onButton("Unlock", unlock("Moto_Customization ", "Unlock", ePopupBuy::BuyCar));
  onButton("btn_UpgradeSpeed", unlock("Moto_Customization", "Speed_Upgrade", ePopupBuy::BuyUpgradeSpeed));
  onButton("btn_UpgradeHandling", unlock("Moto_Customization", "Handling_Upgrade", ePopupBuy::BuyUpgradeHandling));
  onButton("btn_UpgradeBrake", unlock("Moto_Customization", "Brake_Upgrade", ePopupBuy::BuyUpgradeBrake));
  onButton("btn_NextDriver", [this] {
    event("Avatar_Change", "Right_Arrow");
    delayed("goNextDriver", &WorkShopScreen::goNextDriver);
  });
  onButton("btn_PrevDriver", [this] {
    event("Avatar_Change", "Left_Arrow");
    delayed("goPrevDriver", &WorkShopScreen::goPrevDriver);
  });
  onButton("btn_YesPopup", [this] { delayed("goBuyPopup", &WorkShopScreen::goBuyPopup); });
  onButton("btn_NoPopup", [this] { destroyPopup(); });
  onButton("btn_NotEnoughCoins", [this] { destroyPopup(); });
  // The pop-up only hides its panel on "no" to the coin shop: it goes, so the next one can open.
  onButton("btn_StoreNo", [this] { destroyPopup(); });
  // Where Next leads on, it acts at the release and walks through the rider panel to the mode
  // selection. Otherwise it returns to the main panel after the usual delay.
  if (v_.nextLeadsOn) onButton("btn_Next", [this] { leadOn(); });
  else onButton("btn_Next", [this] { delayed("goNext", &WorkShopScreen::goNext); });
  onButton("btn_Back", [this] { delayed("goBack", &WorkShopScreen::goBack); });

  panels(true, false, false);
  if (ScenesController* s = _sceneController.get()) pick(s->getMotoSelected());
  _colorChanged = false;
  // The variant that does not reset here loads the saved paint in goMotorcycle() instead.
  if (v_.resetColorAtStart) _newColor = 0;
  if (VdAds* ads = VdAds::Instance()) ads->ShowGooglePlus();
  if (ScenesController* s = _sceneController.get()) s->setIrHacia(ScenesController::kMoveToInitial, 0, 10, false);
  showMoney();
}

void WorkShopScreen::update() {
  readTouches();
  // A finger moving over the drag area turns the camera round the motorcycle, when it rests.
  for (const Touch& t : engine().input().touches()) {
    // Resting and lifted fingers are skipped, so the orbit comes on only for a real drag. In this
    // class it is switched off again by the motorcycle, play and driver buttons and when going
    // back from the rider panel.
    if (t.phase != TouchPhase::Moved) continue;
    GameObject* hit = gui::raycast(engine(), t.position, variant().rayLength).object;
    ScenesController* s = _sceneController.get();
    if (hit && hit->name == "CameraDrag" && s && s->DragActivate())
      if (GameObject* cam = _Camara.get())
        if (auto* o = cam->getComponent<DragMouseOrbit>()) o->setEnabled(true);
  }
}

// Deliberately empty: a finger that is held down triggers nothing on this screen.
void WorkShopScreen::onHold(const Touch&) {}

// Climbs from the button through its parents and refuses it if the main panel is among them, so
// buttons at any depth in that panel are left out. When no main panel is set, the base class's
// answer stands.
bool WorkShopScreen::focusable(const GameObject& button) const {
  if (!TouchScreen::focusable(button)) return false;
  const GameObject* main = _BotoneraPrincipal.get();
  for (const Transform* t = &button.transform(); t && main; t = t->parent())
    if (&t->gameObject() == main) return false;
  return true;
}

// An open pop-up takes the key first, so one press closes it and leaves the panel behind it as it
// was. With neither sub-panel showing, the key does nothing here.
void WorkShopScreen::onBack() {
  if (popupOpen()) {
    destroyPopup();
    return;
  }
  if (shown(_BotoneraMotos) || shown(_BotoneraDriver)) goBack();
}

// The one place that switches the panels. The cross-promotion follows the main panel, and passing
// three false values blanks them all.
void WorkShopScreen::panels(bool main, bool motos, bool driver) {
  show(_BotoneraPrincipal, main);
  show(_BotoneraMotos, motos);
  show(_BotoneraDriver, driver);
  show(_crossPromotion, main);
}

void WorkShopScreen::showMoney() { setText(_TextCoin, formatNumber(coinStock(), 0)); }

// Asks the object's own controller first. A display model without one is found by its position in
// _MotosEnScene: at index 3 it takes the type of the garage slot whose displayIndex is 3, which
// need not be slot 3. A null or unlisted object falls back to the scene controller's selection,
// then to the saved type.
ePlayerCarType WorkShopScreen::typeOf(GameObject* car) const {
  if (car)
    if (auto* c = car->getComponent<CarController>()) return c->getCarType();
  for (size_t i = 0; car && i < _MotosEnScene.size(); ++i)
    if (_MotosEnScene[i].get() == car)
      for (int k = 0; k < garage::kCarCount; ++k)
        if (garage::slotAt(k).displayIndex == int(i)) return garage::slotAt(k).car;
  ScenesController* s = _sceneController.get();
  return s ? s->SelectedCarType() : Configuration::Instance().getPlayerCarType();
}

// Sets the object and its type together, so stats, prices and paint refer to the motorcycle on
// show.
void WorkShopScreen::pick(GameObject* car) {
  _selectedCar = car;
  _shownType = typeOf(car);
}

// Gives the shown type's controller from a hidden copy, made on first use and kept under an
// inactive holder. Copies are named after their type, so coming back to a motorcycle finds the
// earlier one and does not create another. The result is null without a prefab list, a template or
// a controller, and callers must allow for that.
CarController* WorkShopScreen::shownController() {
  GameObject* holder = figures_.get();
  if (!holder) {
    holder = engine().createObject("Figures", &transform());
    holder->setActive(false);
    figures_ = holder;
  }
  const std::string name = toString(_shownType);
  if (Transform* t = holder->transform().find(name)) return t->gameObject().getComponent<CarController>();
  GameObject* list = engine().findWithTag(tags::kPrefabsList);
  PrefabsList* prefabs = list ? list->getComponent<PrefabsList>() : nullptr;
  TemplateRef tpl = prefabs ? prefabs->getPlayerCar(_shownType) : TemplateRef();
  if (tpl.empty()) return nullptr;
  GameObject* copy = engine().instantiate(tpl, &holder->transform());
  if (!copy) return nullptr;
  copy->name = name;
  return copy->getComponent<CarController>();
}

// The model the player sees: the copy a model on show carries, or the motorcycle itself.
GameObject* WorkShopScreen::paintedCopy() const {
  GameObject* car = _selectedCar.get();
  if (!car) return nullptr;
  if (auto* d = car->getComponent<DisplayModel>()) return d->shown();
  return car;
}

// Writes only if a paint was really applied, then clears the flag so a second call does nothing.
// It must run before _shownType changes, or the paint would be saved for the next motorcycle.
void WorkShopScreen::saveColor() {
  if (_colorChanged) Configuration::Instance().setPlayerCarColor(shownCarType(), _newColor);
  _colorChanged = false;
}

// ---- panels ----

void WorkShopScreen::goMotorcycle() {
  showMoney();
  if (!v_.resetColorAtStart) {
    // The saved paint number is checked against the number of paints this motorcycle has; without
    // a controller the count is taken as 1.
    CarController* c = shownController();
    _newColor = garage::checkedIndex(Configuration::Instance().getPlayerCarColor(shownCarType()),
                                     c ? c->PinturasLenght() : 1, "paint");
  }
  if (ScenesController* s = _sceneController.get())
    s->setIrHacia(ScenesController::kMoveToMotorcycle, _CamPosCar, v_.motorcycleSpeed, false);
  panels(false, true, false);
  if (VdAds* ads = VdAds::Instance()) ads->HideGooglePlus();
}

void WorkShopScreen::goDriver() {
  // A rider without a slot leaves _CamPosDri as it was, so the camera goes to the last rider
  // position.
  if (auto slot = garage::riderSlot(Configuration::Instance().getPlayerConductorType())) _CamPosDri = *slot;
  if (ScenesController* s = _sceneController.get())
    s->setIrHacia(ScenesController::kMoveToDriver, _CamPosDri, v_.driverSpeed, false);
  panels(false, false, true);
  if (VdAds* ads = VdAds::Instance()) ads->HideGooglePlus();
}

// Brings object, type and camera slot back in line from the garage table, starting from the type
// alone. A display index beyond the scene's list keeps the current object, while type and slot are
// still updated.
void WorkShopScreen::RefreshCarInfo() {
  const garage::CarSlot& slot = garage::slotOf(shownCarType());
  if (size_t(slot.displayIndex) < _MotosEnScene.size()) pick(_MotosEnScene[size_t(slot.displayIndex)].get());
  // Set again after pick(), since typeOf() may have fallen back to another source; the table's
  // type has the last word.
  _shownType = slot.car;
  _CamPosCar = slot.camSlot;
  showCarInfo();
  if (ScenesController* s = _sceneController.get()) s->setIrHacia(ScenesController::kMoveToMotorcycle, _CamPosCar, 1, false);
}

// Accepts the rider and the paint and returns to the main view. The two variants differ in whether
// the camera and panels change first, but both save the paint before the selected motorcycle is
// created anew.
void WorkShopScreen::goNext() {
  ScenesController* s = _sceneController.get();
  Configuration& cfg = Configuration::Instance();
  if (s) cfg.setPlayerConductorType(s->SelectedDriverType());
  if (v_.resetColorAtStart) {
    saveColor();
    if (s) s->InstanciarMotoSeleccionada();
    if (s) s->setIrHacia(ScenesController::kMoveToInitial, 0, 2, false);
    panels(true, false, false);
  } else {
    if (s) s->setIrHacia(ScenesController::kMoveToInitial, 0, 2, false);
    panels(true, false, false);
    saveColor();
    if (s) s->InstanciarMotoSeleccionada();
  }
}

void WorkShopScreen::leadOn() {
  ScenesController* s = _sceneController.get();
  Configuration& cfg = Configuration::Instance();
  // The first press, from the motorcycles, stores the choices and opens the rider panel; the
  // second, from that panel, leaves for the mode selection. The visible panel is the only record
  // of which step this is.
  if (!shown(_BotoneraDriver)) {
    event("Moto_Customization", "Play");
    // The rider is stored before goDriver(), which reads it back from the configuration to choose
    // the camera slot.
    if (s) cfg.setPlayerConductorType(s->SelectedDriverType());
    saveColor();
    if (s) s->InstanciarMotoSeleccionada();
    panels(false, false, false);
    goDriver();
    return;
  }
  event("Avatar_Change ", "Play");
  if (s) cfg.setPlayerConductorType(s->SelectedDriverType());
  if (s) s->InstanciarMotoSeleccionada();
  panels(false, false, false);
  // Written before the scene is loaded, so the value is there for whatever starts next.
  engine().prefs().setString(Configuration::kReturning, "netReturning");
  engine().loadScene("SceneModeSelection");
}

void WorkShopScreen::goBack() {
  ScenesController* s = _sceneController.get();
  // From the initial view there is nowhere further back, so the game quits.
  if (s && s->getState() == eWorkShopState::Initial) {
    engine().quit();
    return;
  }
  // This variant returns to the main view from either panel. The other one goes a step at a time:
  // riders, motorcycles, main.
  if (!v_.backThroughPanels) {
    saveColor();
    if (s) s->setIrHacia(ScenesController::kMoveToInitial, 0, 2, false);
    panels(true, false, false);
    if (VdAds* ads = VdAds::Instance()) ads->ShowGooglePlus();
    return;
  }
  if (shown(_BotoneraDriver)) {
    panels(false, false, false);
    if (GameObject* cam = _Camara.get())
      if (auto* o = cam->getComponent<DragMouseOrbit>()) o->setEnabled(false);
    // Picks the selected motorcycle again before refreshing, so the panel reopens on that one with
    // its own stats and camera slot.
    if (s) pick(s->getMotoSelected());
    RefreshCarInfo();
    goMotorcycle();
  } else if (shown(_BotoneraMotos)) {
    saveColor();
    if (s) s->InstanciarMotoSeleccionada();
    if (s) s->setIrHacia(ScenesController::kMoveToInitial, 0, 2, true);
    panels(true, false, false);
    if (VdAds* ads = VdAds::Instance()) ads->ShowGooglePlus();
  }
}

// ---- browsing ----

void WorkShopScreen::browseCar(bool next) {
  // The paint belongs to the motorcycle being left.
  saveColor();
  // _CamPosCar is both the camera position and the index into the garage table, so one step moves
  // the view and the motorcycle together.
  _CamPosCar = next ? garage::nextCarSlot(_CamPosCar) : garage::prevCarSlot(_CamPosCar);
  const garage::CarSlot& slot = garage::slotAt(_CamPosCar);
  if (ScenesController* s = _sceneController.get()) s->setSelectedCarType(slot.car);
  if (size_t(slot.displayIndex) < _MotosEnScene.size()) pick(_MotosEnScene[size_t(slot.displayIndex)].get());
  _shownType = slot.car;
  showCarInfo();
  CarController* c = shownController();
  // Loads the paint saved for the motorcycle just reached and clears the flag, so leaving it
  // unpainted writes nothing.
  _newColor = garage::checkedIndex(Configuration::Instance().getPlayerCarColor(slot.car), c ? c->PinturasLenght() : 1, "paint");
  _colorChanged = false;
  if (ScenesController* s = _sceneController.get()) s->setIrHacia(ScenesController::kMoveToMotorcycle, _CamPosCar, 3, false);
}

// Records the slot even without a scene controller; the selection and the camera move need one.
void WorkShopScreen::setDriver(ePlayerConductorType rider, int slot, float speed) {
  _CamPosDri = slot;
  if (ScenesController* s = _sceneController.get()) {
    s->setSelectedDriverType(rider);
    s->setIrHacia(ScenesController::kMoveToDriver, slot, speed, false);
  }
}

void WorkShopScreen::goNextDriver() {
  ScenesController* s = _sceneController.get();
  // Without a scene controller the step starts from BikerMale. The move carries the rider, the
  // slot and the camera speed together, so the three always match.
  garage::RiderMove m = garage::nextDriver(s ? s->SelectedDriverType() : ePlayerConductorType::BikerMale);
  setDriver(m.rider, m.slot, m.speed);
}

void WorkShopScreen::goPrevDriver() {
  ScenesController* s = _sceneController.get();
  garage::RiderMove m = garage::prevDriver(s ? s->SelectedDriverType() : ePlayerConductorType::BikerMale);
  setDriver(m.rider, m.slot, m.speed);
}

void WorkShopScreen::goNextColor() {
  CarController* c = shownController();
  GameObject* model = paintedCopy();
  // Both are needed: the controller knows how many paints there are, and the model is what gets
  // painted.
  if (!c || !model) return;
  _newColor = garage::nextPaintWrapped(_newColor, c->PinturasLenght());
  // A model with its own controller paints itself. A bare display copy has none, so the hidden
  // controller paints it from outside.
  bool painted = model->getComponent<CarController>() ? model->getComponent<CarController>()->setPlayerColor(_newColor)
                                                      : c->paintCopy(*model, _newColor);
  if (painted) _colorChanged = true;
}

// ---- stats and buying ----

void WorkShopScreen::showCarInfo() {
  ePlayerCarType type = shownCarType();
  if (CarController* c = shownController()) {
    // Loads the stored upgrades into the hidden copy first, since the copy is reused and the bars
    // below read its levels.
    c->loadUpgrades();
    ConfigCar* f = c->gameObject().getComponent<ConfigCar>();
    int level = c->engine.upgradeLevel;
    if (YellowBarUpgrade* b = _BarSpeed.get(); b && f) {
      b->SetearValorXActual(float(f->getVelocityLevel(level)));
      // The second bar previews the next upgrade: at level 1 it shows the speed of level 2. At
      // cMaxUpgrade there is no next level, so both bars show the same value.
      b->SetearValorXUpdate(float(f->getVelocityLevel(level >= Common::cMaxUpgrade ? level : level + 1)));
    }
    if (YellowBarUpgrade* b = _BarBrake.get()) {
      b->SetearValorXActual(c->breakSystem.breakForce());
      b->SetearValorXUpdate(c->breakSystem.getNextLevel());
    }
    if (YellowBarUpgrade* b = _BarHandling.get()) {
      b->SetearValorXActual(c->handling.getLevel());
      b->SetearValorXUpdate(c->handling.getNextLevel());
    }
  }
  Market::Store* store = Market::Store::Instance();
  auto ticket = store ? store->FindCarTicket(int(type)) : nullptr;
  // Owning means a ticket with a quantity above zero. With no store or no ticket the motorcycle
  // counts as locked, so Unlock shows and Next and the upgrades are hidden.
  bool own = ticket && ticket->Quantity() > 0;
  show(_btn_Unlock, !own);
  show(_btn_Next, own);
  show(btn_UpgradeSpeed, own);
  show(btn_UpgradeHandling, own);
  show(btn_UpgradeBrake, own);
  if (!own && ticket) setText(_Moto_Price, formatNumber(ticket->getPrice(), 0));
  showMoney();
  struct U {
    eUpgradeType kind;
    const Handle<GameObject>& button;
  } upgrades[] = {{eUpgradeType::Engine, btn_UpgradeSpeed},
                  {eUpgradeType::Handling, btn_UpgradeHandling},
                  {eUpgradeType::Brake, btn_UpgradeBrake}};
  // Runs after the ownership switches above and only ever hides, so it cannot bring back a button
  // on a locked motorcycle. An upgrade at level 2 can still be bought; from level 3 its button
  // goes.
  for (const U& u : upgrades) {
    auto up = store ? store->FindUpgradeTicket(int(type), int(u.kind)) : nullptr;
    if (up && up->upgradeLevel() > 2) show(u.button, false);
  }
}

void WorkShopScreen::goUnlock() {
  if (popupOpen() || _GuiPopupBuy.empty()) return;  // one pop-up at a time
  GameObject* made = engine().instantiate(_GuiPopupBuy, {transform().position().x, transform().position().y, -2}, Quat{});
  if (!made) return;
  // Kept before the component is looked up, so destroyPopup() can remove the object even if it
  // carries no GuiPopupBuy.
  _guiConfirm = made;
  GuiPopupBuy* popup = made->getComponent<GuiPopupBuy>();
  if (!popup) return;
  popup->_state = _BuyType;
  ePlayerCarType type = shownCarType();
  Market::Store* store = Market::Store::Instance();
  // Stays empty without a store or ticket, or when the upgrade is past level 2. setCoins() then
  // shows a blank price and no purchase can follow.
  std::optional<int> price;
  if (_BuyType == ePopupBuy::BuyCar) {
    if (auto t = store ? store->FindCarTicket(int(type)) : nullptr) price = t->getPrice();
  } else {
    eUpgradeType kind = _BuyType == ePopupBuy::BuyUpgradeSpeed      ? eUpgradeType::Engine
                        : _BuyType == ePopupBuy::BuyUpgradeHandling ? eUpgradeType::Handling
                                                                    : eUpgradeType::Brake;
    auto t = store ? store->FindUpgradeTicket(int(type), int(kind)) : nullptr;
    if (t && t->upgradeLevel() <= 2) price = t->actualPrice();
  }
  popup->setCoins(price);
}

void WorkShopScreen::destroyPopup() {
  if (GameObject* p = _guiConfirm.get()) engine().destroy(p);
  // Cleared at once, so a later goBuyPopup() finds nothing to buy from, whenever the engine
  // actually removes the object.
  _guiConfirm.reset();
}

void WorkShopScreen::goBuyPopup() {
  // Only the open pop-up buys, and it closes as it does: a second tap finds none.
  GameObject* p = _guiConfirm.get();
  GuiPopupBuy* popup = p ? p->getComponent<GuiPopupBuy>() : nullptr;
  if (!popup) return;
  // Both values are copied out before destroyPopup(), because the pop-up must not be read after
  // that.
  bool affordable = popup->affordable();
  ePopupBuy what = popup->_state;
  destroyPopup();
  // The answer given when the price was set is checked again here, so a yes to an unaffordable
  // item only closes the pop-up.
  if (!affordable) return;
  ePlayerCarType type = shownCarType();
  switch (what) {
    case ePopupBuy::BuyCar: BuyesController::buyCar(type); break;
    case ePopupBuy::BuyUpgradeSpeed: BuyesController::buyUpgrade(type, eUpgradeType::Engine); break;
    case ePopupBuy::BuyUpgradeHandling: BuyesController::buyUpgrade(type, eUpgradeType::Handling); break;
    case ePopupBuy::BuyUpgradeBrake: BuyesController::buyUpgrade(type, eUpgradeType::Brake); break;
  }
  // Reads the tickets and coins again, so a purchase that has gone through shows in the buttons,
  // bars and balance before the achievements are checked.
  showCarInfo();
  buyControl();
}

void WorkShopScreen::buyControl() { BuyesController::unlockCollectorAchievements(); }

}  // namespace sk
