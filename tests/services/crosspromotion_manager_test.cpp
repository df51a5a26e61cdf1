// The cross-promotion list without a network (pictures of the content folder): the hand-out
// order when a picture fails, a request made before any picture is ready, the splash modes,
// the splash's ad orders, and the shipped feed reaching the manager through the plugin.
#include <gtest/gtest.h>

#include "ServicesKit.h"
#include "services/CrossPromotionManager.h"
#include "services/GUI_SplashCrossPromotion.h"
#include "services/VdAds.h"

namespace sk::test {
namespace {

// Checks which ads the manager hands out and when, and how plugin properties steer the splash. The
// fixture resets the device services first, then takes the plugin, changes its feed setting and
// creates the bridge and the manager. Tests either give SetAds a list directly or set properties
// on the plugin; the last one sets a feed file and lets it travel through the bridge. GetNextAd
// may answer its callback frames later, so tests collect the answers and step the engine before
// comparing.
struct Promotion : ServicesTest {
  CrossPromotionManager* manager = nullptr;
  device::DesktopVdAdsPlugin* plugin = nullptr;
  void SetUp() override {
    ServicesTest::SetUp();
    plugin = device::desktopVdAdsPlugin();
    plugin->settings().crossPromotionFeed = "";
    engine->createObject("VdAds")->addComponent<VdAds>();
    manager = engine->createObject("CrossPromotionManager")->addComponent<CrossPromotionManager>();
  }
};

TEST_F(Promotion, AFailedPictureDropsItsGameAndTheOthersComeInOrder) {
  log::setQuiet(true);
  // The middle game's picture does not exist: three entries go in, and a and c remain.
  manager->SetAds("3#a#textures/crosspromotion/ms2.png#b#textures/crosspromotion/none.png#c#textures/crosspromotion/kr3.png");
  std::vector<std::string> got;
  manager->GetNextAd([&](std::shared_ptr<CrossPromotionAd> ad) { got.push_back(ad->url()); });
  EXPECT_TRUE(got.empty()) << "asked before any picture is ready: answered later";
  frames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"a"})) << "answered as soon as the first picture is in";
  manager->GetNextAd([&](std::shared_ptr<CrossPromotionAd> ad) { got.push_back(ad->url()); });
  frames(5);
  log::setQuiet(false);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "c"}));
  ASSERT_EQ(manager->ads().size(), 2u);
  // Each handed out once until the sequence restarts.
  manager->GetNextAd([&](std::shared_ptr<CrossPromotionAd> ad) { got.push_back(ad->url()); });
  // Both remaining games have been handed out, so the third request stays unanswered and the count
  // stays at two.
  frames(2);
  EXPECT_EQ(got.size(), 2u);
  manager->RestartAdSequence();
  // No callback is passed here, so the "a" that arrives in got comes through one handed over
  // earlier.
  manager->GetNextAd();
  EXPECT_EQ(got.back(), "a");
}

TEST_F(Promotion, PicturesOutsideTheContentFolderOrOfOtherSchemesAreNeverRead) {
  log::setQuiet(true);
  // Four forms are refused: a path climbing out with "..", an absolute path, a file address and a
  // script address. Only e, a relative path inside the content folder, is left.
  manager->SetAds("5#a#../content/textures/crosspromotion/ms2.png#b#/etc/passwd#c#file:///etc/passwd#d#"
                  "javascript:x#e#textures/crosspromotion/br2.png");
  manager->GetNextAd([](std::shared_ptr<CrossPromotionAd>) {});
  frames(8);
  log::setQuiet(false);
  ASSERT_EQ(manager->ads().size(), 1u);
  EXPECT_EQ(manager->ads()[0]->url(), "e");
}

TEST_F(Promotion, SplashModeFollowsTheRemoteConfiguration) {
  struct Row {
    bool adsRemoved;
    int s, e, i;
    CrossPromotionManager::Modes mode;
    bool bubblesOff;  // deactivateBubbleCP afterwards, starting from true
  };
  using M = CrossPromotionManager::Modes;
  // With ads not removed, e and i alone choose the mode and the flag keeps its value. With ads
  // removed, i is ignored: cross-promotion needs both s and e, and s at 1 clears the flag even
  // when e is 0 and the mode is None.
  const Row rows[] = {
      {false, 0, 1, 1, M::BothAds, true},        {false, 1, 1, 0, M::CrossPromotion, true},
      {false, 0, 0, 1, M::Interstitial, true},   {false, 0, 0, 0, M::None, true},
      {true, 1, 1, 1, M::CrossPromotion, false}, {true, 1, 0, 1, M::None, false},
      {true, 0, 1, 1, M::None, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.adsRemoved << r.s << r.e << r.i);
    plugin->setProperty("crosspromotion_spenders", r.s);
    plugin->setProperty("splash_crosspromotion_enabled", r.e);
    plugin->setProperty("splash_enable_interstitial", r.i);
    // Set again for each row, because an earlier row may have cleared it.
    manager->deactivateBubbleCP = true;
    EXPECT_EQ(manager->CrossPromotionSplashMode(r.adsRemoved), r.mode);
    EXPECT_EQ(manager->deactivateBubbleCP, r.bubblesOff);
  }
  plugin->setProperty("crosspromotion_spenders", 0);
  // The answer is the reverse of the spenders property: true at 0, false at 1.
  EXPECT_TRUE(manager->OnAdsRemoved());
  plugin->setProperty("crosspromotion_spenders", 1);
  EXPECT_FALSE(manager->OnAdsRemoved());
}

TEST_F(Promotion, TheSplashFillsTwoSlotsInTheOrderGivenOrHidesForASingleId) {
  struct Row {
    const char* order;
    std::vector<std::string> shown;
    bool panel;
  };
  const Row rows[] = {{"MS2;BR2", {"MS2", "BR2"}, true},
                      {"KR3;XX9;MS2;BR2", {"KR3", "MS2"}, true},  // unknown ids skipped, two slots
                      {"BR2", {}, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.order);
    plugin->setProperty("splash_crosspromotion_ad_order", std::string(r.order));
    GameObject* o = engine->instantiate(TemplateRef("crosspromotion/SplashCrossPromotion"));
    ASSERT_NE(o, nullptr);
    auto* splash = o->getComponent<GUI_SplashCrossPromotion>();
    int opened = 0;
    // The callback refers to a local of this loop round, so the splash has to be destroyed before
    // the round ends.
    splash->Initialize([&] { ++opened; });
    frames(1);
    EXPECT_EQ(splash->shownIds(), r.shown);
    EXPECT_EQ(splash->_panelCrossPromotion->activeSelf(), r.panel);
    EXPECT_TRUE(splash->Initialized());
    // One frame after the destroy call, so the next row does not start beside the old splash.
    engine->destroy(o);
    frames(1);
  }
}

TEST_F(Promotion, TheShippedFeedReachesTheManagerWithItsPicturesAndNoNetwork) {
  plugin->settings().crossPromotionFeed = "crosspromotion/feed.txt";
  plugin->settings().serverRequestSeconds = 0;
  // Twenty frames are the limit here, as the feed is a content file and waits for no socket.
  ASSERT_TRUE(pumpUntil([&] { return manager->IsInitialized(); }, 20));
  ASSERT_EQ(manager->ads().size(), 3u);
  int n = 0;
  manager->GetNextAd([&](std::shared_ptr<CrossPromotionAd>) { ++n; });
  frames(4);
  // All three pictures get loaded although only one ad was asked for, and the single request is
  // answered exactly once.
  EXPECT_EQ(manager->adsReady(), 3);
  EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace sk::test
