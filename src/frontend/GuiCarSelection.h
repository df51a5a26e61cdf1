// The motorcycle selection screen ("SceneCarSelection"): the seven motorcycles in turn on a
// turntable, their stat bars, buying a motorcycle or its upgrades through a confirmation, the
// paint (stopping at both ends), and play on to the rider screen. A drag over "area_rotation"
// turns the model; otherwise it turns by itself.
//
// Buttons animate on press and act when their release animation ends (ray of 10 through
// `Layer`). A purchase happens only through an open confirmation, which closes as it buys: a
// second tap before it has gone buys nothing.
#pragma once
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Template.h"
#include "core/Enums.h"
#include "frontend/TurntableScreen.h"

namespace sk {

class CarController;
class LevelBar;
class TextMesh;

class GuiCarSelection : public TurntableScreen {
  SK_COMPONENT(GuiCarSelection)
 public:
  enum class eBuyType { Car = 0, Engine = 1, Handling = 2, Brake = 3 };

  Handle<GameObject> btn_play, btn_back, btn_store, btn_buy, btn_engine, btn_handling, btn_brake;
  Handle<GameObject> btn_LeftCar, btn_RightCar, btn_LeftColor, btn_RightColor;
  Handle<GameObject> Ob_buy;
  TemplateRef GuiConfirmPrefab;
  Handle<TextMesh> LabelMoney, LabelCarPrice, LabelUpgradeEnginePrice, LabelUpgradeBrakePrice, LabelUpgradeHandlingPrice;
  // The shown motorcycle's name (the catalogue's), when the scene has a place for it.
  Handle<TextMesh> LabelCarName;
  Handle<LevelBar> _levelSpeed, _levelHandling, _levelBrake;
  eBuyType _buyType = eBuyType::Car;
  ePlayerCarType _selectedCarType = ePlayerCarType::MotoHarley;
  Handle<GameObject> _guiConfirm;
  int Index = 0;
  bool _levelChanged = false;
  Color color;

  static void describe(Fields<GuiCarSelection>& f);
  void start() override;
  void update() override;

  void instantiatePlayerCar();
  void showCarInfo();
  void goLeftCar();
  void goRightCar();
  void goLeftColor();
  void goRightColor();
  void goBuy() { openConfirm(eBuyType::Car); }
  void goBuyEngine() { openConfirm(eBuyType::Engine); }
  void goBuyHandling() { openConfirm(eBuyType::Handling); }
  void goBuyBrake() { openConfirm(eBuyType::Brake); }
  void goYes();
  void goNo();
  void goStore();
  void goPlay();
  void goBack();

  bool owned() const;
  CarController* shownController() const;

 protected:
  void onBack() override { goBack(); }

 private:
  void openConfirm(eBuyType what);
  void closeConfirm();
  void showMoney();
  void stepPaint(int delta);
  void showCar(int index);
};

}  // namespace sk
