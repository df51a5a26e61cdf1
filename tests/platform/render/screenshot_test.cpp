// Renders the fixture scene offscreen and checks the picture where it matters.
#include <gtest/gtest.h>

#include "RenderTestUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/StaticBatch.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/TextMesh.h"

namespace sk::test {
namespace {

bool reddish(Rgb c) { return c.r > 90 && c.r > c.g * 2 && c.r > c.b * 2; }
bool yellowish(Rgb c) { return c.r > 150 && c.g > 110 && c.b < 90; }

class ScreenshotTest : public RenderTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    desktopGl = GetParam();
    RenderTest::SetUp();
    if (host && host->isGles() == desktopGl) GTEST_SKIP() << "that kind of GL context is not offered here";
  }
  std::string picture(const std::string& name) const { return artifactPath((GetParam() ? "gl33_" : "gles3_") + name); }
};

TEST_P(ScreenshotTest, RoadBoxSunFogAndLabel) {
  engine.loadSceneNow("RenderCheck");
  Image img = frames(3);
  ASSERT_EQ(img.width, width);
  ASSERT_EQ(img.height, height);
  ASSERT_TRUE(img.savePng(picture("road_box_label.png")));

  // Not blank: many distinct colours.
  int dark = countPixels(img, 0, 0, width, height, [](Rgb c) { return c.r + c.g + c.b < 30; });
  EXPECT_LT(dark, width * height / 2) << "mostly black";

  // The red box sits where the camera maths says.
  Camera* cam = Camera::main(engine);
  ASSERT_NE(cam, nullptr);
  Vec3 box = cam->worldToScreenPoint(engine.find("RedBox")->transform().position());
  int bx = int(box.x), by = int(box.y);
  EXPECT_TRUE(reddish(at(img, bx, by))) << "centre of the box: " << at(img, bx, by).r << "," << at(img, bx, by).g;
  EXPECT_GT(countPixels(img, bx - 20, by - 20, bx + 20, by + 20, reddish), 600);
  // And nowhere near the screen's corners.
  EXPECT_EQ(countPixels(img, 0, 0, 60, 60, reddish), 0);

  // The road: grey under the box, and the far road fades into the fog colour.
  Vec3 nearRoad = cam->worldToScreenPoint({2.5f, 0, 4});
  Vec3 farRoad = cam->worldToScreenPoint({0, 0, 150});
  Rgb n = at(img, int(nearRoad.x), int(nearRoad.y)), f = at(img, int(farRoad.x), int(farRoad.y));
  EXPECT_LT(std::abs(n.r - n.b), 40) << "road is grey";
  auto fogDist = [](Rgb c) { return std::abs(c.r - 184) + std::abs(c.g - 194) + std::abs(c.b - 209); };
  EXPECT_LT(fogDist(f), fogDist(n) / 2) << "far road is fogged";

  // The sky above the horizon is blue-ish (sky day colour towards the fog at the horizon).
  Rgb sky = at(img, width / 2, height - 3);
  EXPECT_GT(sky.b, sky.r);

  // The label's pixels are drawn around its spot on the GUI camera.
  Camera* gui = nullptr;
  for (Camera* c : Camera::allCameras(engine))
    if (c->gameObject().name == "GUI Camera") gui = c;
  ASSERT_NE(gui, nullptr);
  Vec3 label = gui->worldToScreenPoint(engine.find("GUI Camera/Score")->transform().position());
  int text = countPixels(img, int(label.x) - 60, int(label.y) - 20, int(label.x) + 60, int(label.y) + 20, yellowish);
  EXPECT_GT(text, 150) << "label pixels";
  EXPECT_LT(text, 120 * 40 * 3 / 4) << "glyphs, not a filled box";
}

