/*
 * Runs the main menu: start() sets which buttons and panels show, binds the actions and registers
 * as a listener of the ad bridge, and onDestroy() undoes that registration. The panels' visibility
 * doubles as state: onBack() and HideGuiFreeCoin() decide by what is showing. Purchases and
 * rewarded ads answer later through callbacks that hold a Handle, as the menu may be gone by then.
 * GuiMainMenu2 shares nearly all of this and differs in its buttons and in how back leaves bubble
 * mode.
 */
#include "frontend/GuiMainMenu.h"

#include "core/Common.h"
#include "core/Configuration.h"
#include "core/Names.h"
#include "core/SceneRequest.h"
#include "frontend/MenuSupport.h"
#include "market/Store.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "services/CrossPromotionController.h"
#include "services/CrossPromotionManager.h"
#include "services/LeaderBoard.h"
#include "services/VdAds.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiMainMenu)
SK_REGISTER_COMPONENT(GuiMainMenu2)

GuiMainMenu::GuiMainMenu() : TouchScreen(touch_variants::kMainMenu) {}

// One list for both menus. Built with each class as T, so the member pointers have the type its
// Fields expects; an entry added here reaches both.
template <class T>
void GuiMainMenu::describeMenu(Fields<T>& f) {
  describeScheme(f);
  f.field("_btn_LeaderBoard", &T::_btn_LeaderBoard)
      .field("_btn_Share", &T::_btn_Share)
      .field("_btn_Rate", &T::_btn_Rate)
      .field("_btn_removeads", &T::_btn_removeads)
      .field("_btn_Option", &T::_btn_Option)
      .field("_btn_Play", &T::_btn_Play)
      .field("_btn_Achivements", &T::_btn_Achivements)
      .field("_btn_Tutorial", &T::_btn_Tutorial)
      .field("_btn_FreeCoins", &T::_btn_FreeCoins)
      .field("_tutorialSprite", &T::_tutorialSprite)
      .field("_btn_Motorcycle", &T::_btn_Motorcycle)
      .field("_GUIFreeCoins", &T::_GUIFreeCoins)
      .field("_GUIAreYouSure", &T::_GUIAreYouSure)
      .message("goPlay", &T::goPlay)
      .message("goOption", &T::goOption)
      .message("goShare", &T::goShare)
      .message("goRate", &T::goRate)
      .message("goLeaderboard", &T::goLeaderboard)
      .message("goAchivements", &T::goAchivements)
      .message("goRemoveAds", &T::goRemoveAds)
      .message("goFreeCoins", &T::goFreeCoins)
      .message("goTutorial", &T::goTutorial)
      .message("goBackTutorial", &T::goBackTutorial)
      .message("FreeCoinsOK", &T::FreeCoinsOK)
      .message("HideGuiFreeCoin", &T::HideGuiFreeCoin);
}

void GuiMainMenu::describe(Fields<GuiMainMenu>& f) { describeMenu(f); }
void GuiMainMenu2::describe(Fields<GuiMainMenu2>& f) { describeMenu(f); }

void GuiMainMenu::start() {
  Engine& e = engine();
  // 1. No leaderboard service, no leaderboard button.
  if (!e.find(names::kLeaderBoard))
    if (GameObject* b = e.find("btn_leaderboard")) e.destroy(b);
  // 2.-3.
  menu::show(_btn_removeads, e.prefs().getInt(Configuration::kRemoveAds, 0) == 0);
  menu::show(_GUIFreeCoins, false);
  menu::show(_GUIAreYouSure, false);
  // 4.
  Configuration& cfg = Configuration::Instance();
  // Music that is off plays on at volume 0 instead of being stopped.
  if (GameObject* m = e.find(names::kMusicSource))
    if (auto* src = m->getComponent<AudioSource>()) src->volume = cfg.getMusic() ? 1.f : 0.f;
  // 5. The games-service sign-in is offered once per installation.
  VdAds* ads = VdAds::Instance();
  if (!cfg.getLoginLeaderboardShowed()) {
    // Stored before the sign-in is tried and whatever comes of it, so a player who declines is not
    // asked at the next start.
    cfg.setLoginLeaderboardShowed();
    if (ads) ads->GPGLogin();
  }
  // 6.-7.
  if (ads) {
    ads->AddListener(this);
    // Remembered so that onDestroy() takes out only a listener that was put in.
    listening_ = true;
  }
  // Offered only when a rewarded ad is ready; without an ad bridge the test stops at the null
  // pointer and the button is hidden.
  menu::show(_btn_FreeCoins, ads && ads->IsRewardedAdAvailableToShow());
  // Virtual: each menu binds its own set here.
  bindButtons();
}

