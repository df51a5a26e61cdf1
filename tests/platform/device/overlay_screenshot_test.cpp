// The simulated rewarded video as a player sees it: drawn over the game, dark, with its close
// button and a bar that fills over the video's length. The picture stays for a person to open.
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/Overlay.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTestUtil.h"

namespace sk::test {
namespace {

class OverlayPicture : public RenderTest {};

bool yellowish(Rgb c) { return c.r > 150 && c.g > 110 && c.b < 90; }
bool light(Rgb c) { return c.r > 170 && c.g > 170 && c.b > 170; }
bool red(Rgb c) { return c.r > 150 && c.g < 60 && c.b < 60; }

TEST_F(OverlayPicture, ARewardedVideoCoversTheGameAndShowsItsProgress) {
  device::resetServices();
  auto* cam = engine.createObject("Main Camera")->addComponent<Camera>();
  cam->clearFlags = "color";
  cam->backgroundColor = {0.9f, 0.1f, 0.1f, 1};  // the game: all red
  Image before = frames(2);
  EXPECT_GT(countPixels(before, 0, 0, width, height, red), width * height * 9 / 10);

  auto* plugin = device::desktopVdAdsPlugin();
  plugin->settings().rewardedVideoSeconds = 4;
  device::javaBridge().callStatic("com.vandrel.VdAds", "ShowRewardedAd");
  Image img = frames(120);  // two seconds in: about half the bar
  ASSERT_TRUE(img.savePng(artifactPath("rewarded_overlay.png")));
  ASSERT_NE(device::OverlayScreens::instance().findKind("rewarded"), nullptr);
  EXPECT_LT(countPixels(img, 0, 0, width, height, red), width * height / 100) << "the game shows through";
  // The close button, top right.
  EXPECT_GT(countPixels(img, int(width * 0.9f), int(height * 0.88f), width, height, light), 50);
  // The progress bar along the bottom: filled on the left, not yet on the right.
  int barY = int(height * 0.1f);
  EXPECT_GT(countPixels(img, int(width * 0.1f), barY - 2, int(width * 0.4f), barY + 2, yellowish), 100);
  EXPECT_EQ(countPixels(img, int(width * 0.65f), barY - 2, int(width * 0.9f), barY + 2, yellowish), 0);
  device::resetServices();
  Image after = frames(3);
  EXPECT_GT(countPixels(after, 0, 0, width, height, red), width * height * 9 / 10) << "closed: the game again";
}

}  // namespace
}  // namespace sk::test
