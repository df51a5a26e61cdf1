// The shipped coin shop scene "SceneStore" with the game's service objects: every offer on it is
// a button that reaches its purchase, through the desktop purchase framework, and what it
// grants is in the inventory file at once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "MarketKit.h"
#include "market/GuiStore.h"
#include "market/ServiceObjects.h"
#include "platform/render/TextMesh.h"
#include "ui/ScreenTouch.h"

namespace sk::test {
namespace {

using Answer = device::DesktopPurchaseFramework::Answer;
constexpr float kFrame = 1.f / 60.f;

// Runs the real scene on an engine with a fresh data directory, and offers look-ups by object name
// plus readers for the inventory file on disk.
struct ShopScene {
  ShopScene() : dir(freshDir("shop_scene")) {
    // Services, purchase listener and configuration outlive an engine, so they are reset before
    // the new one is made.
    device::resetServices();
    Market::IAPListener::Instance().reset();
    Configuration::Reset();
    engine = std::make_unique<Engine>();
    engine->setDataDir(dir);
    engine->input().setScreenSize(1280, 720);
    // The service objects come before the scene, so they are already there when the scene's own
    // components start.
    Market::createServiceObjects(*engine);
    engine->loadSceneNow("SceneStore");
    frames(6);  // the purchase framework answers its initialisation
  }
  ~ShopScene() {
    // The engine goes first, so its objects are torn down while the configuration and the services
    // they used are still in place.
    engine.reset();
    Configuration::Reset();
    device::resetServices();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) touchFrame(*engine, {}, kFrame);
  }
  // Cuts off to whole frames: 0.2 seconds comes to about 12.
  void seconds(float s) { frames(int(s / kFrame)); }
  Market::Store& store() { return *Market::Store::Instance(); }
  std::string text(const std::string& name) {
    GameObject* o = findNamed(*engine, name);
    return o && o->getComponent<TextMesh>() ? o->getComponent<TextMesh>()->text : "<none>";
  }
  // Asks for the whole hierarchy, so an object inside a hidden panel counts as not shown.
  bool shown(const std::string& name) {
    GameObject* o = findNamed(*engine, name);
    return o && o->activeInHierarchy();
  }
  // Reads the file itself, not the store in memory. Numbers are stored as strings, hence the
  // conversion; with no file or no coin record the get throws and the test fails.
  double savedCoins() {
    auto j = nlohmann::json::parse(files::read(files::join(dir, "inventory.json")).value_or("{}"));
    return std::stod(j["Currencies"]["coin"]["Stock"].get<std::string>());
  }
  float savedQuantity(const std::string& id) {
    auto j = nlohmann::json::parse(files::read(files::join(dir, "inventory.json")).value_or("{}"));
    return std::stof(j["Tickets"][id]["Quantity"].get<std::string>());
  }
  std::string dir;
  std::unique_ptr<Engine> engine;
};

TEST(ShopScene, EveryOfferOnTheScreenSellsWhatItSays) {
  ShopScene s;
  auto& framework = *device::desktopPurchaseFramework();
  EXPECT_EQ(s.text("Coins"), "2,500");  // a fresh install's coins
  GameObject* pack = findNamed(*s.engine, "BuyPack2");
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->transform().find("Price")->gameObject().getComponent<TextMesh>()->text, "$2.99");
  EXPECT_TRUE(s.shown("Rewarded"));
  EXPECT_TRUE(s.shown("RemoveAds"));
  EXPECT_TRUE(s.shown("UnlockAll"));

  // One answer for each purchase with money, in order: the pack, the ad removal and the unlock.
  // The video needs none.
  framework.scriptAnswers({Answer::Accept, Answer::Accept, Answer::Accept});
  ASSERT_TRUE(tapNamed(*s.engine, "BuyPack2", kFrame));
  s.seconds(0.2f);
  EXPECT_TRUE(s.shown("PurchaseOk"));
  EXPECT_EQ(s.text("Monto"), "90,000");
  EXPECT_EQ(s.text("Coins"), "92,500");
  // 2,500 + 90,000, found on disk while the game is still running: the purchase wrote it, not a
  // closing save.
  EXPECT_DOUBLE_EQ(s.savedCoins(), 92500);
  ASSERT_TRUE(tapNamed(*s.engine, "bt-cierre", kFrame));
  EXPECT_FALSE(s.shown("PurchaseOk"));

  ASSERT_TRUE(tapNamed(*s.engine, "RemoveAds", kFrame));
  s.seconds(0.2f);
  EXPECT_FLOAT_EQ(s.store().FindTicket("removeads")->Quantity(), 1);
  EXPECT_FLOAT_EQ(s.savedQuantity("removeads"), 1);
  EXPECT_FALSE(s.shown("RemoveAds")) << "bought: no longer offered";

  ASSERT_TRUE(tapNamed(*s.engine, "UnlockAll", kFrame));
  s.seconds(0.2f);
  EXPECT_FLOAT_EQ(s.savedQuantity("unlockall"), 1);
  for (auto& car : s.store().cars()) EXPECT_GT(car->Quantity(), 0) << car->Id();
  EXPECT_FALSE(s.shown("UnlockAll"));

  // A video watched to the end pays 500.
  ASSERT_TRUE(tapNamed(*s.engine, "Rewarded", kFrame));
  for (int i = 0; i < 60 * 7 && !s.shown("VideoOk"); ++i) s.frames(1);
  EXPECT_TRUE(s.shown("VideoOk"));
  // 92,500 + 500: neither the ad removal nor the unlock touched the coins.
  EXPECT_DOUBLE_EQ(s.savedCoins(), 93000);
  EXPECT_EQ(s.text("Coins"), "93,000");
}

}  // namespace
}  // namespace sk::test