void GuiMainMenu::bindButtons() {
  onLeavingButton("btn_play", [this] { goPlay(); });
  bindShared();
}

// Leaves out btn_play, the one binding that the base class adds to the shared ones.
void GuiMainMenu2::bindButtons() { bindShared(); }

void GuiMainMenu::bindShared() {
  onLeavingButton("btn_Option", [this] { goOption(); });
  onButton("btn_share", [this] { goShare(); });
  onButton("btn_rate", [this] { goRate(); });
  onButton("btn_leaderboard", [this] { goLeaderboard(); });
  onButton("btn_Achivements", [this] { goAchivements(); });
  onButton("btn_removeads", [this] { goRemoveAds(); });
  onButton("btn_FreeCoins", [this] { goFreeCoins(); });
  onButton("btn_Ok_FreeCoin", [this] { HideGuiFreeCoin(); });
  onButton("btn_Tutorial", [this] { goTutorial(); });
  onButton("Sprite_Tutorial", [this] { goBackTutorial(); });
  onButton("btn_confirm_yes", [this] { confirmExit(); }, true);
  onButton("btn_confirm_no", [this] { menu::show(_GUIAreYouSure, false); }, true);
}

// Looked up once here and used by backToBubbles(); it may be null, which is checked there.
void GuiMainMenu2::start() {
  _cpc = engine().findObjectOfType<CrossPromotionController>();
  GuiMainMenu::start();
}

// The bridge was given a pointer to this menu, so it has to be removed before the object goes. The
// bridge is fetched afresh because it may itself be gone by now.
void GuiMainMenu::onDestroy() {
  TouchScreen::onDestroy();
  VdAds* ads = VdAds::Instance();
  if (ads) ads->HideGooglePlus();
  if (listening_ && ads) ads->RemoveListener(this);
  listening_ = false;
}

void GuiMainMenu::goPlay() {
  menu::event("Main_Menu", "Main_Menu", "User_Selection_Play", "Mode_1");
  scenes::request(engine(), sceneNames::kModeSelection);
}

void GuiMainMenu::goOption() { scenes::request(engine(), sceneNames::kOptions); }

void GuiMainMenu::goShare() {
  if (VdAds* ads = VdAds::Instance()) ads->OnShare(kShareSubject, kShareText);
}

void GuiMainMenu::goRate() {
  // The property "market_url" wins; the built-in identifier is handed over as the value to fall
  // back on.
  if (VdAds* ads = VdAds::Instance()) ads->OnRate(ads->GetStringProperty("market_url", Common::identifier("urlStoreDetails")));
}

void GuiMainMenu::goLeaderboard() {
  if (GameObject* board = engine().find(names::kLeaderBoard))
    if (auto* lb = board->getComponent<LeaderBoard>()) lb->showLeaderBoard();
}

void GuiMainMenu::goAchivements() {
  if (VdAds* ads = VdAds::Instance()) ads->GPShowAchievements();
}

void GuiMainMenu::goRemoveAds() {
  Market::Store* store = Market::Store::Instance();
  if (!store) return;
  // The purchase can finish after the menu was destroyed. The handle then gives null and the
  // callback does nothing, where a captured this would dangle.
  Handle<GuiMainMenu> self(this);
  store->buyRemoveAds([self](Market::ITransaction& t) {
    if (GuiMainMenu* m = self.get()) m->buySuccess(t);
  });
}

void GuiMainMenu::buySuccess(Market::ITransaction&) {
  menu::show(_btn_removeads, false);
  if (CrossPromotionManager* cp = CrossPromotionManager::Instance()) cp->OnAdsRemoved();
}

