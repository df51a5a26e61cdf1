// The motorcycle and rider selection screens on their shipped scenes: the browsing orders, the
// paint that stops at both ends, what shows for an owned and an unowned motorcycle, buying
// through the confirmation (once per confirmation), play loading the next scene once, the
// drag that turns the model, and stored indexes that are out of range.
#include <gtest/gtest.h>

#include "FrontScene.h"
#include "core/Common.h"
#include "frontend/GarageRules.h"
#include "frontend/GuiCarSelection.h"
#include "frontend/GuiConductorSelection.h"
#include "motorcycle/CarController.h"
#include "platform/device/DesktopPurchaseFramework.h"
#include "platform/device/Overlay.h"
#include "platform/device/UrlOpener.h"

namespace sk::test {
namespace {

using garage::kCarOrder;

// The returned function keeps its three values by copy, so it can run after this call has ended.
// Indexes go into the preferences unchecked, which lets a test store one that no list has, such as
// -3 or 77.
std::function<void(Engine&)> setUp(int carIndex, double coins, int riderIndex = 0) {
  return [=](Engine& e) {
    e.prefs().setInt(Configuration::kIndexCarSelection, carIndex);
    e.prefs().setInt(Configuration::kIndexConductorSelection, riderIndex);
    FrontScene::store().setCoins(coins);
  };
}

// Inverse of kCarOrder: gives the place to store so that a screen opens on this motorcycle. A type
// missing from the order gives -1, which checkedIndex turns into place 0, so the test would run on
// the Harley instead.
int orderOf(ePlayerCarType t) {
  for (int i = 0; i < garage::kCarCount; ++i)
    if (kCarOrder[size_t(i)] == t) return i;
  return -1;
}

struct CarScreen : FrontScene {
  explicit CarScreen(int carIndex = 0, double coins = 0) : FrontScene("SceneCarSelection", setUp(carIndex, coins)) {}
  GuiCarSelection& gui() { return *screen<GuiCarSelection>(); }
  // Asked from the screen at each call, because browsing changes which motorcycle is shown. A
  // controller kept from before a tap could belong to the previous one.
  CarController* bike() { return gui().shownController(); }
};

// ---- the rules ----

TEST(SelectionRules, TheOrdersGoRoundAndStoredIndexesAreChecked) {
  EXPECT_EQ(kCarOrder[0], ePlayerCarType::MotoHarley);
  EXPECT_EQ(kCarOrder[6], ePlayerCarType::MotoLotus);
  EXPECT_EQ(garage::wrapIndex(6, +1, 7), 0);
  // In C++ -1 % 7 is -1, so stepping back from 0 needs more than a plain remainder to land on 6.
  EXPECT_EQ(garage::wrapIndex(0, -1, 7), 6);
  std::vector<ePlayerConductorType> seen;
  // The place is pushed before the step, so seven rounds over six places visit 0 to 5 and then 0
  // again. The last entry shows the wrap.
  for (int i = 0, k = 0; k < 7; ++k, i = garage::wrapIndex(i, +1, 6)) seen.push_back(garage::kRiderOrder[size_t(i)]);
  using R = ePlayerConductorType;
  EXPECT_EQ(seen, (std::vector<R>{R::BikerMale, R::SexyGirl, R::Grimbald, R::BikerMale, R::BikerMale, R::BikerMale,
                                  R::BikerMale}));
  struct Case {
    int stored, size, used;
  } cases[] = {{0, 7, 0}, {6, 7, 6}, {7, 7, 0}, {-1, 7, 0}, {1 << 30, 6, 0}, {5, 6, 5}};
  // Valid indexes run from 0 to size - 1. Anything else becomes 0 and is not clamped to the nearer
  // end: 7 of 7 gives 0, not 6.
  for (const Case& c : cases) EXPECT_EQ(garage::checkedIndex(c.stored, c.size, "test"), c.used) << c.stored;
  // Paint: the garage goes round, the selection screen stops at the ends.
  EXPECT_EQ(garage::nextPaintWrapped(4, 5), 0);
  EXPECT_EQ(garage::nextPaintWrapped(1, 5), 2);
  EXPECT_EQ(garage::nextPaintWrapped(9, 5), 0) << "a stored paint past the end starts again";
  // An empty result means there is no paint that way. It can't be an index, since 0 is itself a
  // valid paint.
  EXPECT_EQ(garage::paintStep(0, -1, 5), std::nullopt);
  EXPECT_EQ(garage::paintStep(4, +1, 5), std::nullopt);
  EXPECT_EQ(garage::paintStep(2, +1, 5), 3);
}

// ---- the motorcycle screen ----

TEST(CarSelection, BrowsingGoesRoundTheSevenFromTheStoredIndex) {
  CarScreen s(0);
  EXPECT_EQ(s.gui()._selectedCarType, ePlayerCarType::MotoHarley);
  ASSERT_NE(s.bike(), nullptr);
  EXPECT_EQ(s.bike()->getCarType(), ePlayerCarType::MotoHarley);
  s.tap("btn_left");
  EXPECT_EQ(s.gui()._selectedCarType, ePlayerCarType::MotoLotus) << "previous from the first is the last";
  s.tap("btn_right");
  EXPECT_EQ(s.gui()._selectedCarType, ePlayerCarType::MotoHarley) << "next from the last is the first";
  s.tap("btn_right");
  EXPECT_EQ(s.gui()._selectedCarType, ePlayerCarType::MotoDucati);
  EXPECT_EQ(s.bike()->getCarType(), ePlayerCarType::MotoDucati);
  EXPECT_EQ(s.text("LabelCarName"), "Ducati");
}

TEST(CarSelection, StoredIndexesOutOfRangeAreNotUsed) {
  FrontScene s("SceneCarSelection", [](Engine& e) {
    e.prefs().setInt(Configuration::kIndexCarSelection, 42);
    // The key is the prefix followed by the type's number, so each motorcycle has its own stored
    // paint.
    e.prefs().setInt(Configuration::kPlayerCarColor + std::to_string(int(ePlayerCarType::MotoHarley)), -7);
  });
  auto& gui = *s.screen<GuiCarSelection>();
  EXPECT_EQ(gui.Index, 0);
  EXPECT_EQ(gui._selectedCarType, ePlayerCarType::MotoHarley);
  s.tap("btn_colorright");  // from a paint that does not exist: the first one counts
  // The stored -7 counts as 0 and one step right gives 1. Stepping from the raw value would have
  // stored -6.
  EXPECT_EQ(Configuration::Instance().getPlayerCarColor(ePlayerCarType::MotoHarley), 1);
}

TEST(CarSelection, PaintStopsAtBothEndsAndIsStoredAtOnce) {
  CarScreen s(orderOf(ePlayerCarType::MotoDucati900));
  ePlayerCarType t = ePlayerCarType::MotoDucati900;
  Configuration& cfg = Configuration::Instance();
  // The counts below start from paint 0, so the test stops here if another one is stored.
  ASSERT_EQ(cfg.getPlayerCarColor(t), 0);
  s.tap("btn_colorleft");
  EXPECT_EQ(cfg.getPlayerCarColor(t), 0) << "no paint before the first";
  int last = s.bike()->PinturasLenght() - 1;
  // The first taps, as many as last, reach the final paint, and the three more must change
  // nothing. With five paints that is seven taps, the last three at paint 4.
  for (int i = 0; i < last + 3; ++i) s.tap("btn_colorright");
  EXPECT_EQ(cfg.getPlayerCarColor(t), last) << "no paint after the last";
  s.tap("btn_colorleft");
  EXPECT_EQ(cfg.getPlayerCarColor(t), last - 1);
}

TEST(CarSelection, AnUnownedMotorcycleShowsItsPriceAndIsBoughtWhenTheCoinsCoverIt) {
  // One coin short and the exact price, the two sides of the limit: a check with > instead of >=
  // would hide the buy button at 45,000.
  for (double coins : {44999.0, 45000.0}) {  // the Harley costs 45,000
    SCOPED_TRACE(coins);
    CarScreen s(orderOf(ePlayerCarType::MotoHarley), coins);
    EXPECT_TRUE(s.shown("Ob_buy"));
    EXPECT_EQ(s.text("LabelCarPrice"), "45,000");
    EXPECT_FALSE(s.shown("btn_play"));
    EXPECT_FALSE(s.shown("btn_buyupgradeEngine"));
    EXPECT_EQ(s.shown("btn_buy"), coins >= 45000);
    // With 44,999 coins there is no buy button to tap, so the purchase below runs only in the
    // second round, where 45,000 - 45,000 leaves 0.
    if (coins < 45000) continue;
    s.tap("btn_buy");
    ASSERT_TRUE(s.shown("btn_confirm_yes"));
    s.tap("btn_confirm_yes");
    EXPECT_FALSE(s.shown("btn_confirm_yes"));
    EXPECT_GT(s.store().FindCarTicket(int(ePlayerCarType::MotoHarley))->Quantity(), 0);
    EXPECT_DOUBLE_EQ(s.savedCoins(), 0);
    EXPECT_TRUE(s.shown("btn_play"));
    EXPECT_FALSE(s.shown("Ob_buy"));
    EXPECT_EQ(s.text("LabelMoney"), "0");
  }
}

TEST(CarSelection, UpgradesShowTheirPriceUntilTheTopAndTheirButtonWhileAffordable) {
  ePlayerCarType t = ePlayerCarType::MotoDucati900;  // owned from the start; engine [4000, 8000, 15000]
  CarScreen s(orderOf(t), 5000);
  auto engine = s.store().FindUpgradeTicket(int(t), int(eUpgradeType::Engine));
  EXPECT_EQ(s.text("LabelEnginePrice"), "4,000");
  EXPECT_TRUE(s.shown("btn_buyupgradeEngine"));
  s.tap("btn_buyupgradeEngine");
  s.tap("btn_confirm_yes");
  EXPECT_EQ(engine->upgradeLevel(), 1);
  EXPECT_EQ(s.savedLevel(engine->Id()), 1);
  EXPECT_EQ(s.text("LabelEnginePrice"), "8,000") << "the price stays in view";
  EXPECT_FALSE(s.shown("btn_buyupgradeEngine")) << "1,000 coins do not pay 8,000";

  // Level 3 is the top, as the engine has three prices. It is set on the ticket directly, behind
  // the screen's back, so showCarInfo has to be called to refresh the labels and buttons. With a
  // million coins, a hidden engine button can't be due to lack of money, and the brake button
  // still showing confirms it.
  engine->setUpgradeLevel(3);
  s.store().setCoins(1e6);
  s.gui().showCarInfo();
  EXPECT_EQ(s.text("LabelEnginePrice"), "");
  EXPECT_FALSE(s.shown("btn_buyupgradeEngine"));
  EXPECT_TRUE(s.shown("btn_buyupgradeBrake"));
}

TEST(CarSelection, ADoubleTapOnYesBuysOneLevel) {
  ePlayerCarType t = ePlayerCarType::MotoDucati900;
  CarScreen s(orderOf(t), 100000);
  auto brake = s.store().FindUpgradeTicket(int(t), int(eUpgradeType::Brake));
  s.tap("btn_buyupgradeBrake");
  // The point is taken once, while the confirmation is open, so that both taps land on the same
  // spot whatever the first one does to the button.
  std::optional<Vec2> yes = screenPointOf(*s.engine, "btn_confirm_yes");
  ASSERT_TRUE(yes);
  // Two taps before the first one's release animation has run its action.
  for (int i = 0; i < 2; ++i) {
    // Raw touch frames replace s.tap here. Other tests check a tap's effect right after it, so
    // s.tap leaves time for the action to run, and the second tap would then come too late to
    // overlap the first.
    touchFrame(*s.engine, {{1, TouchPhase::Began, *yes}}, kFrontFrame);
    touchFrame(*s.engine, {{1, TouchPhase::Ended, *yes}}, kFrontFrame);
  }
  s.seconds(0.5f);
  EXPECT_EQ(brake->upgradeLevel(), 1);
  // The first brake level costs 3,000, so exactly 97,000 must remain. A second purchase would show
  // here as well as in the level.
  EXPECT_DOUBLE_EQ(s.store().Coins(), 100000 - 3000);
  // A yes with no confirmation open buys nothing.
  s.gui().goYes();
  EXPECT_EQ(brake->upgradeLevel(), 1);
}

TEST(CarSelection, PlayTwiceLoadsTheRiderSceneOnceAndStoresTheChoice) {
  CarScreen s(orderOf(ePlayerCarType::MotoDucati900));
  // The handler is called directly, with no frame run after it, so the scene request is still
  // pending and can be read.
  s.gui().goPlay();
  EXPECT_EQ(s.engine->pendingScene(), "SceneConductorSelection");
  // This replaces the pending request. If the second goPlay asked again, SceneConductorSelection
  // would be back in its place.
  s.engine->loadScene("SceneStore");  // stands in for anything asked for in between
  s.gui().goPlay();
  EXPECT_EQ(s.engine->pendingScene(), "SceneStore") << "the second press asks for nothing";
  EXPECT_EQ(Configuration::Instance().getPlayerCarType(), ePlayerCarType::MotoDucati900);
  EXPECT_EQ(s.engine->prefs().getInt(Configuration::kIndexCarSelection), orderOf(ePlayerCarType::MotoDucati900));

  CarScreen unowned(orderOf(ePlayerCarType::MotoLotus));
  unowned.gui().goPlay();
  EXPECT_EQ(unowned.engine->pendingScene(), "") << "an unowned motorcycle is not ridden";
}

TEST(CarSelection, ADragOverTheModelTurnsItAndOtherwiseItTurnsByItself) {
  CarScreen s(0);
  GameObject* base = s.engine->find("Base");
  ASSERT_NE(base, nullptr);
  float before = base->transform().eulerAngles().y;
  s.frames(60);
  // A plain difference of angles holds only while the heading does not pass 360 between the two
  // readings.
  float turned = base->transform().eulerAngles().y - before;
  EXPECT_NEAR(turned, 20, 1) << "20 degrees a second by itself";

  std::optional<Vec2> area = screenPointOf(*s.engine, "area_rotation");
  ASSERT_TRUE(area);
  Vec2 p = *area;
  touchFrame(*s.engine, {{2, TouchPhase::Began, p}}, kFrontFrame);
  // Read after the touch has begun, so any turning up to that frame stays out of the measured
  // drag.
  float start = base->transform().eulerAngles().y;
  // Each position is counted from the starting point, 4 pixels further left per frame and 40 in
  // the end, which gives 20 degrees. Ten frames of turning by itself would add about 3.3 degrees
  // at sixty frames a second, well outside the tolerance of 0.5.
  for (int i = 1; i <= 10; ++i) touchFrame(*s.engine, {{2, TouchPhase::Moved, {p.x - 4.f * float(i), p.y}}}, kFrontFrame);
  float dragged = base->transform().eulerAngles().y - start;
  EXPECT_NEAR(dragged, 40 * 0.5f, 0.5f) << "half a degree per pixel, no turning by itself meanwhile";
  EXPECT_NEAR(s.gui()._selectedCar->transform().eulerAngles().y, base->transform().eulerAngles().y, 0.01f);
}

// ---- the rider screen ----

TEST(ConductorSelection, RidersRunThroughSixPlacesSeatedOnTheChosenMotorcycle) {
  FrontScene s("SceneConductorSelection", setUp(orderOf(ePlayerCarType::MotoLotus), 0));
  auto& gui = *s.screen<GuiConductorSelection>();
  EXPECT_EQ(gui._selectedCarType, ePlayerCarType::MotoLotus);
  ASSERT_TRUE(gui._selectedConductor);
  // The rider is a child of the motorcycle's transform, so it moves and turns with it.
  EXPECT_EQ(gui._selectedConductor->transform().parent(), &gui._selectedCar->transform());
  using R = ePlayerConductorType;
  std::vector<R> seen{gui._selectedConductorType};
  for (int i = 0; i < 6; ++i) {
    s.tap("btn_right");
    seen.push_back(gui._selectedConductorType);
  }
  EXPECT_EQ(seen, (std::vector<R>{R::BikerMale, R::SexyGirl, R::Grimbald, R::BikerMale, R::BikerMale, R::BikerMale,
                                  R::BikerMale}));
  s.tap("btn_left");
  // The place is checked rather than the type, because BikerMale stands at places 0, 3, 4 and 5
  // and the type alone would not show the wrap from 0 to 5.
  EXPECT_EQ(gui.IndexCond, 5);
  // Four steps back from place 5 reach place 1, the index expected in the preferences after play.
  for (int i = 0; i < 4; ++i) s.tap("btn_left");
  EXPECT_EQ(gui._selectedConductorType, R::SexyGirl);
  s.tap("btn_play");
  EXPECT_EQ(Configuration::Instance().getPlayerConductorType(), R::SexyGirl);
  EXPECT_EQ(s.engine->prefs().getInt(Configuration::kIndexConductorSelection), 1);
  EXPECT_EQ(s.engine->sceneName(), "SceneModeSelection");
}

TEST(ConductorSelection, AStoredRiderIndexOutOfRangeAndTheBackKey) {
  FrontScene s("SceneConductorSelection", setUp(-3, 0, 77));
  auto& gui = *s.screen<GuiConductorSelection>();
  EXPECT_EQ(gui.IndexCar, 0);
  EXPECT_EQ(gui.IndexCond, 0);
  backFrame(*s.engine, kFrontFrame);
  // The back key's frame only has to ask for the scene. One more frame lets the engine change to
  // it before the name is read.
  s.frames(1);
  EXPECT_EQ(s.engine->sceneName(), "SceneCarSelection");
}


// ---- the unlock-all offer ----

TEST(UnlockAllOffer, AskedWhenDueAndAYesUnlocksEveryMotorcycle) {
  FrontScene s("SceneCarSelection", [](Engine& e) {
    e.prefs().setInt(Configuration::kRemoveAds, 1);  // offers go to players who removed ads
    e.prefs().setInt(Configuration::kUnlockGuiCount, 2);  // the second visit
    // The answer is queued during setup because the prompt is already open once the scene is up.
    device::desktopPurchaseFramework()->scriptAnswers({device::DesktopPurchaseFramework::Answer::Accept});
  });
  const device::Overlay* prompt = device::OverlayScreens::instance().findKind("prompt");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->title, "Unlock All");
  EXPECT_EQ(prompt->text, "Would you like to unlock all items?");
  // Showing the prompt grants nothing. Ownership must come from the answer and the purchase that
  // follow.
  EXPECT_FALSE(s.store().ownsUnlockAll());
  s.seconds(5);  // the desktop peer says yes, then the purchase goes through
  EXPECT_TRUE(s.store().ownsUnlockAll());
  EXPECT_EQ(s.engine->find("GuiUnlockAll"), nullptr) << "the offer goes once taken";
  EXPECT_EQ(s.inventory()["Tickets"]["unlockall"]["Quantity"], "1") << "saved";
}

TEST(UnlockAllOffer, NotAskedBeforeItIsDue) {
  FrontScene s("SceneCarSelection", [](Engine& e) { e.prefs().setInt(Configuration::kRemoveAds, 1); });
  EXPECT_EQ(device::OverlayScreens::instance().findKind("prompt"), nullptr);
  // The offer's object is in the scene, so the missing prompt comes from the visit count and not
  // from an absent offer.
  EXPECT_NE(s.engine->find("GuiUnlockAll"), nullptr);
}


TEST(FullVersionOffer, AYesOpensTheGamesStorePage) {
  FrontScene s("SceneConductorSelection", [](Engine& e) { e.prefs().setInt(Configuration::kRemoveAds, 1); });
  const device::Overlay* prompt = device::OverlayScreens::instance().findKind("prompt");
  ASSERT_NE(prompt, nullptr) << "due on the first visit";
  EXPECT_EQ(prompt->title, "Tolvarine FULL");
  EXPECT_EQ(prompt->text, "Would you like to buy Tolvarine FULL + AD-FREE?");
  s.seconds(2);  // the desktop peer says yes
  // An assertion that stops the test, since back() on an empty list is undefined.
  ASSERT_FALSE(device::desktopUrlOpener()->opened().empty());
  EXPECT_EQ(device::desktopUrlOpener()->opened().back(), "https://play.google.com/store/apps/details?id=com.korvenix.skarnorid");
}

}  // namespace
}  // namespace sk::test
