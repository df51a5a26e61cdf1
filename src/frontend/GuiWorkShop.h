// The garage screen over the showroom: three button panels (main, motorcycle, rider), the stat
// bars, the buy pop-up, motorcycles and engine, handling and brake upgrades bought through the
// store, paints and riders, with the analytics events the garage sends. It comes in two
// variants (`GuiWorkShop`, `GuiWorkShop2`) that differ in a few steps, listed in `Variant`.
//
// Touches: ray of 10 from the "GUI Camera", no mask; the release acts only on the pressed
// button; most actions run 0.2 s after it. A purchase happens only through the open pop-up,
// which closes as it buys.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Template.h"
#include "ui/TouchScreen.h"

namespace sk {

class CarController;
class GuiPopupBuy;
class ScenesController;
class TextMesh;
class YellowBarUpgrade;

class WorkShopScreen : public TouchScreen {
 public:
  static constexpr float kDelay = 0.2f;
  struct Variant {
    const char* label;          // the analytics label: "Mode_1" or "Mode_2"
    bool resetColorAtStart;     // GuiWorkShop forgets a picked paint as it opens
    bool panelEvents;           // "btn_Motorcycle" and "btn_Driver" send their events
    bool playButton;            // "btn_play" leads into the motorcycle panel
    bool nextLeadsOn;           // "btn_Next" goes on to the rider panel, then the mode screen
    float motorcycleSpeed, driverSpeed;
    bool backThroughPanels;     // back from the rider panel returns to the motorcycle panel
  };

  explicit WorkShopScreen(const Variant& v) : TouchScreen(touch_variants::kWorkShop), v_(v) {}

  TemplateRef _GuiPopupBuy;
  Handle<GameObject> _guiConfirm;
  Handle<GameObject> _BotoneraPrincipal, _BotoneraMotos, _BotoneraDriver;
  Handle<GameObject> _btn_Unlock, _btn_Next, btn_UpgradeSpeed, btn_UpgradeHandling, btn_UpgradeBrake;
  Handle<TextMesh> _Moto_Price, _TextCoin;
  std::vector<Handle<GameObject>> _MotosEnScene;
  Handle<GameObject> _selectedCar;
  int _CamPosCar = 0, _CamPosDri = -3;
  Handle<YellowBarUpgrade> _BarSpeed, _BarHandling, _BarBrake, _BarRepairs;
  Handle<GameObject> _Camara;
  // The cross-promotion bubbles, docked at the menu's edge: shown with the main panel only, as
  // the garage's own panels use that edge.
  Handle<GameObject> _crossPromotion;
  Handle<ScenesController> _sceneController;
  ePopupBuy _BuyType = ePopupBuy::BuyCar;
  bool _colorChanged = false;
  int _newColor = 0;

  void start() override;
  void update() override;

  // Panels.
  void goMotorcycle();
  void goDriver();
  void RefreshCarInfo();
  void goNext();
  void goBack();
  // Browsing.
  void goNextCar() { browseCar(true); }
  void goPrevCar() { browseCar(false); }
  void goNextDriver();
  void goPrevDriver();
  void goNextColor();
  // Stats, buying.
  void showCarInfo();
  void goUnlock();
  void goBuyPopup();
  void buyControl();
  void destroyPopup();

  // The motorcycle on show and its figures: a copy of its template that never wakes (the
  // models on show carry only what draws them).
  ePlayerCarType shownCarType() const { return _shownType; }
  CarController* shownController();
  bool popupOpen() const { return bool(_guiConfirm); }
  // The main panel's buttons follow the main menu's focus; the garage's own panels take the keys.
  bool focusable(const GameObject& button) const override;

 protected:
  void onBack() override;
  void onHold(const Touch& t) override;

 private:
  void event(const char* screen, const char* action);
  void delayed(const std::string& name, void (WorkShopScreen::*op)());
  void panels(bool main, bool motos, bool driver);
  void saveColor();
  void browseCar(bool next);
  void setDriver(ePlayerConductorType rider, int slot, float speed);
  void leadOn();
  void showMoney();
  void pick(GameObject* car);
  ePlayerCarType typeOf(GameObject* car) const;
  GameObject* paintedCopy() const;
  Variant v_;
  ePlayerCarType _shownType = ePlayerCarType::MotoDucati900;
  Handle<GameObject> figures_;  // switched off: the figure copies under it never wake
};

class GuiWorkShop : public WorkShopScreen {
  SK_COMPONENT(GuiWorkShop)
 public:
  GuiWorkShop();
  static void describe(Fields<GuiWorkShop>& f);
};

class GuiWorkShop2 : public WorkShopScreen {
  SK_COMPONENT(GuiWorkShop2)
 public:
  GuiWorkShop2();
  static void describe(Fields<GuiWorkShop2>& f);
};

}  // namespace sk
