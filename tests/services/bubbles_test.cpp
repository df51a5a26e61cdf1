// The promotion bubbles' touches and life: a bubble docks, a touch frees it over the dimmed
// background, a second touch bursts it and opens the store page, a drag never bursts, the
// background dismisses the free bubbles or first closes the information panel; and controllers
// belong to their screen, so they never pile up across scene loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BubbleKit.h"
#include "services/BackgroundController.h"
#include "platform/render/SpriteRenderer.h"
#include "services/BubbleAnimator.h"

namespace sk::test {
namespace {

// Checks the bubbles by stepping a fixed number of frames and then reading the controllers' state.
// The fixture builds its screen after the base set-up and drops it before the base tear-down,
// because the screen refers to the engine that the base destroys. Its tests start from a docked
// bubble or from one freed by a tap, and the frame counts carry them past the timed steps. The
// empty list and the scene loads use engines of their own, the latter on a content folder made of
// links.
struct Bubbles : ServicesTest {
  std::unique_ptr<BubbleScreen> screen;
  void SetUp() override {
    ServicesTest::SetUp();
    screen = std::make_unique<BubbleScreen>(*engine);
  }
  void TearDown() override {
    screen.reset();
    ServicesTest::TearDown();
  }
  // Placed, and the first bubble glided into its corner.
  CrossPromotionController* docked() {
    CrossPromotionController* c = screen->place();
    // 70 frames are about 1.17 s. A null controller is passed back for the test to assert on,
    // since the fatal gtest assertions work only in functions returning void.
    if (c) screen->frames(70);
    return c;
  }
  // The docked bubble touched and gone free (it leaves its dock 0.3 s after the touch).
  BubbleController* freed(CrossPromotionController* cpc, int settle = 40) {
    // Fetched before the tap, because lastBubble() moves on to the next docked bubble about a
    // second after this one is released. The default wait of 40 frames plus the two of the tap,
    // 0.7 s, ends between those two moments.
    BubbleController* b = cpc->lastBubble();
    screen->tap(screen->screenOf(b));
    screen->frames(settle);
    return b;
  }
};

TEST_F(Bubbles, ABubbleDocksInItsCornerAndATouchFreesItOverTheDimmedScreen) {
  auto* cpc = docked();
  ASSERT_NE(cpc, nullptr);
  BubbleController* b = cpc->lastBubble();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->docked());
  EXPECT_FALSE(cpc->docking());
  Vec3 at = b->transform().position();
  // The resting place is not the dock position itself but lies back from it by 0.35 of the dock
  // offset.
  Vec3 want = cpc->GetDockPosition() - cpc->GetDockOffset() * 0.35f;
  EXPECT_NEAR(at.x, want.x, 1e-3f);
  EXPECT_NEAR(at.y, want.y, 1e-3f);
  EXPECT_GT(at.x, 5.f) << "top right";
  EXPECT_GT(at.y, 3.f);
  EXPECT_EQ(b->url(), "market://details?id=com.vandrel.motosprint2");
  EXPECT_EQ(b->destinationPackage, "com.vandrel.motosprint2");

