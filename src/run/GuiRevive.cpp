/*
 * Offers a fallen rider a second chance for coins or for a rewarded video, and otherwise ends the
 * run. start() fills the labels and subscribes to VdAds, and updateButtons enables whichever
 * payments are possible at that moment. Coins are settled on the spot in reviveWithCoins, while a
 * video is only requested and its outcome arrives in onAdRewardedClosed. answered_ marks the
 * decision as taken and videoPending_ marks a video still open; between them they keep a second
 * payment from starting.
 */
#include "run/GuiRevive.h"

#include "core/Names.h"
#include "market/CoinStock.h"
#include "market/Store.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/TextMesh.h"
#include "run/GUIController.h"
#include "run/Game.h"
#include "services/VdAds.h"
#include "ui/EffectButton.h"
#include "ui/NumberFormat.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiRevive)

namespace {
EffectButton* effect(const Handle<GameObject>& o) {
  GameObject* g = o.get();
  return g ? g->getComponent<EffectButton>() : nullptr;
}
void setColor(const Handle<TextMesh>& t, Color c) {
  if (TextMesh* m = t.get()) m->color = c;
}
using Market::coinStock;
}  // namespace

void GuiRevive::describe(Fields<GuiRevive>& f) {
  f.field("Layer", static_cast<int GuiRevive::*>(&TouchScreen::Layer))
      .field("_btn_Yes_Video", &GuiRevive::_btn_Yes_Video)
      .field("_btn_Yes_Coins", &GuiRevive::_btn_Yes_Coins)
      .field("txt_Distance", &GuiRevive::txt_Distance)
      .field("txt_Porcen", &GuiRevive::txt_Porcen)
      .field("txt_costCoinsRevive", &GuiRevive::txt_costCoinsRevive)
      .field("txt_costVideoRevive", &GuiRevive::txt_costVideoRevive)
      .field("txt_Balance", &GuiRevive::txt_Balance)
      .field("valorReviveCoins", &GuiRevive::valorReviveCoins)
      .message("getValorReviveCoins", &GuiRevive::getValorReviveCoins)
      .message("goReviveNo", &GuiRevive::goReviveNo);
}

void GuiRevive::start() {
  onButton("btn_reviveCoins_yes", [this] { reviveWithCoins(); });
  onButton("btn_reviveVideo_yes", [this] { reviveWithVideo(); });
  onButton("btn_revive_no", [this] { goReviveNo(); });

  // 1. The designer's colours of the cost labels, for the enabled look.
  if (TextMesh* t = txt_costCoinsRevive.get()) txtCoinsBtnColor = t->color;
  if (TextMesh* t = txt_costVideoRevive.get()) txtVideoBtnColor = t->color;
  Game* game = Game::instance(engine());
  // Without a Game both labels keep the text from the scene. The bonus is a multiplier turned into
  // a percentage: at 1.25 now, the next checkpoint gives 1.5 * 100 - 100, shown as "+50%".
  if (game) {
    // 2. How far the next checkpoint is.
    float left = game->getCheckPointDistance() - game->getDistance();
    // Metres become kilometres with one decimal: a checkpoint at 5000 and 3800 ridden leave 1200,
    // shown as "1.2 km".
    if (TextMesh* t = txt_Distance.get()) t->setText(formatNumber(left / 1000, 1) + " km");
    // 3. The bonus the next checkpoint brings.
    if (TextMesh* t = txt_Porcen.get())
      t->setText("+" + formatNumber((game->getMultiplier() + 0.25f) * 100 - 100, 0) + "%");
  }
  // 4.
  if (TextMesh* t = txt_costCoinsRevive.get()) t->setText(formatNumber(valorReviveCoins, 0) + " coins");
  // 5.
  updateButtons();
  if (VdAds* ads = VdAds::Instance()) {
    ads->AddListener(this);
    listening_ = true;
  }
}

void GuiRevive::onDestroy() {
  TouchScreen::onDestroy();
  if (listening_)
    if (VdAds* ads = VdAds::Instance()) ads->RemoveListener(this);
  listening_ = false;
}

