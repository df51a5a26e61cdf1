// The main menu over the showroom: play, options, share, rate, leaderboard, achievements,
// remove-ads, free coins, the tutorial card and the exit confirmation. A release acts only
// over the object pressed, 0.02 s later (the exit confirmation's buttons at once).
// GuiMainMenu2 is the same menu without its own play button (a garage screen plays), which
// first closes the bubbles' information panel on the back key.
#pragma once
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "services/IVDListener.h"
#include "ui/TouchScreen.h"

namespace sk {

class CrossPromotionController;

namespace Market {
class ITransaction;
}

class GuiMainMenu : public TouchScreen, public IVDListener {
  SK_COMPONENT(GuiMainMenu)
 public:
  static constexpr float kDelay = 0.02f;
  static constexpr float kMotorcycleButtonLift = 0.3f;
  static constexpr const char* kShareSubject = "Skarnorid";
  static constexpr const char* kShareText = "Hey! I'm playing Skarnorid. Get your motorcycle and let's ride!";

  Handle<GameObject> _btn_LeaderBoard;
  Handle<GameObject> _btn_Share;
  Handle<GameObject> _btn_Rate;
  Handle<GameObject> _btn_removeads;
  Handle<GameObject> _btn_Option;
  Handle<GameObject> _btn_Play;
  Handle<GameObject> _btn_Achivements;
  Handle<GameObject> _btn_Tutorial;
  Handle<GameObject> _btn_FreeCoins;
  Handle<GameObject> _tutorialSprite;
  Handle<GameObject> _btn_Motorcycle;
  Handle<GameObject> _GUIFreeCoins;
  Handle<GameObject> _GUIAreYouSure;

  GuiMainMenu();
  static void describe(Fields<GuiMainMenu>& f);
  void start() override;
  void onDestroy() override;

  virtual void goPlay();
  void goOption();
  void goShare();
  void goRate();
  void goLeaderboard();
  void goAchivements();
  void goRemoveAds();
  void goFreeCoins();
  void goTutorial();
  void goBackTutorial();
  void FreeCoinsOK(bool isTrue);
  // Grants the free coins and closes the panel; only while the panel shows, so however it is
  // closed (its OK button, the back key, both in one frame) the coins come once.
  void HideGuiFreeCoin();
  void buySuccess(Market::ITransaction& transaction);
  void confirmExit();

  void onAdExitClosed() override;

 protected:
  void onBack() override;
  // Leaving the bubbles comes first on the back key; true when it did.
  virtual bool backToBubbles();
  // Binds the table's buttons; the variant without a play button leaves it out.
  virtual void bindButtons();
  void bindShared();
  template <class T>
  static void describeMenu(Fields<T>& f);

 private:
  bool listening_ = false;
};

class GuiMainMenu2 : public GuiMainMenu {
  SK_COMPONENT(GuiMainMenu2)
 public:
  Handle<CrossPromotionController> _cpc;  // the bubble cross-promotion controller, when the scene has one

  static void describe(Fields<GuiMainMenu2>& f);
  void start() override;
  void goPlay() override {}

 protected:
  bool backToBubbles() override;
  void bindButtons() override;
};

}  // namespace sk
