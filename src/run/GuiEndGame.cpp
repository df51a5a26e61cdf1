/*
 * Runs the screen from the credit of the run's coins to the exit by restart or garage. start()
 * wires the buttons, has Game save the run, subscribes to VdAds and works out what the video will
 * pay. An exit goes through requestAd and ShowAd, and adClosed carries it out when the bridge
 * reports the interstitial closed. A video starts in CoinsRewards and comes back in
 * onAdRewardedClosed. Separate pending flags keep the two kinds of ad apart and drop closings this
 * screen did not ask for.
 */
#include "run/GuiEndGame.h"

#include <cmath>

#include "core/Configuration.h"
#include "core/Names.h"
#include "market/IAPManager.h"
#include "market/SceneLookup.h"
#include "market/Store.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/TextMesh.h"
#include "run/Game.h"
#include "run/LabelsGuiEndGame.h"
#include "services/VdAds.h"
#include "ui/NumberFormat.h"
#include "ui/ScreenParts.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiEndGame)

namespace {
constexpr const char* kRestart = "btn_restart";
constexpr const char* kMainMenu = "btn_mainmenu";
constexpr const char* kPopupReward = "popup-reward";

using screen::show;
using screen::shown;
}  // namespace

void GuiEndGame::describe(Fields<GuiEndGame>& f) {
  f.field("Layer", static_cast<int GuiEndGame::*>(&TouchScreen::Layer))
      .field("_btn_removeads", &GuiEndGame::_btn_removeads)
      .field("_btn_adsReward", &GuiEndGame::_btn_adsReward)
      .field("_btn_Menu", &GuiEndGame::_btn_Menu)
      .field("_btn_Restart", &GuiEndGame::_btn_Restart)
      .field("_TimerInvoke", static_cast<float GuiEndGame::*>(&TouchScreen::_TimerInvoke))
      .field("_Popup_Reward", &GuiEndGame::_Popup_Reward)
      .field("Text_Popup_Reward", &GuiEndGame::Text_Popup_Reward)
      .field("_Botonera", &GuiEndGame::_Botonera)
      .field("_Labels", &GuiEndGame::_Labels)
      .message("goRestart", &GuiEndGame::goRestart)
      .message("goMainMenu", &GuiEndGame::goMainMenu)
      .message("goRemoveAds", &GuiEndGame::goRemoveAds)
      .message("goAdsReward", &GuiEndGame::goAdsReward)
      .message("CoinsRewards", &GuiEndGame::CoinsRewards)
      .message("buySuccess", &GuiEndGame::buySuccess)
      .message("ShowAd", &GuiEndGame::ShowAd);
}

void GuiEndGame::button(const std::string& name, void (GuiEndGame::*action)()) {
  // While the reward pop-up shows, it is the only button.
  onButton(name, [this, action] {
    if (!rewardPopupShown()) (this->*action)();
  });
}

void GuiEndGame::start() {
  button(kRestart, &GuiEndGame::goRestartAfterAd);
  button(kMainMenu, &GuiEndGame::goMainMenuAfterAd);
  button("btn_removeads", &GuiEndGame::goRemoveAds);
  button("btn_AdsReward", &GuiEndGame::CoinsRewards);
  // Registered directly and not through button(), which drops presses while the pop-up shows and
  // would leave no way to dismiss it by touch.
  onButton(kPopupReward, [this] {
    if (rewardPopupShown()) popupReward();
  });

  // 1.
  show(_Popup_Reward, false);
  _game = Game::instance(engine());
  showFigures(true);
  Game* game = _game.get();
  // 2. The run's coins, credited and saved once.
  if (game) game->SavePlayerGameInfo();
  // 3.
  VdAds* ads = VdAds::Instance();
  if (ads) {
    // listening_ records that the listener was added, so onDestroy removes only what was added
    // here.
    ads->AddListener(this);
    listening_ = true;
  }
  if (GameObject* cam = engine().find(names::kGuiCamera)) {
    _guiCamera = cam;
    transform().setPosition(cam->transform().position() + Vec3{0, 0, 2});
  }
  // 4.
  float score = game ? game->getScore() : 0;
  // The two offers exclude each other. The video wins when one is ready and the score is above
  // zero; otherwise remove-ads shows, unless its preference is already set (a missing key counts
  // as 0).
  if (ads && ads->IsRewardedAdAvailableToShow() && score > 0) {
    show(_btn_adsReward, true);
    show(_btn_removeads, false);
  } else {
    show(_btn_adsReward, false);
    show(_btn_removeads, engine().prefs().getInt(Configuration::kRemoveAds, 0) == 0);
  }
  // 5. The video pays what the run paid.
  if (game) {
    double s = double(score);
    // Race pays on the bare score, the other modes on the score times the multiplier. A score of
    // 1000 with a coefficient of 0.1 pays 100 coins in Race, and 150 elsewhere with a multiplier
    // of 1.5.
    if (game->getGameMode() != eGameMode::Race) s *= double(game->getMultiplier());
    double coins = std::floor(s * double(game->getCoeficienteMoney()));
    // The cap of 2e9 keeps the conversion inside a 32-bit int (at most 2147483647); zero, negative
    // and NaN amounts all become 0.
    _CoinsRewards = coins > 0 ? int(std::fmin(coins, 2e9)) : 0;
  }
}

