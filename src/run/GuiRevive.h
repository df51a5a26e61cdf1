// The revive screen: continue the run for coins (saved before the ride resumes) or for a
// rewarded video, or refuse, which ends the run and brings the end screen at once. A button
// that cannot be used is disabled and its cost label turns white.
//
// Buttons act on release over any of them, at once (ray of 10 through `Layer`); each answer is
// taken once, so a second tap before the screen goes changes nothing.
#pragma once
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "services/IVDListener.h"
#include "ui/TouchScreen.h"

namespace sk {

class EffectButton;
class TextMesh;

class GuiRevive : public TouchScreen, public IVDListener {
  SK_COMPONENT(GuiRevive)
 public:
  static constexpr int kVideoReward = 666;  // what the plugin is told a revive video is worth

  GuiRevive() : TouchScreen(touch_variants::kEndGame) {}

  Handle<GameObject> _btn_Yes_Video;
  Handle<GameObject> _btn_Yes_Coins;
  Handle<TextMesh> txt_Distance;
  Handle<TextMesh> txt_Porcen;
  Handle<TextMesh> txt_costCoinsRevive;
  Handle<TextMesh> txt_costVideoRevive;
  // The player's coins, in view wherever coins can be spent.
  Handle<TextMesh> txt_Balance;
  Color txtCoinsBtnColor{1, 1, 1, 1};
  Color txtVideoBtnColor{1, 1, 1, 1};
  // The coin price of a revive; the run offers a revive without a video from 10,000 coins.
  float valorReviveCoins = 10000;

  static void describe(Fields<GuiRevive>& f);
  void start() override;
  void onDestroy() override;

  float getValorReviveCoins() const { return valorReviveCoins; }
  void reviveWithCoins();
  void reviveWithVideo();
  void goReviveNo();
  // Enables each button by what the player can use now and colours its cost label.
  void updateButtons();
  bool coinsEnabled() const;
  bool videoEnabled() const;

  // IVDListener
  void onAdRewardedClosed(const std::string& state) override;

 protected:
  void onBack() override { goReviveNo(); }

 private:
  void close();
  bool listening_ = false;
  bool answered_ = false;      // revived or refused: the screen is on its way out
  bool videoPending_ = false;  // the revive video is showing
};

}  // namespace sk