// The answer may come after the ad, with the menu already gone, so it goes through a handle as in
// goRemoveAds().
void GuiMainMenu::goFreeCoins() {
  Handle<GuiMainMenu> self(this);
  if (VdAds* ads = VdAds::Instance())
    ads->GetCoinsPressed(
        [self](bool ok) {
          if (GuiMainMenu* m = self.get()) m->FreeCoinsOK(ok);
        },
        this);
}

// Only opens the panel; the coins are given when it is closed. A false result changes nothing.
void GuiMainMenu::FreeCoinsOK(bool isTrue) {
  if (isTrue) menu::show(_GUIFreeCoins, true);
}

// Closing the panel is what pays out. It is hidden before the coins are given, so a second tap, or
// back after a tap, finds it closed and returns without paying again.
void GuiMainMenu::HideGuiFreeCoin() {
  if (!menu::showing(_GUIFreeCoins)) return;  // already granted and closed
  menu::show(_GUIFreeCoins, false);
  VdAds* ads = VdAds::Instance();
  if (Market::Store* store = Market::Store::Instance()) {
    // The amount is the property "freecoins", with 100 passed as its default and used outright
    // when there is no ad bridge.
    store->Give(store->FindCoin(), float(ads ? ads->GetIntProperty("freecoins", 100) : 100));
    store->Save();
  }
  // If another ad is ready the offer stays. Otherwise its button goes and the motorcycle button is
  // shifted along y by kMotorcycleButtonLift, keeping x and z.
  if (ads && ads->IsRewardedAdAvailableToShow()) {
    menu::show(_btn_FreeCoins, true);
  } else {
    if (GameObject* moto = _btn_Motorcycle.get()) {
      Vec3 at = moto->transform().localPosition();
      moto->transform().setLocalPosition({at.x, at.y + kMotorcycleButtonLift, at.z});
    }
    menu::show(_btn_FreeCoins, false);
  }
}

// Tells the bridge that play has begun while the picture is up; goBackTutorial() makes the
// opposite calls.
void GuiMainMenu::goTutorial() {
  if (VdAds* ads = VdAds::Instance()) {
    ads->HideGooglePlus();
    ads->EnterGame();
  }
  menu::show(_tutorialSprite, true);
}

void GuiMainMenu::goBackTutorial() {
  // The picture hides itself (its own component).
  if (VdAds* ads = VdAds::Instance()) {
    ads->ShowGooglePlus();
    ads->ExitGame();
  }
}

void GuiMainMenu::confirmExit() {
  // The application quits once the exit ad has closed; with no ad bridge, at once.
  if (VdAds* ads = VdAds::Instance()) ads->OnExitGame();
  else engine().quit();
}

// The second half of confirmExit(): the bridge calls it on the listener registered in start().
void GuiMainMenu::onAdExitClosed() { engine().quit(); }

// Returns true when the back press was used up, so that onBack() does nothing more.
bool GuiMainMenu::backToBubbles() {
  CrossPromotionManager* cp = CrossPromotionManager::Instance();
  if (!cp || !cp->isInBubbleMode) return false;
  cp->ExitBubbleMode();
  return true;
}

// With the info panel open, back takes two presses: the first closes the panel, the second leaves
// bubble mode. Both count as used up.
bool GuiMainMenu2::backToBubbles() {
  CrossPromotionManager* cp = CrossPromotionManager::Instance();
  if (!cp || !cp->isInBubbleMode) return false;
  if (CrossPromotionController* c = _cpc.get(); c && c->infoPanelShowing()) c->InfoPanelActive(false);
  else cp->ExitBubbleMode();
  return true;
}

// One press undoes one thing, in this order: bubble mode, the free-coins panel, the tutorial
// picture, then the exit question. Back on the free-coins panel goes through HideGuiFreeCoin(), so
// it pays out just as the OK button does.
void GuiMainMenu::onBack() {
  if (backToBubbles()) return;
  if (menu::showing(_GUIFreeCoins)) {
    HideGuiFreeCoin();
  } else if (menu::showing(_tutorialSprite)) {
    menu::show(_tutorialSprite, false);
    if (VdAds* ads = VdAds::Instance()) ads->ShowGooglePlus();
  } else {
    // Toggles: a first press opens the exit question and a second closes it. Back alone never
    // quits; that takes btn_confirm_yes.
    menu::show(_GUIAreYouSure, !menu::showing(_GUIAreYouSure));
  }
}

}  // namespace sk
