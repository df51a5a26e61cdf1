// The in-run controls on the shipped riding scene: fingers on the real buttons and touch areas
// of the in-run screen, seen through the "GUI Camera", turned into the rider's throttle and
// steering for each of the three input schemes, and handed to the player's motorcycle.
#include <gtest/gtest.h>

#include "HudRide.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/HeadlessHost.h"
#include "platform/Log.h"
#include "platform/Script.h"
#include "platform/device/Device.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/Camera.h"
#include "core/Configuration.h"
#include "core/Enums.h"
#include "run/GUIController.h"
#include "run/Game.h"
#include "run/HUD.h"

namespace sk::test {
namespace {

// The three pairings with an overlay of their own, which the tests below take as buttons, areas
// and tilt. Only kAreas has the automatic throttle, so its resting ejeY during a ride is 1 where
// the other two rest at 0.
const sInputMode kButtons{.accelerateMode = eInputMode::accelerateTouchButton, .turnMode = eInputMode::turnTouchButton};
const sInputMode kAreas{.accelerateMode = eInputMode::accelerateAutomatic, .turnMode = eInputMode::turnTouchArea};
const sInputMode kTilt{.accelerateMode = eInputMode::accelerateTouchArea, .turnMode = eInputMode::turnAccelerometer};

TEST(HudInput, EachSchemeShowsItsOwnOverlay) {
  struct Case {
    sInputMode scheme;
    const char* shown;
  } cases[] = {{kButtons, "Input2"}, {kAreas, "Input3"}, {kTilt, "Input1"},
               {{.accelerateMode = eInputMode::accelerateAutomatic, .turnMode = eInputMode::turnTouchButton}, nullptr}};
  // The fourth case pairs the automatic throttle with turn buttons. It has no overlay, so all
  // three objects must be inactive.
  for (const Case& c : cases) {
    HudRide r(c.scheme);
    ASSERT_NE(r.hud(), nullptr);
    for (const char* name : {"Input1", "Input2", "Input3"}) {
      // The lookup has to succeed for hidden overlays too: an overlay that is switched off is
      // still a child of the in-run screen, and only its active flag differs.
      GameObject* o = r.hud()->transform().find(name) ? &r.hud()->transform().find(name)->gameObject() : nullptr;
      ASSERT_NE(o, nullptr) << name;
      // The null test comes first because building a std::string from a null pointer is undefined
      // behaviour.
      EXPECT_EQ(o->activeSelf(), c.shown && std::string(c.shown) == name) << name << " with overlay " << (c.shown ? c.shown : "none");
    }
  }
}

// Holding a control: it acts from the second frame of the touch on, as the first frame only
// runs the press handler.
TEST(HudInput, HeldControlsGiveTheAxesPerScheme) {
  struct Case {
    const char* what;
    sInputMode scheme;
    std::vector<std::string> held;
    float ejeY, ejeX;
    bool nitro;
  } cases[] = {
      {"throttle button", kButtons, {"btn_accelerate"}, 1, 0, false},
      {"brake button", kButtons, {"btn_brake"}, -1, 0, false},
      {"throttle wins over brake", kButtons, {"btn_accelerate", "btn_brake"}, 1, 0, false},
      {"steer right while braking", kButtons, {"btn_right", "btn_brake"}, -1, 1, false},
      {"steer left", kButtons, {"btn_left"}, 0, -1, false},
      {"nitro opens the throttle too", kButtons, {"btn_nitro"}, 1, 0, true},
      {"areas: the throttle is automatic", kAreas, {}, 1, 0, false},
      {"areas: the brake strip brakes", kAreas, {"area_brake"}, -1, 0, false},
      {"areas: steer left", kAreas, {"area_turn_left"}, 1, -1, false},
      {"areas: steer right", kAreas, {"area_turn_right"}, 1, 1, false},
      {"tilt: right half accelerates", kTilt, {"area_accelerate"}, 1, 0, false},
      {"tilt: left half brakes", kTilt, {"area_brake"}, -1, 0, false},
  };
  // A new ride per case keeps held fingers and axis values from leaking into the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HudRide r(c.scheme);
    ASSERT_TRUE(r.ride());
    // No sideways component, so the tilt scheme steers 0 and its two cases measure the throttle
    // alone.
    r.engine->input().setAcceleration({0, 0, -1});
    std::vector<HudRide::Finger> down, hold;
    // The index serves as finger id in both lists, which makes the second frame a continuation of
    // the same touches. With two controls held, fingers 0 and 1 are down together.
    for (size_t i = 0; i < c.held.size(); ++i) {
      down.push_back({int(i), TouchPhase::Began, r.at(c.held[i])});
      hold.push_back({int(i), TouchPhase::Stationary, r.at(c.held[i])});
    }
    r.frame(down);
    HUD* hud = r.hud();
    // The automatic throttle needs no finger, so it already reads 1 here. The brake strip case
    // therefore goes from 1 on the landing frame to -1 on the next.
    bool automatic = c.scheme.accelerateMode == eInputMode::accelerateAutomatic;
    EXPECT_EQ(hud->ejeY, automatic ? 1.f : 0.f) << "the landing frame only presses";
    EXPECT_EQ(hud->ejeX, 0.f) << "the landing frame only presses";
    r.frame(hold);
    EXPECT_EQ(hud->ejeY, c.ejeY);
    EXPECT_EQ(hud->ejeX, c.ejeX);
    EXPECT_EQ(hud->TouchNitro, c.nitro);
    CarController* bike = r.bike();
    ASSERT_NE(bike, nullptr);
    // Checked without running another frame: the motorcycle must receive the axes in the same
    // frame in which the HUD computes them.
    EXPECT_EQ(bike->inputer.vertical, c.ejeY) << "handed to the motorcycle";
    EXPECT_EQ(bike->inputer.horizontal, c.ejeX);
    EXPECT_EQ(bike->inputer.nitro, c.nitro);
  }
}

TEST(HudInput, ReleasingClearsTheControlsTheNextFrame) {
  {
    HudRide r(kButtons);
    ASSERT_TRUE(r.ride());
    Vec2 n = r.at("btn_nitro");
    r.frame({{0, TouchPhase::Began, n}});
    // A finger reported as Moved must hold the button just as a Stationary one does.
    r.frame({{0, TouchPhase::Moved, n}});
    // Without this the checks after the release would also pass if the nitro had never come on.
    ASSERT_TRUE(r.hud()->TouchNitro);
    r.frame({{0, TouchPhase::Ended, n}});  // the lifting frame still holds
    r.frame();
    EXPECT_FALSE(r.hud()->TouchNitro);
    EXPECT_EQ(r.hud()->ejeY, 0);
    EXPECT_FALSE(r.bike()->inputer.nitro);
  }
  {
    // With the automatic throttle, letting go of the brake returns the axis to 1, not to 0 as in
    // the button scheme.
    HudRide r(kAreas);
    ASSERT_TRUE(r.ride());
    Vec2 b = r.at("area_brake");
    r.frame({{0, TouchPhase::Began, b}});
    r.frame({{0, TouchPhase::Stationary, b}});
    ASSERT_EQ(r.hud()->ejeY, -1);
    r.frame({{0, TouchPhase::Ended, b}});
    r.frame();
    EXPECT_EQ(r.hud()->ejeY, 1) << "automatic throttle again";
  }
}

TEST(HudInput, TiltSteersWithADeadZoneAndThreeTimesTheSideways) {
  HudRide r(kTilt);
  ASSERT_TRUE(r.ride());
  // The steer is three times x, limited to -1..1, and zero up to and including 0.1. So 0.2 gives
  // 0.6, while 0.5 would give 1.5 and is cut to 1. The dead zone is not subtracted first, or 0.2
  // would give only 0.3.
  struct Case {
    float x, steer;
  } cases[] = {{0.05f, 0}, {0.1f, 0}, {0.2f, 0.6f}, {-0.2f, -0.6f}, {0.5f, 1}, {-0.9f, -1}};
  // One ride serves all cases because each frame takes the tilt afresh: going from 0.2 to -0.2
  // must give -0.6 at once, with no smoothing. The tolerance is there because 0.2f times three
  // need not equal 0.6f exactly.
  for (const Case& c : cases) {
    r.engine->input().setAcceleration({c.x, 0, -0.9f});
    r.frame();
    EXPECT_NEAR(r.hud()->ejeX, c.steer, 1e-5f) << "tilt " << c.x;
    EXPECT_NEAR(r.bike()->inputer.horizontal, c.steer, 1e-5f);
  }
  // Touches do not steer in the tilt scheme.
  r.engine->input().setAcceleration({0, 0, -1});
  Vec2 a = r.at("area_accelerate");
  r.frame({{0, TouchPhase::Began, a}});
  r.frame({{0, TouchPhase::Stationary, a}});
  EXPECT_EQ(r.hud()->ejeX, 0);
  EXPECT_EQ(r.hud()->ejeY, 1);
}

TEST(HudInput, OutsideTheRideTheAxesStayAtRest) {
  // The area scheme is the telling one here, since its throttle would read 1 without any touch
  // once the ride is on.
  HudRide r(kAreas);
  // The countdown: automatic throttle or not, nothing moves.
  r.frame();
  ASSERT_EQ(r.game().getGameState(), eGameState::begin);
  EXPECT_EQ(r.hud()->ejeY, 0);
  EXPECT_EQ(r.hud()->ejeX, 0);
}

TEST(HudInput, PressButtonsPauseSwitchTheCameraAndSoundTheHorn) {
  HudRide r(kButtons);
  ASSERT_TRUE(r.ride());
  // Unlike the held controls, a press button takes effect on the landing frame itself.
  r.frame({{0, TouchPhase::Began, r.at("btn_horn")}});
  EXPECT_TRUE(r.hud()->TouchHorn);
  r.frame({{0, TouchPhase::Ended, r.at("btn_horn")}});
  EXPECT_FALSE(r.hud()->TouchHorn) << "a press, not a hold";

  // The setting is compared with its earlier value, not a fixed one: the button flips between 0
  // and 1, so 1 - preset is the other view whichever was set.
  int preset = int(Configuration::Instance().getCamara());
  // Despite its name, this flag is true while the hint is still wanted and turns false once the
  // button is used.
  EXPECT_TRUE(Configuration::Instance().getCameraHandShowed());
  r.frame({{1, TouchPhase::Began, r.at("btn_camara")}});
  EXPECT_EQ(int(Configuration::Instance().getCamara()), 1 - preset);
  EXPECT_FALSE(Configuration::Instance().getCameraHandShowed());
  r.frame({{1, TouchPhase::Ended, r.at("btn_camara")}});
  EXPECT_FALSE(r.engine->find("HandCamera")) << "the hint goes once the camera button was used";

  r.frame({{2, TouchPhase::Began, r.at("btn_pause")}});
  EXPECT_EQ(r.game().getGameState(), eGameState::pause);
}

TEST(HudInput, BackKeyClosesTheTutorialInsteadOfPausing) {
  HudRide r(kButtons, /*tutorialSeen=*/false);
  // Thirty frames with the tutorial open must leave the state at begin; a countdown running behind
  // it would show up here.
  for (int i = 0; i < 30; ++i) r.frame();
  ASSERT_TRUE(r.game().GetShowingTutorial());
  EXPECT_EQ(r.game().getGameState(), eGameState::begin) << "the countdown waits";
  // The key press is fed in by hand between the start of the input frame and the engine frame,
  // because r.frame() is given only fingers.
  r.engine->input().beginFrame();
  r.engine->input().pressBack();
  r.engine->frame(kHudFrame);
  EXPECT_FALSE(r.game().GetShowingTutorial());
  EXPECT_TRUE(Configuration::Instance().getTutorialShowed());
  // Reaching play also shows that the one key press was used up by the tutorial and did not pause
  // the game as well.
  ASSERT_TRUE(r.ride());
  EXPECT_EQ(r.game().getGameState(), eGameState::play);
}

TEST(HudInput, ATapOnTheTutorialPictureClosesItAndATapBesideItDoesNot) {
  HudRide r(kButtons, /*tutorialSeen=*/false);
  r.frame();
  ASSERT_TRUE(r.game().GetShowingTutorial());
  Vec2 beside{4, 4};  // the corner of the screen, off the picture
  // A full tap, landing and lifting, is needed for this check to mean anything, as the picture
  // reacts only to the lift.
  r.frame({{0, TouchPhase::Began, beside}});
  r.frame({{0, TouchPhase::Ended, beside}});
  EXPECT_TRUE(r.game().GetShowingTutorial());
  Vec2 on = r.at("Sprite_Tutorial");
  r.frame({{0, TouchPhase::Began, on}});
  EXPECT_TRUE(r.game().GetShowingTutorial()) << "it closes when the finger lifts";
  r.frame({{0, TouchPhase::Ended, on}});
  EXPECT_FALSE(r.game().GetShowingTutorial());
}

// A desktop player's keys and pads stand for the same controls.
TEST(HudInput, DesktopControlsFeedTheSameAxes) {
  struct Case {
    const char* what;
    sInputMode scheme;
    std::vector<Control> held;
    float ejeY, ejeX;
    bool nitro;
  } cases[] = {
      {"throttle", kButtons, {Control::Accelerate}, 1, 0, false},
      {"brake and left", kButtons, {Control::Brake, Control::Left}, -1, -1, false},
      {"nitro", kButtons, {Control::Nitro}, 1, 0, true},
      {"areas: right over the automatic throttle", kAreas, {Control::Right}, 1, 1, false},
      {"tilt scheme: a steering key leans all the way", kTilt, {Control::Left}, 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HudRide r(c.scheme);
    ASSERT_TRUE(r.ride());
    // A tilt of 0.2 alone would steer 0.6 in the tilt scheme. The last case expects exactly -1, so
    // the key replaces the tilt; adding the two would give -0.4. In the button and area schemes
    // the tilt must not count at all.
    r.engine->input().setAcceleration({0.2f, 0, -0.9f});  // the keys win over a slight tilt
    for (Control k : c.held) r.engine->input().setControl(k, true);
    // One frame is enough: a key has no landing frame, unlike a finger on a button.
    r.engine->frame(kHudFrame);
    EXPECT_EQ(r.hud()->ejeY, c.ejeY);
    EXPECT_EQ(r.hud()->ejeX, c.ejeX);
    EXPECT_EQ(r.hud()->TouchNitro, c.nitro);
  }
}

// The back key pauses the run and brings up the pause screen; the same key on it resumes.
TEST(HudInput, EscapePausesAndResumes) {
  HudRide r(kButtons);
  ASSERT_TRUE(r.ride());
  // The same key press is used for both directions; what it does depends on whether the game is
  // paused.
  auto back = [&] {
    r.engine->input().beginFrame();
    r.engine->input().pressBack();
    r.engine->frame(kHudFrame);
  };
  back();
  EXPECT_EQ(r.game().getGameState(), eGameState::pause);
  // Compared with a small bound and not with zero, so a tiny non-zero time scale also counts as
  // stopped.
  EXPECT_LT(r.engine->time().timeScale, 0.001f);
  for (int i = 0; i < 10; ++i) r.frame();
  EXPECT_EQ(r.game().getGameState(), eGameState::pause) << "stays frozen";
  EXPECT_NE(r.engine->find("GuiInGameOptions"), nullptr) << "the pause screen is up";
  // The HUD lookup gives null while paused, so a HUD pointer taken before the pause must not be
  // relied on; fetch it again after resuming.
  EXPECT_EQ(r.hud(), nullptr) << "in place of the in-run screen";
  back();
  // Only "not paused" can be asked at this point, because the countdown comes before play;
  // r.ride() then carries the game through it.
  EXPECT_NE(r.game().getGameState(), eGameState::pause);
  EXPECT_TRUE(r.ride()) << "a countdown, then the ride goes on";
}

// What a player does: a scripted finger on the on-screen throttle of a headless run.
TEST(HudInput, AHeadlessRideOnTheThrottleButtonGathersSpeed) {
  HudRide r(kButtons);
  GameObject* cam = r.engine->find("GUI Camera");
  ASSERT_NE(cam, nullptr);
  // Where the button will be once the in-run screen is up: it is there from the first frame.
  Vec2 p = r.at("btn_accelerate");
  InputScript script;
  std::string err;
  // Each script line gives a time in seconds, the finger, its phase and its position. No line
  // lifts the finger, so it stays on the button until the run ends.
  std::string text = "1.0 touch 0 began " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n" +
                     "1.1 touch 0 stationary " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  ASSERT_TRUE(script.parse(text, err)) << err;
  HeadlessHost host(*r.engine);
  HeadlessOptions o;
  o.seconds = 4;
  // The options hold only a pointer, so the script has to outlive host.run().
  o.script = &script;
  // The -1 marks "not sampled yet"; the first play frame at or after one second replaces it with
  // the speed at the touch.
  float kphAtTouch = -1, fastest = 0;
  bool throttled = false;
  host.run(o, [&] {
    CarController* bike = r.bike();
    if (!bike || r.game().getGameState() != eGameState::play) return;  // traffic may end the ride
    if (kphAtTouch < 0 && host.now() >= 1.0) kphAtTouch = bike->getKPH();
    // The peak is kept instead of the final speed, so a ride that ends early still counts for what
    // it reached. From 40 at the touch, for example, the peak must pass 65.
    fastest = std::max(fastest, bike->getKPH());
    // Latched once true, and both sides are tested in the same frame: the HUD's axis and the value
    // the motorcycle received.
    throttled = throttled || (r.hud()->ejeY == 1 && bike->inputer.vertical == 1);
  });
  EXPECT_TRUE(throttled) << "the finger on the button opened the throttle";
  EXPECT_GT(fastest, kphAtTouch + 25) << "three seconds on the throttle";
}

}  // namespace
}  // namespace sk::test
