// The garage screen in the shipped showroom: its panels and events, ownership and upgrade
// buttons, paints (wrapping, stored for the motorcycle that was left), the buy pop-up bought
// through once however fast it is tapped, and the pop-up that says no to the coin shop.
#include <gtest/gtest.h>

#include "FrontScene.h"
#include "frontend/GarageRules.h"
#include "frontend/GuiPopupBuy.h"
#include "frontend/GuiWorkShop.h"
#include "market/NextStart.h"
#include "platform/KillPoints.h"
#include "frontend/ScenesController.h"
#include "motorcycle/CarController.h"
#include "motorcycle/DragMouseOrbit.h"
#include "ui/GuiRaycast.h"
#include "ui/NumberFormat.h"

namespace sk::test {
namespace {

using T = ePlayerCarType;

// The texts of an event stand in the order screen, category, action, label. Some of them end in a
// space, and the comparisons below keep it.
std::vector<std::vector<std::string>> events() { return device::desktopVdAdsPlugin()->events(); }

// The garage scene with its GuiWorkShop at hand. The optional function receives the engine before
// the screen is looked up, which lets a test plant stored settings that the garage will read.
struct Garage : FrontScene {
  explicit Garage(const std::function<void(Engine&)>& before = {}) : FrontScene("SceneWorkShop", before) {
    gui = screen<GuiWorkShop>();
    EXPECT_TRUE(gui);
  }
  // Most garage actions run 0.2 s after the button's release has played.
  void act(const std::string& name) {
    tap(name);
    // 0.3 s is longer than the 0.2 s delay, so the action has run by the time act() returns. A
    // shorter wait would let the checks see the old screen.
    seconds(0.3f);
  }
  void openMotorcycle() { act("btn_Motorcycle"); }
  // Gives null while no pop-up is open, so one call serves both to ask whether it is open and to
  // reach it. Ask again after each tap instead of keeping the pointer, since the pop-up may have
  // closed.
  GuiPopupBuy* popup() { return gui->popupOpen() ? gui->_guiConfirm->getComponent<GuiPopupBuy>() : nullptr; }
  GuiWorkShop* gui = nullptr;
};

TEST(GarageScreen, TheMotorcyclePanelOpensOverTheMenuAndTheBackKeyClosesIt) {
  Garage g;
  EXPECT_TRUE(g.shown("GuiMainMenu"));
  EXPECT_FALSE(g.shown("BotoneraMotos"));
  EXPECT_TRUE(g.shown("CrossPromotion"));
  g.openMotorcycle();
  EXPECT_FALSE(g.shown("GuiMainMenu"));
  EXPECT_TRUE(g.shown("BotoneraMotos"));
  EXPECT_FALSE(g.shown("CrossPromotion")) << "the bubbles' edge is the garage's now";
  EXPECT_EQ(events().back(), (std::vector<std::string>{"Main_Menu", "Main_Menu", "User_Selection_Moto_Customization ", "Mode_1"}));
  // The panel opens on the motorcycle stored in the configuration, not on a fixed first one.
  EXPECT_EQ(g.gui->shownCarType(), Configuration::Instance().getPlayerCarType());
  EXPECT_EQ(g.gui->_TextCoin->text, "2,500") << "a new player's coins";
  // The back key is given for one frame, and the half second after it lets the panel change finish
  // before the menu is checked.
  backFrame(*g.engine, kFrontFrame);
  g.seconds(0.5f);
  EXPECT_TRUE(g.shown("GuiMainMenu"));
  EXPECT_FALSE(g.shown("BotoneraMotos"));
  EXPECT_TRUE(g.shown("CrossPromotion"));

  g.act("btn_Driver");
  EXPECT_TRUE(g.shown("BotoneraDriver"));
  EXPECT_EQ(events().back(), (std::vector<std::string>{"Main_Menu", "Main_Menu", "User_Selection_Avatar_Change ", "Mode_1"}));
}

TEST(GarageScreen, TheCoinShopButtonOpensTheShop) {
  Garage g;
  g.act("btn_store");
  EXPECT_EQ(events().back(), (std::vector<std::string>{"Main_Menu", "Main_Menu", "User_Selection_Store ", "Mode_1"}));
  g.frames(3);
  EXPECT_EQ(g.engine->sceneName(), "SceneStore");
}

TEST(GarageScreen, OwnershipAndTheTopLevelDecideTheButtons) {
  Garage g;
  Market::Store& store = FrontScene::store();
  T start = Configuration::Instance().getPlayerCarType();
  // The level is set before the panel opens, so the buttons are decided with the engine already at
  // the top. The other two upgrades are left alone, and their buttons must stay.
  store.FindUpgradeTicket(int(start), int(eUpgradeType::Engine))->setUpgradeLevel(3);
  g.openMotorcycle();
  EXPECT_FALSE(g.shown("btn_UpgradeSpeed")) << "an engine at level 3";
  EXPECT_TRUE(g.shown("btn_UpgradeHandling"));
  EXPECT_TRUE(g.shown("btn_UpgradeBrake"));
  EXPECT_FALSE(g.shown("Unlock"));
  // The next motorcycle along is not owned: its price and "Unlock" only.
  g.act("btn_NextCar");
  T next = g.gui->shownCarType();
  // The rest depends on having moved to another motorcycle that is not owned. These checks stop
  // the test if the shipped data no longer gives that.
  ASSERT_NE(next, start);
  ASSERT_EQ(store.FindCarTicket(int(next))->Quantity(), 0);
  EXPECT_TRUE(g.shown("Unlock"));
  for (const char* hidden : {"btn_UpgradeSpeed", "btn_UpgradeHandling", "btn_UpgradeBrake"}) EXPECT_FALSE(g.shown(hidden)) << hidden;
  // The way onward is closed while an unowned motorcycle is shown, so the player cannot go on with
  // it.
  EXPECT_FALSE(g.gui->_btn_Next->activeInHierarchy());
  EXPECT_EQ(g.gui->_Moto_Price->text, formatNumber(store.FindCarTicket(int(next))->getPrice(), 0));
}

TEST(GarageScreen, PaintWrapsAndIsStoredForTheMotorcycleThatWasLeft) {
  Garage g;
  g.openMotorcycle();
  T start = g.gui->shownCarType();
  CarController* c = g.gui->shownController();
  ASSERT_TRUE(c);
  int paints = c->PinturasLenght();
  // Wrapping needs at least two paints, and the paint stored further down, number 1, must differ
  // from the starting 0.
  ASSERT_GT(paints, 1);
  // The presses go from paint 0 up to the last one. With three paints that is 1, 2, and the press
  // after the loop gives 0.
  for (int i = 1; i < paints; ++i) {
    g.act("btn_NextColor");
    EXPECT_EQ(g.gui->_newColor, i);
  }
  g.act("btn_NextColor");
  EXPECT_EQ(g.gui->_newColor, 0) << "past the last paint";
  // One more press leaves paint 1 chosen. Only a value other than 0 can show when the choice is
  // stored, because the stored value is 0 to begin with.
  g.act("btn_NextColor");
  EXPECT_EQ(Configuration::Instance().getPlayerCarColor(start), 0) << "not stored while on the motorcycle";
  // Moving to the next motorcycle is what writes the paint. It must go under the motorcycle being
  // left, and the choice and its changed mark must then start afresh for the new one.
  g.act("btn_NextCar");
  EXPECT_EQ(Configuration::Instance().getPlayerCarColor(start), 1) << "stored for the one left";
  EXPECT_EQ(Configuration::Instance().getPlayerCarColor(g.gui->shownCarType()), 0) << "not for the new one";
  EXPECT_EQ(g.gui->_newColor, 0);
  EXPECT_FALSE(g.gui->_colorChanged);
}

TEST(GarageScreen, AnUpgradeIsBoughtOnceThroughThePopupHoweverFastYesIsTapped) {
  Garage g;
  Market::Store& store = FrontScene::store();
  T car = Configuration::Instance().getPlayerCarType();
  auto engineTicket = store.FindUpgradeTicket(int(car), int(eUpgradeType::Engine));
  const int price = engineTicket->actualPrice();
  // The balance is set to exactly the price, the lowest at which the pop-up offers yes instead of
  // the coin shop.
  store.setCoins(price);
  g.openMotorcycle();
  g.act("btn_UpgradeSpeed");
  ASSERT_TRUE(g.popup());
  EXPECT_TRUE(g.popup()->affordable()) << "a price equal to the coins";
  EXPECT_TRUE(g.shown("btn_YesPopup"));
  EXPECT_EQ(g.popup()->_Text_Coin->text, formatNumber(price, 0));
  // Two taps on yes before the first has run, with coins enough for both.
  store.setCoins(1e6);
  // There is no wait between the taps, so the second comes before the delayed action of the first.
  // The balance would pay for two levels, so only a rule against buying twice can keep the level
  // at 1.
  EXPECT_TRUE(tapNamed(*g.engine, "btn_YesPopup", kFrontFrame));
  EXPECT_TRUE(tapNamed(*g.engine, "btn_YesPopup", kFrontFrame));
  // Long enough for the delayed actions of both taps, so a second purchase would show in the level
  // and the coins.
  g.seconds(0.6f);
  EXPECT_EQ(engineTicket->upgradeLevel(), 1);
  EXPECT_EQ(store.Coins(), 1e6 - price);
  EXPECT_EQ(g.savedLevel(engineTicket->Id()), 1) << "saved at once";
  EXPECT_EQ(g.savedCoins(), 1e6 - price);
  EXPECT_FALSE(g.popup());
  EXPECT_EQ(g.gui->_TextCoin->text, formatNumber(1e6 - price, 0));

  // One coin short of the next level: the coin shop is offered; "no" closes the pop-up, and
  // the next press opens a new one.
  store.setCoins(engineTicket->actualPrice() - 1);
  g.act("btn_UpgradeSpeed");
  ASSERT_TRUE(g.popup());
  EXPECT_FALSE(g.popup()->affordable());
  EXPECT_TRUE(g.shown("btn_StoreYes"));
  g.act("btn_StoreNo");
  EXPECT_FALSE(g.popup());
  g.act("btn_UpgradeSpeed");
  EXPECT_TRUE(g.popup());
  // A single back key must close only the topmost thing, the pop-up, and leave the motorcycle
  // panel under it open.
  backFrame(*g.engine, kFrontFrame);
  g.frames(2);
  EXPECT_FALSE(g.popup()) << "the back key closes the pop-up first";
  EXPECT_TRUE(g.shown("BotoneraMotos"));
  EXPECT_EQ(engineTicket->upgradeLevel(), 1);
}

TEST(GarageScreen, AMotorcycleBoughtInTheGarageShowsItsUpgrades) {
  Garage g;
  Market::Store& store = FrontScene::store();
  g.openMotorcycle();
  g.act("btn_NextCar");
  T car = g.gui->shownCarType();
  auto ticket = store.FindCarTicket(int(car));
  ASSERT_EQ(ticket->Quantity(), 0);
  // Exactly the price, so the purchase goes through and the balance ends at 0.
  store.setCoins(ticket->getPrice());
  g.act("Unlock");
  ASSERT_TRUE(g.popup());
  g.act("btn_YesPopup");
  EXPECT_EQ(ticket->Quantity(), 1);
  EXPECT_EQ(store.Coins(), 0);
  // The open panel has to refresh itself after the purchase: the test neither leaves it nor
  // browses before it looks for the upgrade buttons.
  EXPECT_FALSE(g.shown("Unlock"));
  EXPECT_TRUE(g.shown("btn_UpgradeSpeed"));
  EXPECT_TRUE(g.gui->_btn_Next->activeInHierarchy());
}


TEST(GarageScreen, AStoredPaintOutOfRangeIsNotUsed) {
  // The motorcycle after the starting one has a stored paint beyond its paints.
  Garage g([](Engine& e) {
    // Each motorcycle gets the bad value under its own key, the common prefix followed by its
    // number, because the test does not fix which one comes next.
    for (int car = 0; car < garage::kCarCount; ++car)
      e.prefs().setInt(Configuration::kPlayerCarColor + std::to_string(car), 40);
  });
  g.openMotorcycle();
  g.act("btn_NextCar");
  // A stored paint of 40 falls back to 0, and the next press counts on from there to 1 and not
  // from 40.
  EXPECT_EQ(g.gui->_newColor, 0);
  g.act("btn_NextColor");
  EXPECT_EQ(g.gui->_newColor, 1) << "painting goes on from the first paint";
}

TEST(GarageScreen, AFingerMovingOverTheDragAreaTurnsTheCameraOnceItRests) {
  Garage g;
  auto* orbit = g.gui->_Camara->getComponent<DragMouseOrbit>();
  ASSERT_TRUE(orbit);
  EXPECT_FALSE(orbit->enabled());
  auto* director = g.gui->_Camara->getComponent<ScenesController>();
  ASSERT_TRUE(director);
  // Dragging is allowed only once the camera rests. The wait ends as soon as that happens and
  // gives up after 600 frames, so a camera that never settles fails the check below instead of
  // hanging the test.
  for (int i = 0; i < 600 && !director->DragActivate(); ++i) g.frames(1);
  ASSERT_TRUE(director->DragActivate()) << "the camera came to rest in the initial view";
  std::optional<Vec2> at = screenPointOf(*g.engine, "CameraDrag");
  ASSERT_TRUE(at);
  // Makes sure the drag area is the first thing hit at that point. If something covered it, the
  // touches below would go there and the test would say nothing about the camera.
  GameObject* hit = gui::raycast(*g.engine, *at, 10).object;
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->name, "CameraDrag");
  // The same finger number, 3, in all three frames makes them one gesture: down, 40 pixels to the
  // right, up. The orbit is expected on after the move.
  touchFrame(*g.engine, {{3, TouchPhase::Began, *at}}, kFrontFrame);
  touchFrame(*g.engine, {{3, TouchPhase::Moved, *at + Vec2{40, 0}}}, kFrontFrame);
  EXPECT_TRUE(orbit->enabled());
  touchFrame(*g.engine, {{3, TouchPhase::Ended, *at + Vec2{40, 0}}}, kFrontFrame);
  g.act("btn_Motorcycle");
  EXPECT_FALSE(orbit->enabled()) << "off again as the panel opens";
}

// The second garage variant in the same showroom, set up as the first one is: "btn_Next" leads
// on to the riders and then to the modes, and back from the riders returns to the motorcycle.
TEST(GarageScreen2, NextLeadsOnToTheRidersThenTheModesAndBackReturnsToTheMotorcycle) {
  Garage g;
  GuiWorkShop& first = *g.gui;
  // The second variant sits on the same object as the first and borrows its panels, buttons and
  // camera, so the shipped scene serves both.
  auto* second = first.gameObject().addComponent<GuiWorkShop2>();
  using H = Handle<GameObject>;
  // Each pair names the field to fill and the field to copy from. A field the second variant needs
  // but that is not copied here or below would stay unset.
  const std::pair<H*, const H*> links[] = {{&second->_BotoneraPrincipal, &first._BotoneraPrincipal},
                                           {&second->_BotoneraMotos, &first._BotoneraMotos},
                                           {&second->_BotoneraDriver, &first._BotoneraDriver},
                                           {&second->_btn_Unlock, &first._btn_Unlock},
                                           {&second->_btn_Next, &first._btn_Next},
                                           {&second->btn_UpgradeSpeed, &first.btn_UpgradeSpeed},
                                           {&second->btn_UpgradeHandling, &first.btn_UpgradeHandling},
                                           {&second->btn_UpgradeBrake, &first.btn_UpgradeBrake},
                                           {&second->_Camara, &first._Camara}};
  for (const auto& link : links) *link.first = *link.second;
  second->_GuiPopupBuy = first._GuiPopupBuy;
  second->_MotosEnScene = first._MotosEnScene;
  second->_TextCoin = first._TextCoin;
  second->_Moto_Price = first._Moto_Price;
  // Only one variant may answer the taps. With the first still enabled, each button would be
  // handled by both and the event checks below would mean nothing.
  first.setEnabled(false);
  g.frames(2);

  // The count is compared before and after, because this variant must send nothing here, while the
  // first one does send an event for the same button.
  size_t before = events().size();
  g.act("btn_Motorcycle");
  EXPECT_EQ(events().size(), before) << "no event from the second variant's garage button";
  EXPECT_TRUE(g.shown("BotoneraMotos"));
  g.act("btn_Next");
  EXPECT_TRUE(g.shown("BotoneraDriver"));
  EXPECT_FALSE(g.shown("BotoneraMotos"));
  EXPECT_EQ(events().back(), (std::vector<std::string>{"Moto_Customization", "Moto_Customization", "Play", "Mode_2"}));
  g.act("btn_Back");
  EXPECT_TRUE(g.shown("BotoneraMotos")) << "back from the riders to the motorcycle";
  // The same button has two meanings, depending on the panel: the first press leads from the
  // motorcycle to the riders, the second from the riders to the modes.
  g.act("btn_Next");
  g.act("btn_Next");
  EXPECT_EQ(events().back(), (std::vector<std::string>{"Avatar_Change ", "Avatar_Change ", "Play", "Mode_2"}));
  EXPECT_EQ(g.engine->prefs().getString(Configuration::kReturning, ""), "netReturning");
  g.frames(3);
  EXPECT_EQ(g.engine->sceneName(), "SceneModeSelection");
}

// The process killed at every file change of an engine upgrade bought in the garage: the next
// start finds the coins and level before or after, whole, and after once the screen showed it.
TEST(KillTest, AGaragePurchaseIsSavedWholeOrNotAtAll) {
  const T car = T::MotoDucati900;
  int price = 0;
  // Runs one whole purchase and ends the process at file change k. With k = 0 nothing is killed,
  // and the run goes to its end.
  auto buyKilled = [&](int k) {
    return runKilledAt(k, [&](KillPoint& kp) {
      auto* g = new Garage;  // never destroyed: its folder is looked at
      Market::Store& store = FrontScene::store();
      Configuration::Instance().setPlayerCarType(car);
      // The starting balance is saved before the kill point is armed, so the state before the
      // purchase, 100,000 coins and level 0, is already on disk.
      store.setCoins(100000);
      store.Save();
      g->openMotorcycle();
      g->act("btn_UpgradeSpeed");
      if (!g->popup()) return;
      // Arming comes only after the set-up and the opening of the pop-up, so the counted file
      // changes are those of the purchase itself.
      kp.arm(g->dir);
      g->act("btn_YesPopup");
      if (store.FindUpgradeTicket(int(car), int(eUpgradeType::Engine))->upgradeLevel() == 1 && !g->popup())
        kp.mark();  // the garage shows the new balance and level
    });
  };
  struct State {
    double coins;
    int level;
  };
  auto found = [&](const std::string& dir) {
    return atNextStart(dir, [&](Market::Store* s) {
      // Without a store the result is -1 coins and level -1, which matches neither allowed state,
      // so a start that finds no store fails the test.
      if (!s) return State{-1, -1};
      return State{double(s->Coins()), s->FindUpgradeTicket(int(car), int(eUpgradeType::Engine))->upgradeLevel()};
    });
  };
  // The run without a kill measures what the loop needs: how many file changes a purchase makes
  // and, from the coins left, its price. Neither number is written into the test.
  KillEnd whole = buyKilled(0);
  ASSERT_FALSE(whole.killed);
  ASSERT_EQ(whole.marks, 1);
  // More than one change is required, so that there is at least one moment at which the save is
  // half done.
  ASSERT_GT(whole.changes, 1);
  State after = found(whole.dir);
  EXPECT_EQ(after.level, 1);
  price = int(100000 - after.coins);
  EXPECT_GT(price, 0);
  std::filesystem::remove_all(whole.dir);
  for (int k = 1; k <= whole.changes; ++k) {
    SCOPED_TRACE("killed at file change " + std::to_string(k));
    KillEnd end = buyKilled(k);
    EXPECT_TRUE(end.killed);
    ASSERT_FALSE(end.dir.empty());
    State s = found(end.dir);
    // Coins and level must belong together. Coins paid with the level still 0, or level 1 with all
    // 100,000 coins left, match neither case and fail.
    bool before = s.coins == 100000 && s.level == 0, bought = s.coins == 100000 - price && s.level == 1;
    EXPECT_TRUE(before || bought) << s.coins << " coins, level " << s.level;
    // Once the screen has shown the purchase, finding the old state is no longer allowed, even
    // though it is whole.
    if (end.marks) {
      EXPECT_TRUE(bought) << "shown as saved";
    }
    std::filesystem::remove_all(end.dir);
  }
}

}  // namespace
}  // namespace sk::test
