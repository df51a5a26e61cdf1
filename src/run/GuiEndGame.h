// The end-of-run screen: credits and saves the run's coins as it opens, shows the figures,
// offers to double the coins with a rewarded video (or to remove ads), and leads to a restart
// or back to the garage, each only once the interstitial it asks for has closed.
//
// Buttons act on release over any of them, at once (ray of 10 through `Layer`). While the
// reward pop-up shows, only "popup-reward" answers.
#pragma once
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "services/IVDListener.h"
#include "ui/TouchScreen.h"

namespace sk {

class Game;
class LabelsGuiEndGame;
class TextMesh;

class GuiEndGame : public TouchScreen, public IVDListener {
  SK_COMPONENT(GuiEndGame)
 public:
  GuiEndGame() : TouchScreen(touch_variants::kEndGame) {}

  Handle<GameObject> _btn_removeads;
  Handle<GameObject> _btn_adsReward;
  Handle<GameObject> _btn_Menu;
  Handle<GameObject> _btn_Restart;
  Handle<GameObject> _Popup_Reward;
  Handle<TextMesh> Text_Popup_Reward;
  int _CoinsRewards = 0;
  Handle<GameObject> _Botonera;
  Handle<LabelsGuiEndGame> _Labels;
  Handle<GameObject> _guiCamera;
  Handle<Game> _game;
  std::string OnAdClosed;

  static void describe(Fields<GuiEndGame>& f);
  void start() override;
  void onDestroy() override;

  void BtnRestart(bool);
  void goRestart();
  void goMainMenu();
  void goRemoveAds();
  void goAdsReward() { CoinsRewards(); }
  void CoinsRewards();
  void buySuccess();
  // The interstitial that comes before a restart or the garage.
  void ShowAd();

  bool rewardPopupShown() const;
  bool buttonsShown() const;

  // IVDListener
  void onAdWinClosed() override { adClosed(); }
  void onAdLoseClosed() override { adClosed(); }
  void onAdRewardedClosed(const std::string& state) override;

 protected:
  void onBack() override;

 private:
  void button(const std::string& name, void (GuiEndGame::*action)());
  void goRestartAfterAd();
  void goMainMenuAfterAd();
  void popupReward();
  void requestAd(const std::string& which);
  void adClosed();
  void showFigures(bool on);
  bool listening_ = false;
  bool adPending_ = false;     // an interstitial this screen asked for has not closed yet
  bool videoPending_ = false;  // the double-coins video is showing
  bool doubled_ = false;       // the video reward was given
};

}  // namespace sk