void GuiEndGame::onDestroy() {
  TouchScreen::onDestroy();
  if (listening_)
    if (VdAds* ads = VdAds::Instance()) ads->RemoveListener(this);
  listening_ = false;
}

bool GuiEndGame::rewardPopupShown() const { return shown(_Popup_Reward); }
bool GuiEndGame::buttonsShown() const { return shown(_Botonera); }

void GuiEndGame::showFigures(bool on) {
  show(_Botonera, on);
  if (LabelsGuiEndGame* l = _Labels.get()) l->gameObject().setActive(on);
}

// ---- restart and garage, after the interstitial ----

void GuiEndGame::requestAd(const std::string& which) {
  if (adPending_) return;  // one interstitial at a time: the first request decides
  // Set before ShowAd, which calls adClosed at once when there is no ad bridge and so reads this
  // choice straight away.
  OnAdClosed = which;
  ShowAd();
}

void GuiEndGame::goRestartAfterAd() { requestAd(kRestart); }
void GuiEndGame::goMainMenuAfterAd() { requestAd(kMainMenu); }

void GuiEndGame::ShowAd() {
  show(_Botonera, false);
  // Raised before the bridge is called, because adClosed ignores a closing message while this is
  // false.
  adPending_ = true;
  VdAds* ads = VdAds::Instance();
  Game* game = _game.get();
  bool race = game && (game->getGameMode() == eGameMode::Race || game->getGameMode() == eGameMode::RaceT);
  if (!ads) {
    adClosed();  // nobody to show an ad: go on at once
    return;
  }
  if (race && game->getPlayerWinRace()) ads->OnWin();
  else ads->OnLose();
}

void GuiEndGame::adClosed() {
  // Only the interstitial this screen asked for moves it on.
  if (!adPending_) return;
  // Cleared before acting, so a repeated closing message cannot restart the run or load the garage
  // twice.
  adPending_ = false;
  if (OnAdClosed == kRestart) goRestart();
  else goMainMenu();
}

void GuiEndGame::BtnRestart(bool) { goRestart(); }

void GuiEndGame::goRestart() {
  if (Game* g = _game.get()) g->init();  // the state change to begin takes this screen away
}

void GuiEndGame::goMainMenu() {
  if (Game* g = _game.get()) g->setMusic(false);
  engine().loadScene(Configuration::Instance().GetSceneWorkShopString());
}

void GuiEndGame::goRemoveAds() {
  if (Market::IAPManager* iap = Market::IAPManager::Instance()) iap->BuyRemoveAds();
}

void GuiEndGame::buySuccess() {
  show(_btn_removeads, false);
  Market::sendToFirstAnswering(engine(), "OnAdsRemoved");
}

// ---- double coins ----

void GuiEndGame::CoinsRewards() {
  // Blocks a second video while one is open, and a second reward after the first.
  if (doubled_ || videoPending_) return;
  VdAds* ads = VdAds::Instance();
  if (!ads) return;
  show(_btn_adsReward, false);
  showFigures(false);
  videoPending_ = true;
  ads->SetAdReward(_CoinsRewards);
  ads->ShowRewardedAd("");
}

void GuiEndGame::onAdRewardedClosed(const std::string& state) {
  if (!videoPending_) return;  // a video someone else asked for
  videoPending_ = false;
  // Only the exact text "true" earns the reward. Otherwise the figures return without the offer,
  // since CoinsRewards has hidden its button.
  if (state != "true") {
    showFigures(true);
    return;
  }
  doubled_ = true;
  if (TextMesh* t = Text_Popup_Reward.get()) t->setText(formatNumber(_CoinsRewards, 0));
  show(_Popup_Reward, true);
  // The reward is the player's money the moment the pop-up says so: saved at once.
  if (Market::Store* store = Market::Store::Instance()) {
    // Saving follows only a successful Give. A failed save is logged and the screen carries on,
    // with the pop-up already showing.
    if (store->Give(store->FindCoin(), _CoinsRewards)) {
      if (!store->Save()) log::error("end screen: the doubled coins could not be saved yet");
    }
  }
}

// No coins are given here, as onAdRewardedClosed has already paid them; this only returns to the
// figures and tells the labels about the doubling.
void GuiEndGame::popupReward() {
  show(_Popup_Reward, false);
  showFigures(true);
  if (LabelsGuiEndGame* l = _Labels.get()) l->SetDoubleCoins();
}

// Back dismisses the pop-up first and otherwise means the garage. While either ad is pending the
// button group is hidden, so back does nothing.
void GuiEndGame::onBack() {
  if (rewardPopupShown()) popupReward();
  else if (buttonsShown()) requestAd(kMainMenu);
}

}  // namespace sk
