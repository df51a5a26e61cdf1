// The promotion screens as a player sees them, drawn offscreen: a bubble in flight over a
// dimmed menu, and the loading splash with the shipped games. The pictures stay next to the
// test program (render_artifacts/) for a person to open.
#include <gtest/gtest.h>

#include "BubbleKit.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "services/AdBubbleEventHandler.h"
#include "core/Common.h"
#include "platform/device/Overlay.h"
#include "services/GUI_SplashCrossPromotion.h"

namespace sk::test {
namespace {

// Builds small scenes, renders them offscreen at 960 by 540 and judges the result by counting
// pixels that fall within loose colour ranges, which tolerates small drawing differences. The
// services are reset and the engine pointed at a fresh folder before the base set-up runs; on the
// way out the folder is deleted last, after the base tear-down and the service reset. Each test
// saves its picture before it checks colours, so a failed count still leaves an image to look at.
struct Pictures : RenderTest {
  std::string dataDir = freshDir("pictures");
  Pictures() : RenderTest(SK_CONTENT_DIR) { width = 960, height = 540; }
  void SetUp() override {
    device::resetServices();
    engine.setDataDir(dataDir);
    RenderTest::SetUp();
  }
  void TearDown() override {
    RenderTest::TearDown();
    device::resetServices();
    // The error_code overload reports a failed delete through `ec` instead of throwing out of the
    // tear-down.
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }
  // A stand-in menu: a bright backdrop with a panel and a title, as the garage will be.
  void menu() {
    GameObject* back = engine.createObject("Menu");
    back->layer = 5;
    auto* s = back->addComponent<SpriteRenderer>();
    s->size = {20, 12};
    // In 8-bit terms this is about 217, 191, 89, which gold() accepts. Changing the colour means
    // checking the thresholds of gold(), dimmedGold() and orange() too.
    s->color = {0.85f, 0.75f, 0.35f, 1};
    GameObject* panel = engine.createObject("Panel");
    panel->layer = 5;
    panel->transform().setPosition({-3, 0, -0.1f});
    auto* p = panel->addComponent<SpriteRenderer>();
    p->size = {7, 5};
    p->color = {0.2f, 0.5f, 0.8f, 1};
    p->sortingOrder = 1;
    GameObject* title = engine.createObject("Title");
    title->layer = 5;
    title->transform().setPosition({-3, 1.5f, -0.2f});
    auto* t = title->addComponent<TextMesh>();
    t->text = "GARAGE";
    t->characterSize = 0.8f;
    t->anchor = "middle_center";
    t->sortingOrder = 2;
  }
};

// The ranges keep the backdrop's two states apart: at full strength, about 217, 191, 89, it counts
// as gold, and at half strength, about 108, 95, 44, as dimmedGold. Its green of 191 is above the
// 170 limit of orange(), so the bare backdrop is not mistaken for a game's picture.
bool gold(Rgb c) { return c.r > 180 && c.g > 150 && c.b < 120; }
bool dimmedGold(Rgb c) { return c.r > 50 && c.r < 130 && c.g > 40 && c.g < 120 && c.b < 70; }
bool orange(Rgb c) { return c.r > 180 && c.g > 60 && c.g < 170 && c.b < 90; }
bool blue(Rgb c) { return c.b > 150 && c.r < 120; }

TEST_F(Pictures, ABubbleInFlightOverTheDimmedMenu) {
  BubbleScreen screen(engine);
  menu();
  Image plain = frames(2);
  // Proves that the bright menu fills over a third of the image, 172800 of 518400 pixels, before
  // any bubble exists; otherwise the low gold count later would prove nothing.
  EXPECT_GT(countPixels(plain, 0, 0, width, height, gold), width * height / 3);
  auto* cpc = screen.place();
  ASSERT_NE(cpc, nullptr);
  frames(70);
  BubbleController* b = cpc->lastBubble();
  ASSERT_NE(b, nullptr);
  // The press is what frees the bubble from its dock; docked() is expected to be false after the
  // flight.
  b->gameObject().getComponent<AdBubbleEventHandler>()->OnPointerDown();
  // With the time scale at 0, the 75 frames that follow move the bubble only if it runs on real
  // time.
  engine.time().timeScale = 0;  // a paused game under the bubbles
  Image img = frames(75);
  ASSERT_TRUE(img.savePng(artifactPath("bubble_in_flight.png")));
  EXPECT_FALSE(b->docked());
  EXPECT_LT(countPixels(img, 0, 0, width, height, gold), width * height / 50) << "the menu is dimmed";
  EXPECT_GT(countPixels(img, 0, 0, width, height, dimmedGold), width * height / 3);
  // The freed bubble, away from its corner, shows its game's orange picture.
  Vec2 at = screen.screenOf(b);
  // screenOf() answers in input screen units, so the position is scaled to the size of the
  // rendered image before pixels are counted around it.
  float sx = width / engine.input().screenWidth(), sy = height / engine.input().screenHeight();
  int x = int(at.x * sx), y = int(at.y * sy);
  EXPECT_LT(x, width * 9 / 10);
  EXPECT_GT(countPixels(img, x - 40, y - 40, x + 40, y + 40, orange), 300);
}

TEST_F(Pictures, TheSplashWithTheShippedGames) {
  // The feed path is set before the ads component and the manager are created, so they find it
  // from their start.
  device::desktopVdAdsPlugin()->settings().crossPromotionFeed = "crosspromotion/feed.txt";
  engine.createObject("VdAds")->addComponent<VdAds>();
  engine.createObject("CrossPromotionManager")->addComponent<CrossPromotionManager>();
  makeGuiCamera(engine);
  GameObject* o = engine.instantiate(TemplateRef("crosspromotion/SplashCrossPromotion"));
  ASSERT_NE(o, nullptr);
  o->getComponent<GUI_SplashCrossPromotion>()->Initialize([] {});
  Image img = frames(90);
  ASSERT_TRUE(img.savePng(artifactPath("splash_crosspromotion.png")));
  EXPECT_EQ(o->getComponent<GUI_SplashCrossPromotion>()->shownIds(), (std::vector<std::string>{"MS2", "BR2"}));
  // The image is split at half its width, and the top quarter is left out of both counts. Orange
  // on the left and blue on the right thus confirm the order that shownIds() gives.
  EXPECT_GT(countPixels(img, 0, height / 4, width / 2, height, orange), 2000) << "the first game on the left";
  EXPECT_GT(countPixels(img, width / 2, height / 4, width, height, blue), 2000) << "the second on the right";
}

TEST_F(Pictures, TheLocalGamesServiceShowsItsAchievementsOverTheGame) {
  auto games = std::make_shared<device::DesktopGamesService>();
  games->loadSettings(std::string(SK_CONTENT_DIR) + "/settings/games_service.json");
  device::setGamesService(games);
  games->reportProgress(GPGSIds::achievement_check_1(), 100, {});
  // 12 of the 50 steps leave this one locked, so the list holds an unlocked and a partly done
  // achievement together.
  games->incrementAchievement(GPGSIds::achievement_crash_dummy(), 12, {});
  menu();
  makeGuiCamera(engine);
  engine.createObject("VdAds")->addComponent<VdAds>()->GPShowAchievements();
  Image img = frames(4);
  ASSERT_TRUE(img.savePng(artifactPath("achievements_view.png")));
  ASSERT_NE(device::OverlayScreens::instance().findKind("achievements"), nullptr);
  EXPECT_LT(countPixels(img, 0, 0, width, height, gold), width * height / 50) << "the view covers the game";
  auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  // Counts bright text pixels between rows 108 and 432, away from the top and bottom edges.
  EXPECT_GT(countPixels(img, 0, height / 5, width, height * 4 / 5, white), 1500) << "its list of achievements";
}

}  // namespace
}  // namespace sk::test