// Looks up the video and the coin stock afresh, so it can be called again after a failed payment.
// A payment that is not possible gets a disabled button and a white cost label.
void GuiRevive::updateButtons() {
  VdAds* ads = VdAds::Instance();
  bool video = ads && ads->IsRewardedAdAvailableToShow();
  // A stock that covers the price pays for it: the run offers this screen from exactly that stock.
  bool coins = coinStock() >= double(valorReviveCoins);
  if (TextMesh* t = txt_Balance.get()) t->setText(formatNumber(coinStock(), 0));
  if (EffectButton* b = effect(_btn_Yes_Video)) b->setBtnEnable(video);
  if (EffectButton* b = effect(_btn_Yes_Coins)) b->setBtnEnable(coins);
  setColor(txt_costVideoRevive, video ? txtVideoBtnColor : Color{1, 1, 1, 1});
  setColor(txt_costCoinsRevive, coins ? txtCoinsBtnColor : Color{1, 1, 1, 1});
}

// The button's own state decides, so a press agrees with what the player sees; the stock is
// compared directly only when there is no EffectButton.
bool GuiRevive::coinsEnabled() const {
  EffectButton* b = effect(_btn_Yes_Coins);
  return b ? b->getBtnEnable() : coinStock() >= double(valorReviveCoins);
}

bool GuiRevive::videoEnabled() const {
  EffectButton* b = effect(_btn_Yes_Video);
  if (b) return b->getBtnEnable();
  VdAds* ads = VdAds::Instance();
  return ads && ads->IsRewardedAdAvailableToShow();
}

void GuiRevive::reviveWithCoins() {
  if (answered_ || videoPending_ || !coinsEnabled()) return;
  Market::Store* store = Market::Store::Instance();
  Market::CurrencyPtr coin = store ? store->FindCoin() : nullptr;
  // Take has the last word even when the button was enabled. On failure nothing is marked as
  // answered, so the screen stays open with its buttons brought up to date.
  if (!coin || !store->Take(coin, valorReviveCoins)) {
    updateButtons();
    return;
  }
  // Set only once the coins are taken, and from then on the other answers are refused.
  answered_ = true;
  // Paid and saved before the ride resumes.
  if (!store->Save()) log::error("revive: the payment could not be saved yet");
  if (Game* g = Game::instance(engine())) g->setRevive();
  close();
}

void GuiRevive::reviveWithVideo() {
  if (answered_ || videoPending_ || !videoEnabled()) return;
  VdAds* ads = VdAds::Instance();
  if (!ads) return;
  if (EffectButton* b = effect(_btn_Yes_Video)) b->setBtnEnable(false);
  // Raised before the video is requested, so that its closing is recognised; it also blocks paying
  // with coins in the meantime.
  videoPending_ = true;
  // The application pause the video causes must not pause the run.
  if (Game* g = Game::instance(engine())) g->setVioVideo(true);
  ads->SetAdReward(kVideoReward);
  ads->ShowRewardedAd("");
}

void GuiRevive::goReviveNo() {
  if (answered_) return;
  answered_ = true;
  // The game state goes to end first, and then the GUI controller on the GUI camera is told to
  // bring on the ending.
  if (Game* g = Game::instance(engine())) g->setSimpleGameState(eGameState::end);
  if (GameObject* cam = engine().find(names::kGuiCamera))
    if (auto* gui = cam->getComponent<GUIController>()) gui->llamarEndSinDelay();
  close();
}

void GuiRevive::onAdRewardedClosed(const std::string& state) {
  if (!videoPending_) return;  // not the video this screen asked for
  // Cleared first, so a repeated closing message cannot revive the rider twice.
  videoPending_ = false;
  log::info("onAdRewardedClosed (state: " + state + ")");
  if (state == "true") {
    answered_ = true;
    if (Game* g = Game::instance(engine())) g->setRevive();
    close();
    return;
  }
  // A video closed without its reward counts as a refusal: the run ends and the choice is not
  // offered again.
  goReviveNo();
  if (Game* g = Game::instance(engine())) g->setVioVideo(false);
  updateButtons();
}

void GuiRevive::close() { engine().destroy(&gameObject()); }

}  // namespace sk