TEST_P(ScreenshotTest, GuiCameraDrawsOverTheMainCamera) {
  engine.loadSceneNow("RenderCheck");
  // A sprite on the GUI layer right over the red box hides it: the GUI camera draws later and
  // clears only depth.
  GameObject* gui = engine.find("GUI Camera");
  GameObject* panel = engine.createObject("Panel", &gui->transform());
  panel->layer = 5;
  panel->transform().setLocalPosition({0, 0, 5});
  auto* s = panel->addComponent<SpriteRenderer>();
  s->size = {40, 40};
  s->color = {0.1f, 0.2f, 0.9f, 1};
  Image img = frames(2);
  img.savePng(picture("gui_over_main.png"));
  Rgb c = at(img, width / 2, height / 2);
  EXPECT_GT(c.b, 150);
  EXPECT_LT(c.r, 60);
}

TEST_P(ScreenshotTest, ScreenshotFileIsWrittenTopRowFirst) {
  engine.loadSceneNow("RenderCheck");
  std::string path = picture("screenshot_file.png");
  std::filesystem::remove(path);
  host->step(1.f / 60.f, nullptr, path);
  Image back;
  ASSERT_TRUE(back.loadPng(path));
  EXPECT_EQ(back.width, width);
  EXPECT_EQ(back.height, height);
  // The top row is sky, the bottom row road.
  const uint8_t* top = back.pixel(width / 2, 0);
  const uint8_t* bottom = back.pixel(width / 2, height - 1);
  EXPECT_GT(top[2], top[0]);
  EXPECT_LT(std::abs(int(bottom[0]) - int(bottom[2])), 40);
}

INSTANTIATE_TEST_SUITE_P(GlKinds, ScreenshotTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Gl33Core" : "GlEs3"; });

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

class BatchTest : public RenderTest {};

// Pieces under a StaticBatch root draw as one; a piece that keeps moving leaves the batch
// instead of forcing a rebuild every frame; what is behind the camera is not drawn.
TEST_F(BatchTest, MergesStaticPiecesAndSetsMoversApart) {
  engine.loadSceneNow("RenderCheck");
  engine.find("RedBox")->setActive(false);
  GameObject* root = engine.createObject("Segment");
  root->addComponent<StaticBatch>();
  std::vector<GameObject*> pieces;
  for (int i = 0; i < 4; ++i) {
    GameObject* p = engine.createObject("Piece" + std::to_string(i), &root->transform());
    p->transform().setLocalPosition({-3.f + 2.f * float(i), 0.5f, 6});
    auto* r = p->addComponent<MeshRenderer>();
    r->shape = "box";
    r->color = {0.1f, 0.8f, 0.1f, 1};
    pieces.push_back(p);
  }
  GameObject* behind = engine.createObject("Behind");
  behind->transform().setPosition({0, 1, -30});
  behind->addComponent<MeshRenderer>()->shape = "box";

  frames(2);
  const RenderStats& st = host->renderer()->stats();
  int withAll = st.drawCalls;
  EXPECT_EQ(st.batchedPieces, 4);
  EXPECT_EQ(st.batchRebuilds, 0) << "built once, then kept";
  EXPECT_GE(st.culled, 1) << "the box behind the camera";

  // One piece spins from now on: after it is set apart, nothing is rebuilt and it draws alone.
  Image img;
  for (int f = 0; f < 6; ++f) {
    pieces[3]->transform().setLocalRotation(Quat::euler(0, 15.f * float(f + 1), 0));
    img = frames(1);
  }
  EXPECT_EQ(st.batchRebuilds, 0);
  EXPECT_EQ(st.batchedPieces, 3);
  EXPECT_EQ(st.drawCalls, withAll + 1);
  img.savePng(artifactPath("batch_mover.png"));
  // All four boxes still show, the spinning one where it is.
  Camera* cam = Camera::main(engine);
  for (GameObject* p : pieces) {
    Vec3 s = cam->worldToScreenPoint(p->transform().position());
    Rgb c = at(img, int(s.x), int(s.y));
    EXPECT_GT(c.g, c.r * 2) << p->name;
  }
}

}  // namespace
}  // namespace sk::test
