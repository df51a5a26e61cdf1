// The garage's rules against the shipped store and settings: the showroom slots and browsing,
// the rider arrows, the buy pop-up's choice between buying and the coin shop, upgrades at the
// top, the events the purchases send, and the collector achievements.
#include <gtest/gtest.h>

#include "FrontScene.h"
#include "core/Common.h"
#include "frontend/BuyesController.h"
#include "frontend/GarageRules.h"
#include "frontend/GuiPopupBuy.h"

namespace sk::test {
namespace {

using R = ePlayerConductorType;
using T = ePlayerCarType;

// Each row is checked in both directions: slotOf gives the display index and camera slot of a
// motorcycle, and slotAt must lead from that slot back to the same motorcycle. The seven rows fill
// slots 0 to 6 once each, so a slot given twice would fail here.
TEST(GarageRules, ShowroomSlotsAndBrowsing) {
  struct Case {
    T car;
    int display, slot;
  } cases[] = {{T::MotoLotus, 6, 0},  {T::MotoDucati1199, 1, 1}, {T::MotoChopper, 4, 2}, {T::MotoBrough, 2, 3},
               {T::MotoDucati, 0, 4}, {T::MotoHarley, 3, 5},     {T::MotoDucati900, 5, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(garage::slotOf(c.car).displayIndex, c.display) << toString(c.car);
    EXPECT_EQ(garage::slotOf(c.car).camSlot, c.slot) << toString(c.car);
    EXPECT_EQ(garage::slotAt(c.slot).car, c.car);
  }
  // Next counts down and previous counts up, and both wrap at the ends: next from 0 is 6, previous
  // from 6 is 0. From slot 3 next gives 2 and previous gives 4.
  EXPECT_EQ(garage::nextCarSlot(0), 6);
  EXPECT_EQ(garage::nextCarSlot(3), 2);
  EXPECT_EQ(garage::prevCarSlot(6), 0);
  EXPECT_EQ(garage::prevCarSlot(3), 4);
}

TEST(GarageRules, TheRiderArrowsGoRoundTheFourRiders) {
  // A move holds the rider arrived at, that rider's camera slot and the camera speed. The slots
  // are negative, -1 to -4. The speed is 3 between BikerMale and GhostPumpkin, in either
  // direction, and 2 for the other steps.
  struct Case {
    R from;
    garage::RiderMove next, prev;
  } cases[] = {
      {R::BikerMale, {R::GhostPumpkin, -4, 3}, {R::SexyGirl, -2, 2}},
      {R::SexyGirl, {R::BikerMale, -3, 2}, {R::Grimbald, -1, 2}},
      {R::Grimbald, {R::SexyGirl, -2, 2}, {R::GhostPumpkin, -4, 2}},
      {R::GhostPumpkin, {R::Grimbald, -1, 2}, {R::BikerMale, -3, 3}},
  };
  for (const Case& c : cases) {
    garage::RiderMove n = garage::nextDriver(c.from), p = garage::prevDriver(c.from);
    EXPECT_EQ(n.rider, c.next.rider);
    EXPECT_EQ(n.slot, c.next.slot);
    EXPECT_EQ(n.speed, c.next.speed);
    EXPECT_EQ(p.rider, c.prev.rider);
    EXPECT_EQ(p.slot, c.prev.slot);
    EXPECT_EQ(p.speed, c.prev.speed);
    // One step back and one forward must end at the same rider, so the slot of that second move
    // has to equal riderSlot. From BikerMale: back to SexyGirl, forward to BikerMale, slot -3.
    EXPECT_EQ(garage::riderSlot(c.from), garage::nextDriver(garage::prevDriver(c.from).rider).slot);
  }
  EXPECT_EQ(garage::riderSlot(R(9)), std::nullopt) << "a rider outside the four keeps the camera where it is";
}

// The buy pop-up made in a scene that holds the game's store.
struct Popup : FrontScene {
  // The pop-up is built by hand from bare objects, so its button and text fields have to be filled
  // here before a test calls setCoins, which switches the buttons and writes the texts.
  Popup() : FrontScene("SceneStore") {
    GameObject* root = engine->createObject("GuiPopupBuy");
    auto add = [&](const char* name) {
      GameObject* o = engine->createObject(name, &root->transform());
      return o;
    };
    popup = root->addComponent<GuiPopupBuy>();
    popup->_buttonYes = add("btn_YesPopup");
    popup->_buttonNo = add("btn_NoPopup");
    popup->_buttonStoreYes = add("btn_StoreYes");
    popup->_buttonStoreNo = add("btn_StoreNo");
    // Each of the four text fields gets a child of its own. The children share the name "Label",
    // so the tests reach them through the fields and not by name.
    for (auto* label : {&popup->Label, &popup->Label2, &popup->Label3, &popup->_Text_Coin})
      *label = add("Label")->addComponent<TextMesh>();
  }
  GuiPopupBuy* popup = nullptr;
};

TEST(BuyPopup, OffersThePurchaseWhenThePriceIsAtMostTheCoinsAndTheShopOtherwise) {
  Popup p;
  // The two setCoins calls differ in meaning: the store's sets the player's balance, the pop-up's
  // sets the price asked. Here both are 1,000, the edge at which the purchase is still offered.
  p.store().setCoins(1000);
  p.popup->setCoins(1000);
  EXPECT_TRUE(p.popup->affordable());
  EXPECT_TRUE(p.popup->_buttonYes->activeSelf());
  EXPECT_TRUE(p.popup->_buttonNo->activeSelf());
  EXPECT_FALSE(p.popup->_buttonStoreYes->activeSelf());
  EXPECT_EQ(p.popup->_Text_Coin->text, "1,000");
  EXPECT_EQ(p.popup->Label->text, "ARE YOU SURE YOU WANT");
  EXPECT_EQ(p.popup->Label2->text, "TO BUY THIS ITEM?");
  EXPECT_EQ(p.popup->Label3->text, "");

  // One coin above the balance is enough to swap the yes and no pair for the coin shop's pair and
  // to change the texts.
  p.popup->setCoins(1001);
  EXPECT_FALSE(p.popup->affordable());
  EXPECT_FALSE(p.popup->_buttonYes->activeSelf());
  EXPECT_TRUE(p.popup->_buttonStoreYes->activeSelf());
  EXPECT_TRUE(p.popup->_buttonStoreNo->activeSelf());
  EXPECT_EQ(p.popup->Label->text, "YOU DON'T HAVE ENOUGH COINS.");
  EXPECT_EQ(p.popup->Label3->text, "TO GO TO THE STORE?");

  // No price at all means there is nothing to buy: the price text is emptied and affordable() is
  // false, whatever the balance.
  p.popup->setCoins(std::nullopt);  // an upgrade at the top
  EXPECT_EQ(p.popup->_Text_Coin->text, "");
  EXPECT_FALSE(p.popup->affordable());
}

// An event is a list of four texts: screen, category, action and label. Tests read the first entry
// as their own, so the log has to be empty when a test begins.
std::vector<std::vector<std::string>> events() { return device::desktopVdAdsPlugin()->events(); }
// Events by their category (the second text), as the garage sends them.
size_t countEvents(const std::string& category) {
  size_t n = 0;
  // The size is tested first, so an event with fewer than two texts is passed over instead of
  // being read beyond its end.
  for (auto& e : events()) n += e.size() > 1 && e[1] == category;
  return n;
}

TEST(GaragePurchases, AnUpgradeAtTheTopBuysNothingAndEachPurchaseThatLeavesAllThreeAtTheTopIsCounted) {
  FrontScene s("SceneStore");
  s.store().setCoins(1e6);
  T car = T::MotoDucati900;
  auto engineTicket = s.store().FindUpgradeTicket(int(car), int(eUpgradeType::Engine));
  auto brake = s.store().FindUpgradeTicket(int(car), int(eUpgradeType::Brake));
  auto handling = s.store().FindUpgradeTicket(int(car), int(eUpgradeType::Handling));
  // Brake and handling start at the top and the engine one level below it, so a single engine
  // purchase completes the set and must send the event.
  brake->setUpgradeLevel(3);
  handling->setUpgradeLevel(3);
  engineTicket->setUpgradeLevel(2);
  EXPECT_TRUE(BuyesController::buyUpgrade(car, eUpgradeType::Engine));
  EXPECT_EQ(engineTicket->upgradeLevel(), 3);
  // The step from level 2 to 3 costs 15,000, which leaves 985,000 of the million.
  EXPECT_DOUBLE_EQ(s.store().Coins(), 1e6 - 15000);
  EXPECT_EQ(s.savedLevel(engineTicket->Id()), 3);
  EXPECT_EQ(countEvents("BuyAllUpgrade"), 1u);

  // The refused purchase returns false and leaves level and coins alone, yet the event goes out
  // again because all three upgrades are still at the top. The count therefore rises from 1 to 2.
  EXPECT_FALSE(BuyesController::buyUpgrade(car, eUpgradeType::Engine)) << "nothing above the top";
  EXPECT_EQ(engineTicket->upgradeLevel(), 3);
  EXPECT_DOUBLE_EQ(s.store().Coins(), 1e6 - 15000);
  EXPECT_EQ(countEvents("BuyAllUpgrade"), 2u) << "it is still reported";
  EXPECT_EQ(events().back(), (std::vector<std::string>{"CarSelection", "BuyAllUpgrade", "MotoDucati900", "MotoDucati900"}));
}

TEST(GaragePurchases, AMotorcycleIsBoughtOnceAndTheEventNamesIt) {
  FrontScene s("SceneStore");
  s.store().setCoins(30000);
  EXPECT_TRUE(BuyesController::buyCar(T::MotoChopper));  // 25,000
  EXPECT_DOUBLE_EQ(s.store().Coins(), 5000);
  // The second press is refused because the motorcycle is already owned, so the 5,000 coins left
  // from 30,000 - 25,000 stay as they are.
  EXPECT_FALSE(BuyesController::buyCar(T::MotoChopper));
  EXPECT_DOUBLE_EQ(s.store().Coins(), 5000);
  EXPECT_FALSE(BuyesController::buyCar(T::MotoHarley)) << "45,000 with 5,000 coins";
  EXPECT_EQ(countEvents("CompraMoto"), 3u) << "sent for every press, bought or not";
  EXPECT_EQ(events()[0], (std::vector<std::string>{"CarSelection", "CompraMoto", "MotoChopper", "MotoChopper"}));
  // The report lists what was really bought. Its "coins" value is the balance after the purchase,
  // 5,000, not the one before it.
  nlohmann::json r = report::build(*s.engine);
  ASSERT_TRUE(r.contains("purchases"));
  EXPECT_EQ(r["purchases"][0]["ticket"], "C2");
  EXPECT_EQ(r["purchases"][0]["price"], 25000);
  EXPECT_EQ(r["purchases"][0]["coins"], 5000);
}

TEST(GaragePurchases, TheGrandCollectorUnlocksWhenAllSevenAreFullyUpgraded) {
  FrontScene s("SceneStore");
  auto* games = device::desktopGamesService();
  const std::string grand = Common::IDAchievementMotoGrandCollector(), enthusiast = Common::IDAchievementMotoEnthusiastCollector();
  // Ownership and levels are written straight to the tickets, without buying, so no coins are
  // spent. Upgrade numbers 0 to 2 cover the three kinds.
  auto finish = [&](T car) {
    s.store().FindCarTicket(int(car))->setQuantity(1);
    for (int u = 0; u < 3; ++u) s.store().FindUpgradeTicket(int(car), u)->setUpgradeLevel(3);
  };
  // Six of seven, the first motorcycle (number 0) among them: no grand collector yet.
  for (T car : {T::MotoDucati, T::MotoDucati1199, T::MotoChopper, T::MotoBrough, T::MotoDucati900, T::MotoLotus}) finish(car);
  EXPECT_EQ(BuyesController::fullyUpgradedCount(s.store()), 6);
  // The achievements are asked for explicitly after the levels change, and two frames are run
  // before the games service is looked at.
  BuyesController::unlockCollectorAchievements();
  s.frames(2);
  EXPECT_TRUE(games->unlocked(enthusiast)) << "four or more";
  EXPECT_FALSE(games->unlocked(grand));
  // Owned but one level short does not count.
  s.store().FindCarTicket(int(T::MotoHarley))->setQuantity(1);
  s.store().FindUpgradeTicket(int(T::MotoHarley), 0)->setUpgradeLevel(3);
  s.store().FindUpgradeTicket(int(T::MotoHarley), 1)->setUpgradeLevel(3);
  // Number 2 is the brake, the one left at level 2. Harley is owned but does not count until the
  // brake purchase below lifts it to 3 and the total from 6 to 7.
  s.store().FindUpgradeTicket(int(T::MotoHarley), 2)->setUpgradeLevel(2);
  EXPECT_EQ(BuyesController::fullyUpgradedCount(s.store()), 6);
  s.store().setCoins(1e6);
  BuyesController::buyUpgrade(T::MotoHarley, eUpgradeType::Brake);
  EXPECT_EQ(BuyesController::fullyUpgradedCount(s.store()), 7);
  BuyesController::unlockCollectorAchievements();
  s.frames(2);
  EXPECT_TRUE(games->unlocked(grand));
}

}  // namespace
}  // namespace sk::test
