// A camera that stands still over a scene where nothing changes keeps its frame and copies it
// on the frames after: these pictures check that such a frame looks exactly like one drawn
// whole, and that anything the kept picture depends on (an item's place or colour, a light,
// the camera, a blended item) makes the next frame drawn whole again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "RenderTestUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlRenderer.h"

namespace sk::test {
namespace {

// The kept picture is stored in another format than the screen, so a colour may round the
// other way: pictures match when no channel differs by more than one step.
int differing(const Image& a, const Image& b) { return test::differing(a, b, 1); }

class StillPicture : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!host) return;
    settings = engine.createObject("RenderSettings")->addComponent<RenderSettings>();
    settings->ambientColor = {0.3f, 0.3f, 0.35f, 1};
    GameObject* cam = engine.createObject("Main Camera");
    cam->transform().setPosition({0, 3, -8});
    cam->transform().setRotation(Quat::euler(15, 0, 0));
    camera = cam->addComponent<Camera>();
    camera->clearFlags = "color";
    camera->backgroundColor = {0.1f, 0.1f, 0.15f, 1};
    floor = piece(nullptr, "box", {0, -0.1f, 0}, {12, 0.2f, 12}, {0.7f, 0.7f, 0.7f, 1});
    piece(nullptr, "box", {-2, 0.5f, 1}, {1, 1, 1}, {0.8f, 0.2f, 0.2f, 1});
    piece(nullptr, "sphere", {2, 0.6f, 2}, {1.2f, 1.2f, 1.2f}, {0.2f, 0.4f, 0.9f, 1});
    turner = piece(nullptr, "box", {0, 0.6f, 0}, {1.6f, 0.4f, 0.8f}, {0.9f, 0.8f, 0.2f, 1});
    glass = piece(nullptr, "box", {-0.5f, 1, -2}, {3, 1.5f, 0.05f}, {0.6f, 0.8f, 1, 0.4f});
    GameObject* sun = engine.createObject("Sun");
    sun->transform().setRotation(Quat::euler(50, -30, 0));
    auto* l = sun->addComponent<Light>();
    l->kind = "directional";
    l->intensity = 0.8f;
    GameObject* lamp = engine.createObject("Lamp");
    lamp->transform().setPosition({1, 2.5f, 0});
    this->lamp = lamp->addComponent<Light>();
    this->lamp->kind = "point";
    this->lamp->range = 6;
    this->lamp->intensity = 1.5f;
    this->lamp->color = {1, 0.8f, 0.6f, 1};
  }

  // One frame with the turntable at `angle`, captured; `whole` draws it without a kept picture.
  Image frame(float angle, bool whole = false) {
    turner->transform().setRotation(Quat::euler(0, angle, 0));
    return step(whole);
  }
  // One frame with everything as it stands, captured.
  Image step(bool whole = false) {
    host->renderer()->keepStillPictures(!whole);
    Image img;
    host->step(1.f / 60.f, &img);
    return img;
  }
  const RenderStats& stats() { return host->renderer()->stats(); }
  struct Case {
    const char* what;
    std::function<void(float)> change;
  };

  // Frames with the turntable held until the renderer copies its kept picture.
  void untilCopied() {
    for (int i = 0; i < 40; ++i) {
      frame(30);
      if (stats().stillCopied) return;
    }
    ADD_FAILURE() << "a still camera never copied a kept picture";
  }

  RenderSettings* settings = nullptr;
  Camera* camera = nullptr;
  GameObject *floor = nullptr, *turner = nullptr, *glass = nullptr;
  Light* lamp = nullptr;
};

TEST_F(StillPicture, WithNothingMovingTheKeptFrameIsCopiedAndLooksTheSame) {
  untilCopied();
  Image kept = frame(30);
  ASSERT_EQ(stats().stillCopied, 1);
  EXPECT_EQ(stats().drawCalls, 0);
  Image whole = frame(30, true);
  EXPECT_EQ(stats().stillCopied, 0);
  EXPECT_GT(stats().drawCalls, 4);
  EXPECT_EQ(differing(kept, whole), 0);
  kept.savePng(artifactPath("still_picture_kept.png"));
}

// Each change the kept picture depends on: the frame that shows it is drawn whole (not copied),
// and looks as a frame drawn whole does.
TEST_F(StillPicture, WhatTheKeptPictureShowsChangingDrawsTheFrameWhole) {
  // Each change takes the round (0, 1) so that the second round changes things again.
  Case cases[] = {
      {"an item moved", [&](float k) { floor->transform().setPosition({0.5f + k, -0.1f, 0}); }},
      {"an item's colour", [&](float k) { floor->getComponent<MeshRenderer>()->color = {0.2f, 0.7f - 0.3f * k, 0.3f, 1}; }},
      {"an item hidden", [&](float) { floor->setActive(false); }},
      {"a light's colour", [&](float k) { lamp->color = {0.3f + 0.3f * k, 0.5f, 1, 1}; }},
      {"a light moved", [&](float k) { lamp->transform().setPosition({-2 + k, 2, 1}); }},
      {"the camera turned", [&](float k) { camera->transform().setRotation(Quat::euler(16 + k, 1, 0)); }},
      {"the ambient light", [&](float k) { settings->ambientColor = {0.5f, 0.3f + 0.1f * k, 0.3f, 1}; }},
      {"the turntable turned", [&](float k) { turner->transform().setRotation(Quat::euler(0, 40 + k, 0)); }},
      {"the glass's colour", [&](float k) { glass->getComponent<MeshRenderer>()->color = {1, 0.5f, 0.5f - 0.2f * k, 0.5f}; }},
      {"the glass moved", [&](float k) { glass->transform().setPosition({0.5f + k, 1, -2}); }},
      {"the glass hidden", [&](float) { glass->setActive(false); }},
  };
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      untilCopied();
      c.change(float(round));
      Image after = step();
      EXPECT_EQ(stats().stillCopied, 0);
      Image whole = step(true);
      EXPECT_EQ(differing(after, whole), 0);
      // Put back for the next case (a kept picture of the changed scene is fine too).
      floor->setActive(true);
      glass->setActive(true);
      turner->transform().setRotation(Quat::euler(0, 30, 0));
    }
}

TEST_F(StillPicture, SomethingMovingKeepsNoPicture) {
  for (int i = 0; i < 40; ++i) {
    frame(float(i) * 3);
    EXPECT_EQ(stats().stillKept + stats().stillCopied, 0) << "frame " << i;
  }
}

TEST_F(StillPicture, AMovingCameraNeverKeepsAPicture) {
  for (int i = 0; i < 40; ++i) {
    camera->transform().setPosition({float(i) * 0.02f, 3, -8});
    frame(0);
    EXPECT_EQ(stats().stillKept + stats().stillCopied, 0) << "frame " << i;
  }
}

TEST_F(StillPicture, TheDesktopContextKeepsAndCopiesItToo) {
  // (The GL core context's screen formats differ from GL ES's; the copy must work on both.)
  host.reset();
  desktopGl = true;
  RenderTest::SetUp();
  if (!host) return;
  untilCopied();
  Image kept = frame(30);
  EXPECT_EQ(stats().stillCopied, 1);
  EXPECT_EQ(differing(kept, frame(30, true)), 0);
}

}  // namespace
}  // namespace sk::test
