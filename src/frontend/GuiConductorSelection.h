// The rider selection screen ("SceneConductorSelection"): the riders in turn, seated on the
// motorcycle chosen on the motorcycle screen, on a turntable; play goes on to the mode screen.
// The full-edition offer may be asked when the screen opens. A drag over "area_rotation" turns
// the model; otherwise it turns by itself.
#pragma once
#include <array>
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "core/Enums.h"
#include "frontend/TurntableScreen.h"

namespace sk {

class GuiConductorSelection : public TurntableScreen {
  SK_COMPONENT(GuiConductorSelection)
 public:
  Handle<GameObject> btn_play, btn_back, btn_Left, btn_Right;
  Handle<GameObject> Panel_Blanco;  // fades out as the scene opens
  Color color{1, 1, 1, 1};
  ePlayerConductorType _selectedConductorType = ePlayerConductorType::BikerMale;
  Handle<GameObject> _selectedConductor;
  int IndexCond = 0;
  ePlayerCarType _selectedCarType = ePlayerCarType::MotoHarley;
  int IndexCar = 0;
  bool _preNext = false;
  Handle<GameObject> _guiConfirm;
  // The store page of the full edition (a setting of the listing).
  std::string FullVersionUrl = "https://play.google.com/store/apps/details?id=com.korvenix.skarnorid";

  static void describe(Fields<GuiConductorSelection>& f);
  void start() override;
  void fixedUpdate() override;
  void update() override;

  void instantiatePlayerConductor();
  void goRight() { _preNext = true; }
  void goLeft();
  void goNext();
  void goPlay();
  void goBack();
  void showUpgradeLevel(int) {}

 protected:
  void onBack() override { goBack(); }
  void onPressed(GameObject& button) override;

 private:
  void showRider(int index);
  void offerFullVersion();
};

}  // namespace sk
