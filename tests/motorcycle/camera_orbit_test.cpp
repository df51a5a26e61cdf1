// The garage camera: a drag orbits the shown motorcycle and a pinch zooms within limits; the
// orbit slows down by itself and starts from the garage's pose each time it is switched on.
#include <gtest/gtest.h>

#include "motorcycle/DragMouseOrbit.h"
#include "platform/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace sk::test {
namespace {

// Feeds made-up touches to a DragMouseOrbit on a small engine and reads its public fields back.
// The fixture keeps a target and a camera object, and its frame helper opens a new input frame,
// sends finger moves and advances the engine by a sixtieth of a second. A finger has to begin
// before it can move, so the drag and pinch tests send Began by hand in an earlier frame. The
// angle test needs no engine and calls clampAngle directly.
constexpr float kOrbitFrame = 1.f / 60.f;

class GarageOrbit : public ::testing::Test {
 protected:
  void SetUp() override {
    target = e.createObject("Moto");
    target->transform().setPosition({0, 0.5f, 0});
    GameObject* cam = e.createObject("Camera");
    // The object stays inactive while it is put together, so the orbit already has its target and
    // Rigidbody when activation switches it on.
    cam->setActive(false);
    body = cam->addComponent<Rigidbody>();
    orbit = cam->addComponent<DragMouseOrbit>();
    orbit->setTarget(target);
    cam->setActive(true);
  }
  void frame(std::vector<std::pair<int, Vec2>> moves = {}) {
    e.input().beginFrame();
    for (auto& [id, to] : moves) e.input().touchEvent(id, TouchPhase::Moved, to);
    e.frame(kOrbitFrame);
  }
  Engine e;
  GameObject* target = nullptr;
  Rigidbody* body = nullptr;
  DragMouseOrbit* orbit = nullptr;
};

TEST_F(GarageOrbit, SwitchingOnStartsFromTheGaragePose) {
  EXPECT_EQ(body->freezeRotation, (Vec3{1, 1, 1}));
  EXPECT_FLOAT_EQ(orbit->distanceMin, 2.5f);
  EXPECT_FLOAT_EQ(orbit->distanceMax, 5.6f);
  EXPECT_FLOAT_EQ(orbit->yMinLimit, 2);
  orbit->distance = 5;
  orbit->setEnabled(false);
  orbit->setEnabled(true);
  EXPECT_FLOAT_EQ(orbit->distance, 4);
  Vec3 p = orbit->transform().position();
  EXPECT_NEAR(p.x, -0.2000211f, 1e-4f);
  EXPECT_NEAR(p.y, 1.680671f, 1e-4f);
  EXPECT_NEAR(p.z, -7.085715f, 1e-4f);
}

TEST_F(GarageOrbit, ADragTurnsTheViewAndTheTurnDiesAway) {
  frame();
  float yaw0 = orbit->rotationYAxis;
  e.input().beginFrame();
  e.input().touchEvent(0, TouchPhase::Began, {600, 300});
  e.frame(kOrbitFrame);
  frame({{0, {680, 300}}});  // 80 pixels to the right
  EXPECT_GT(orbit->velocityX, 0);
  EXPECT_GT(orbit->rotationYAxis, yaw0);
  float v = orbit->velocityX;
  // The finger is never lifted: two seconds without movement must be enough to lose 95% of the
  // turn.
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_LT(orbit->velocityX, v * 0.05f);
  // The camera keeps its distance from the motorcycle whatever the angle.
  EXPECT_NEAR(distance(orbit->transform().position(), target->transform().position()), orbit->distance, 1e-3f);
}

TEST_F(GarageOrbit, APinchZoomsWithinTheLimits) {
  frame();
  e.input().beginFrame();
  e.input().touchEvent(0, TouchPhase::Began, {600, 360});
  e.input().touchEvent(1, TouchPhase::Began, {700, 360});
  e.frame(kOrbitFrame);
  float left = 600, right = 700;
  for (int i = 0; i < 40; ++i) {  // spreading: closer
    left -= 5;
    right += 5;
    frame({{0, {left, 360}}, {1, {right, 360}}});
  }
  EXPECT_FLOAT_EQ(orbit->distance, 2.5f);
  // The gap closes by 4 pixels a frame. At 0.1 a frame, going from 2.5 to 5.6 takes 31 frames, so
  // the rest push against the limit.
  for (int i = 0; i < 60; ++i) {  // pinching: further
    left += 2;
    right -= 2;
    frame({{0, {left, 360}}, {1, {right, 360}}});
  }
  EXPECT_FLOAT_EQ(orbit->distance, 5.6f) << "0.1 further a frame, held at the far limit";
}

TEST(GarageOrbitAngles, ClampAngleWrapsOnceThenClamps) {
  // 725 loses 360 once and the remaining 365 is held at 80, where full wrapping would give 5; -370
  // becomes -10 and is raised to 2.
  struct Case {
    float in, out;
  } cases[] = {{-370, 2}, {370, 10}, {45, 45}, {100, 80}, {-10, 2}, {725, 80}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(DragMouseOrbit::clampAngle(c.in, 2, 80), c.out) << c.in;
}

}  // namespace
}  // namespace sk::test
