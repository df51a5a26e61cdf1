// Promotion pictures and click reports over a real local HTTP server: every kind of bad answer
// drops its game and keeps the others in order, the frames never wait on the network, and the
// click report's values arrive encoded.
#include <gtest/gtest.h>

#include "ServicesKit.h"
#include "LocalWebServer.h"
#include "platform/WebClient.h"
#include "services/CrossPromotionManager.h"
#include "services/VdAds.h"

#if SK_HAVE_HTTPLIB
namespace sk::test {
namespace {

struct WebFeed : ServicesTest {
  LocalWebServer server;
  CrossPromotionManager* manager = nullptr;
  void SetUp() override {
    ServicesTest::SetUp();
    device::desktopVdAdsPlugin()->settings().crossPromotionFeed = "";  // the test hands out its own
    engine->createObject("VdAds")->addComponent<VdAds>();
    manager = engine->createObject("CrossPromotionManager")->addComponent<CrossPromotionManager>();
    manager->pictureMaxBytes = 200000;
    manager->pictureTimeout = 1.5f;
    log::setQuiet(true);
  }
  void TearDown() override {
    log::setQuiet(false);
    server.release();
    ServicesTest::TearDown();
  }
};

TEST_F(WebFeed, EveryBadPictureDropsItsGameAndTheGoodOnesComeInOrder) {
  const char* paths[] = {"/good.png", "/missing.png", "/junk.png", "/empty.png", "/big.png",
                         "/slow.png", "/redirect.png", "/good.png?second"};
  std::string feed = std::to_string(std::size(paths));
  for (const char* p : paths) feed += "#https://store.example/details?id=" + std::string(p + 1) + "#" + server.url(p);
  manager->SetAds(feed);
  ASSERT_TRUE(manager->IsInitialized());
  std::vector<std::string> handedOut;
  std::function<void()> ask = [&] {
    manager->GetNextAd([&](std::shared_ptr<CrossPromotionAd> ad) {
      handedOut.push_back(ad->imageUrl());
      ask();
    });
  };
  ask();
  // Every picture answered (the slow one by its timeout): only the two good games are left.
  ASSERT_TRUE(pumpUntil([&] { return manager->AdsDownloaded() - 1 == int(manager->ads().size()); }));
  ASSERT_EQ(manager->ads().size(), 2u);
  EXPECT_EQ(handedOut, (std::vector<std::string>{server.url("/good.png"), server.url("/good.png?second")}));
  for (auto& ad : manager->ads()) {
    ASSERT_TRUE(ad->sprite());
    EXPECT_EQ(ad->sprite()->width(), 128);
    EXPECT_FLOAT_EQ(ad->sprite()->size().x, 128 / 56.f);
  }
}

TEST_F(WebFeed, FramesRunOnWhileAPictureIsOnItsWay) {
  manager->pictureTimeout = 10;
  manager->SetAds("1#u#" + server.url("/slow.png"));
  bool answered = false;
  manager->GetNextAd([&](std::shared_ptr<CrossPromotionAd>) { answered = true; });
  // Were a frame to wait on the socket, the answer (or the timeout) would be in by now.
  frames(30);
  EXPECT_EQ(engine->time().frameCount, 30);
  EXPECT_EQ(web::WebClient::of(*engine).pending(), 1u);
  EXPECT_FALSE(answered);
  server.release();
  ASSERT_TRUE(pumpUntil([&] { return answered; }));
  EXPECT_EQ(manager->adsReady(), 1);
}

TEST_F(WebFeed, TheClickReportArrivesWithEveryValueEncoded) {
  auto* plugin = device::desktopVdAdsPlugin();
  plugin->setProperty("cross_promo_exp", 4);
  plugin->setProperty("cross_promo_icon_event_url", server.url("/click"));
  CrossPromotionAd ad("https://store.example/details?id=pkg&exp=0#x%41", "http://cdn.example/pic=1&b.png");
  manager->SendClickReport(ad, "", 1);
  ASSERT_TRUE(pumpUntil([&] { return !server.queries().empty(); }));
  EXPECT_EQ(server.queries().front(),
            "originpkg=com.korvenix.skarnorid&destpkg=pkg%26exp%3D0%23x%2541&icon=pic%3D1%26b.png&crossmode=1"
            "&lang=en&exp=4");
  EXPECT_EQ(manager->clickReportsSent(), 1);

  plugin->setProperty("cross_promo_exp", 0);  // no experiment: nothing is sent
  manager->SendClickReport(ad, "", 1);
  frames(5);
  EXPECT_EQ(manager->clickReportsSent(), 1);
}

TEST_F(WebFeed, TheWebClientFetchesOnlyHttpAndHttps) {
  auto& web = web::WebClient::of(*engine);
  std::vector<std::string> errors;
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://h/", "http://", "/etc/passwd"})
    web.get(url, [&](const web::Response& r) {
      EXPECT_FALSE(r.ok);
      errors.push_back(r.error);
    });
  EXPECT_TRUE(errors.empty()) << "answers come later, between frames";
  frames(1);
  EXPECT_EQ(errors.size(), 5u);
  bool ok = false;
  web.get(server.url("/good.png"), [&](const web::Response& r) { ok = r.ok && r.body == server.picture(); });
  ASSERT_TRUE(pumpUntil([&] { return ok; }));
}

TEST_F(WebFeed, TheDesktopPluginFetchesARemoteFeed) {
  auto* plugin = device::desktopVdAdsPlugin();
  plugin->settings().crossPromotionFeed = server.url("/feed");
  plugin->settings().serverRequestSeconds = 0;
  device::javaBridge().callStatic("com.vandrel.VdAds", "IsAdsEnabled");  // the plugin asks its server
  ASSERT_TRUE(pumpUntil([&] { return manager->IsInitialized(); }));
  ASSERT_EQ(manager->ads().size(), 1u);
  EXPECT_EQ(manager->ads()[0]->url(), "market://details?id=com.vandrel.remote");
}

}  // namespace
}  // namespace sk::test
#endif