  screen->tap(screen->screenOf(b));
  EXPECT_EQ(cpc->activeBubbleCount(), 1);
  EXPECT_TRUE(screen->manager->isInBubbleMode);
  // Only the tap's two frames have passed, about 0.03 s of the 0.3 s delay.
  EXPECT_TRUE(b->docked()) << "it leaves its dock a moment later";
  engine->time().timeScale = 0;  // a frozen game: the bubbles go on all the same
  // With scaled time these 30 frames would add nothing and the bubble would stay docked; on
  // unscaled time they add 0.5 s, past the delay.
  screen->frames(30);
  EXPECT_FALSE(b->docked());
  // The animator's state is 1 for a free bubble; the burst test expects 2 after the second touch.
  EXPECT_EQ(b->_animator->GetInteger("state"), 1);
  Vec3 p0 = b->transform().position();
  screen->frames(10);
  EXPECT_GT(distance(p0, b->transform().position()), 0.05f) << "it floats towards the middle";
  // Brings the total to 102 frames, 1.7 s since the touch began: 0.3 s to the release, one more
  // second to the next bubble, and the rest for it to dock.
  screen->frames(60);
  EXPECT_NEAR(cpc->backgroundController()->alpha(), cpc->backgroundAlpha, 1e-3f);
  ASSERT_NE(cpc->lastBubble(), b) << "a new docked bubble a second after the release";
  EXPECT_TRUE(cpc->lastBubble()->docked());
  EXPECT_EQ(cpc->lastBubble()->url(), "market://details?id=com.vandrel.bridgerun2");
}

TEST_F(Bubbles, ASecondTouchBurstsItReportsAndOpensTheStorePage) {
  for (bool is3D : {false, true}) {
    SCOPED_TRACE(is3D ? "3D bubbles" : "2D bubbles");
    CrossPromotionController* cpc = screen->place();
    ASSERT_NE(cpc, nullptr);
    // Set before any frame runs, because the bubble made during those frames takes its kind from
    // this flag.
    cpc->is3D = is3D;
    screen->frames(70);
    BubbleController* b = freed(cpc);
    ASSERT_FALSE(b->docked());
    EXPECT_EQ(b->gameObject().name, is3D ? "Bubble3D" : "Bubble2D");
    // The handle turns false once the bubble is destroyed, while the raw pointer would dangle;
    // after the burst only the handle may be tested.
    Handle<BubbleController> h(b);
    // Compared by difference, because the second round starts with the address opened in the first
    // still on the list.
    size_t opened = device::desktopUrlOpener()->opened().size();
    screen->tap(screen->screenOf(b));
    ASSERT_TRUE(h);
    EXPECT_TRUE(b->popped);
    EXPECT_EQ(b->_animator->GetInteger("state"), 2);
    EXPECT_EQ(cpc->activeBubbleCount(), 0);
    EXPECT_EQ(device::desktopUrlOpener()->opened().size(), opened) << "the burst plays first";
    screen->frames(65);
    EXPECT_FALSE(h) << "gone after the burst";
    ASSERT_EQ(device::desktopUrlOpener()->opened().size(), opened + 1);
    // Each new screen starts the promoted games from the first again.
    EXPECT_EQ(device::desktopUrlOpener()->opened().back(),
              "https://play.google.com/store/apps/details?id=com.vandrel.motosprint2");
    EXPECT_FALSE(screen->manager->isInBubbleMode);
    // The controller must be gone before the next round places its own, since a second controller
    // on the same screen removes itself. The extra frame lets the destruction take effect.
    engine->destroy(&cpc->gameObject());
    screen->frames(1);
  }
}

TEST_F(Bubbles, ADragThatMovesMoreThanTheThresholdNeverBursts) {
  auto* cpc = docked();
  ASSERT_NE(cpc, nullptr);
  BubbleController* b = freed(cpc);
  ASSERT_FALSE(b->docked());
  Vec2 p = screen->screenOf(b);
  screen->touch(TouchPhase::Began, p);
  // Ten steps of (-6, -2) add up to (-60, -20), about 63 pixels of travel.
  for (int i = 0; i < 10; ++i) {
    p = p + Vec2{-6, -2};
    screen->e.input().beginFrame();
    screen->e.input().touchEvent(0, TouchPhase::Moved, p);
    screen->e.frame(1.f / 60.f);
  }
  // The lift is aimed at the bubble's present position, so it is the distance dragged, not a miss,
  // that prevents the burst.
  screen->touch(TouchPhase::Ended, screen->screenOf(b));  // lifted over the bubble all the same
  EXPECT_FALSE(b->popped);
  EXPECT_EQ(cpc->activeBubbleCount(), 1);
}

TEST_F(Bubbles, TheBackgroundFirstClosesTheInformationPanelThenDismissesTheFreeBubbles) {
  auto* cpc = docked();
  ASSERT_NE(cpc, nullptr);
  // 80 frames and the tap's two make about 1.37 s, past the 1.3 s at which the next bubble is due,
  // so there is a docked one to survive the dismissal.
  Handle<BubbleController> free(freed(cpc, 80));
  cpc->InfoPanelActive(true);
  Vec2 empty{200, 150};  // bottom left: the dimmed background only
  screen->tap(empty);
  EXPECT_FALSE(cpc->infoPanelShowing());
  EXPECT_EQ(cpc->activeBubbleCount(), 1) << "only the panel closed";
  screen->tap(empty);
  EXPECT_EQ(cpc->activeBubbleCount(), 0);
  screen->frames(70);
  EXPECT_FALSE(free) << "faded away";
  EXPECT_TRUE(cpc->lastBubble() && cpc->lastBubble()->docked()) << "the docked one stays";
  // With its collider off, the background no longer catches touches once no free bubble is left.
  EXPECT_FALSE(cpc->backgroundController()->colliderEnabled());
  EXPECT_TRUE(device::desktopUrlOpener()->opened().empty());
}

TEST_F(Bubbles, ASecondBubbleUndocksTheFirstAndMode2HasNoRing) {
  device::desktopVdAdsPlugin()->setProperty("cross_promo_mode", 2);
  auto* cpc = docked();
  ASSERT_NE(cpc, nullptr);
  BubbleController* first = cpc->lastBubble();
  EXPECT_FALSE(first->m_outsideBubbleImage->gameObject().activeSelf());
  // No touch is involved: asking for the next ad is enough to push the first bubble off its dock.
  cpc->GetNextAd();
  screen->frames(2);
  EXPECT_FALSE(first->docked());
  EXPECT_NE(cpc->lastBubble(), first);
}

// Uses a plain TEST because the fixture's screen is built with the feed; hence the device services
// are reset by hand at both ends.
TEST(BubblesWithoutFeed, NoBubbleIsEverMadeAndTouchesReachOnlyTheBackground) {
  device::resetServices();
  Engine e(SK_CONTENT_DIR);
  BubbleScreen s(e, false);
  auto* cpc = s.place();
  ASSERT_NE(cpc, nullptr);
  // Two seconds, well over the 70 frames in which a bubble docks when there are ads.
  s.frames(120);
  s.tap({640, 360});
  s.frames(10);
  EXPECT_EQ(cpc->lastBubble(), nullptr);
  EXPECT_EQ(cpc->activeBubbleCount(), 0);
  device::resetServices();
}

// Two menu scenes that both place the bubbles, as the garage and the menus will.
struct SceneLoads : ::testing::Test {
  std::string root = freshDir("content");
  void SetUp() override {
    namespace fs = std::filesystem;
    for (const char* part : {"templates", "textures", "settings", "crosspromotion", "shaders", "physics.json"})
      fs::create_symlink(fs::path(SK_CONTENT_DIR) / part, fs::path(root) / part);
    // A real folder, unlike the linked parts, so the two scene files are written here and not into
    // the game's content.
    fs::create_directories(fs::path(root) / "scenes");
    for (const char* name : {"MenuA", "MenuB"})
      std::ofstream(fs::path(root) / "scenes" / (std::string(name) + ".json"))
          << R"({ "objects": [ { "template": "crosspromotion/CrossPromotion" } ] })";
    device::resetServices();
  }
  void TearDown() override {
    device::resetServices();
    std::error_code ec;
    // Removes the links themselves and does not follow them, so the content they point to stays.
    // The error code keeps a failed clean-up from throwing.
    std::filesystem::remove_all(root, ec);
  }
};

TEST_F(SceneLoads, EachScreenHasOneControllerThatGoesWithIt) {
  Engine e(root);
  BubbleScreen s(e);
  // The screen keeps a raw pointer to this camera, which has to survive the scene loads below.
  e.dontDestroyOnLoad(&s.cam->gameObject());
  auto count = [&] {
    int n = 0;
    e.visit([&](GameObject& o) {
      // Objects already marked for destruction are left out, so a controller on its way out does
      // not count.
      n += o.getComponent<CrossPromotionController>() && !o.destroying() ? 1 : 0;
      return true;
    });
    return n;
  };
  // Empty in the first round, so the check that it is gone means something only from the second
  // scene on.
  Handle<CrossPromotionController> previous;
  for (const char* scene : {"MenuA", "MenuB", "MenuA", "MenuB"}) {
    SCOPED_TRACE(scene);
    e.loadSceneNow(scene);
    s.frames(80);
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(previous) << "the last screen's controller went with it";
    previous = e.findObjectOfType<CrossPromotionController>();
    ASSERT_TRUE(previous);
    EXPECT_TRUE(previous->lastBubble()) << "the new screen's own bubble";
  }
  // A second controller placed on the same screen removes itself.
  log::setQuiet(true);
  // This also points s.cpc at the rejected controller, so it must not be used after the next
  // frame.
  s.place();
  s.frames(1);
  log::setQuiet(false);
  EXPECT_EQ(count(), 1);
}

}  // namespace
}  // namespace sk::test
