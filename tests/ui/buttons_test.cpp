/*
 * Plays finger gestures against real screens and buttons, frame by frame, and checks which actions
 * run, when they run and how the buttons look meanwhile. A touch given in units is turned into
 * pixels, hit-tested through the "GUI Camera" and handed to the screen, whose variant decides
 * whether a release acts, on which button and after what delay. RecordingScreen keeps the
 * resulting actions in order, and makeScreen supplies the two animated buttons most tests share.
 * Effects are set up while their object is inactive, so that they are complete when it becomes
 * active. The later tests drive the effects directly, without a screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestKit.h"
#include "ui/BtnController.h"
#include "ui/ButtonController.h"
#include "ui/ButtonEffect.h"
#include "ui/EffectButton.h"
#include "ui/GuiRaycast.h"
#include "ui/TouchScreen.h"
#include "platform/Content.h"
#include "platform/Fields.h"
#include "platform/Log.h"

namespace sk::test {

// A screen whose two buttons "A" and "B" record their actions.
class RecordingScreen : public TouchScreen {
  SK_COMPONENT(RecordingScreen)
 public:
  // Names of the buttons in the order their actions ran; a button that acts twice appears twice.
  std::vector<std::string> acted;
  int backs = 0;
  void bind() {
    // The name is captured by value. It points to a string literal, so it stays valid however late
    // the action runs.
    for (const char* name : {"A", "B"}) onButton(name, [this, name] { acted.push_back(name); });
  }

 protected:
  void onBack() override { ++backs; }
};
SK_REGISTER_COMPONENT(RecordingScreen)

namespace {

using Phase = TouchPhase;
// In units. The buttons are 2 by 2, so A covers x from -4 to -2 and B from 2 to 4; kNowhere lies
// between and above them but still on the screen, whose half height is 5.
const Vec2 kA{-3, 0}, kB{3, 0}, kNowhere{0, 4};

// A and B on the screen's layer, each with a press/release animation of 0.1 s, and the screen.
RecordingScreen* makeScreen(Engine& engine, GuiKit& kit, const TouchVariant& v) {
  for (auto [name, at] : {std::pair{"A", kA}, std::pair{"B", kB}}) {
    GameObject* b = kit.button(name, at, {2, 2});
    b->setActive(false);
    auto* fx = b->addComponent<ButtonEffect>();
    // The press shrinks the button from 1 to 0.8 and the release grows it back from 0.8 to 1, so
    // the second curve starts where the first one ends.
    fx->ACInicio.keys = {{0, 1}, {0.1f, 0.8f}};
    fx->ACFin.keys = {{0, 0.8f}, {0.1f, 1}};
    b->setActive(true);
  }
  auto* s = engine.createObject("Screen")->addComponent<RecordingScreen>();
  s->setVariant(v);
  // A bit mask, not a layer number: layer 5 becomes 1 << 5, which is 32.
  s->Layer = 1 << kUiLayer;
  s->bind();
  return s;
}

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override { log::setQuiet(true); }
  void TearDown() override { log::setQuiet(false); }
  RecordingScreen* screen(const TouchVariant& v) { return makeScreen(engine, kit, v); }

  Engine engine{SK_TEST_DIR "/content"};
  // Declared after the engine because it keeps a reference to it and creates the camera in its
  // constructor.
  GuiKit kit{engine};
};

TEST_F(Buttons, HitTestFindsTheNearestPictureUnderTheFingerWithinTheRay) {
  // The camera looks along +z, so z is the distance. Near reaches half a unit to each side and Far
  // a whole one, which is why x = 0.8 hits only Far. The object at 30 is out of reach for a ray of
  // 10 but not for one of 40.
  GameObject* far = kit.button("Far", {0, 0}, {2, 2}, kUiLayer, 6);
  GameObject* near = kit.button("Near", {0, 0}, {1, 1}, kUiLayer, 3);
  kit.button("TooFar", {4, 0}, {1, 1}, kUiLayer, 30);
  GameObject* other = kit.button("OtherLayer", {-4, 0}, {1, 1}, 9, 2);
  EXPECT_EQ(gui::raycast(engine, GuiKit::px({0, 0}), 10).object, near);
  EXPECT_EQ(gui::raycast(engine, GuiKit::px({0.8f, 0}), 10).object, far);  // outside the small one
  EXPECT_FALSE(gui::raycast(engine, GuiKit::px({4, 0}), 10));               // beyond the ray
  EXPECT_TRUE(gui::raycast(engine, GuiKit::px({4, 0}), 40));
  // The object is within reach but on layer 9, so a mask for layer 5 passes over it; the next line
  // finds it without a mask.
  EXPECT_FALSE(gui::raycast(engine, GuiKit::px({-4, 0}), 10, 1 << kUiLayer));
  EXPECT_EQ(gui::raycast(engine, GuiKit::px({-4, 0}), 10).object, other);
  kit.camera->name = "Other Camera";  // only cameras named "GUI Camera" hit-test
  EXPECT_FALSE(gui::raycast(engine, GuiKit::px({0, 0}), 10));
}

TEST_F(Buttons, OnTheSamePlaneThePictureDrawnOnTopWins) {
  GameObject* panel = kit.button("Panel", {0, 0}, {6, 6});
  GameObject* btn = kit.button("Btn", {0, 0}, {1, 1});
  EXPECT_EQ(gui::raycast(engine, GuiKit::px({0, 0}), 10).object, btn);  // later, same order
  // The drawing order comes before the order of creation: the panel was made first, yet now it
  // covers the button.
  panel->getComponent<SpriteRenderer>()->sortingOrder = 5;
  EXPECT_EQ(gui::raycast(engine, GuiKit::px({0, 0}), 10).object, panel);
}

// Finger gestures over A and B, and which actions each screen variant runs for them.
struct Gesture {
  const char* name;
  // The outer list holds frames and the inner one the events of that frame. An empty inner list is
  // a frame in which the finger simply stays where it is.
  std::vector<std::vector<GuiKit::Event>> frames;
};
const Gesture kTap{"tap A", {{{0, Phase::Began, kA}}, {{0, Phase::Ended, kA}}}};
// The finger jumps from A to B without a Moved event, so the screen learns of the new place only
// from the release.
const Gesture kPressAReleaseB{"press A, release over B", {{{0, Phase::Began, kA}}, {{0, Phase::Ended, kB}}}};
const Gesture kSlideToB{"press A, slide to B, release there",
                        {{{0, Phase::Began, kA}}, {{0, Phase::Moved, kB}}, {{0, Phase::Ended, kB}}}};
const Gesture kSlideOffAndBack{"press A, slide off and back, release on A",
                               {{{0, Phase::Began, kA}},
                                {{0, Phase::Moved, kNowhere}},
                                {{0, Phase::Moved, kA}},
                                {{0, Phase::Ended, kA}}}};
const Gesture kSlideOffLiftOutside{"press A, slide off, lift outside",
                                   {{{0, Phase::Began, kA}}, {{0, Phase::Moved, kNowhere}}, {{0, Phase::Ended, kNowhere}}}};
// Never lifted, so no variant may act on it.
const Gesture kHold{"press A and hold", {{{0, Phase::Began, kA}}, {}, {}}};

// One index selects both the gesture and its expected actions, so a new gesture needs an entry at
// the same position in every row.
struct VariantRow {
  const char* screen;
  TouchVariant variant;
  // Actions expected for: tap, press A release B, slide to B, slide off and back, slide off, hold.
  std::vector<std::vector<std::string>> expected;
};

TEST_F(Buttons, EachVariantActsOnTheRightButtonAfterTheGesture) {
  using namespace touch_variants;
  const std::vector<std::string> none, a{"A"}, b{"B"};
  // Two families show in the table. The "same object" variants act only when press and release hit
  // the same button, so lifting over B gives nothing; the others act on the button under the
  // lifted finger, which gives B.
  const VariantRow rows[] = {
      {"selection (animated)", kSelection, {a, b, b, a, none, none}},
      {"one-against-one (animated)", kAnimated, {a, b, b, a, none, none}},
      {"main menu (same object)", kMainMenu, {a, none, none, a, none, none}},
      {"mode selection (same object)", kModeSelection, {a, none, none, a, none, none}},
      {"input selection", kInputSelection, {a, b, b, a, none, none}},
      {"garage (same object)", kWorkShop, {a, none, none, a, none, none}},
      {"buy pop-up (same object, at once)", kPopupBuy, {a, none, none, a, none, none}},
      {"store", kStore, {a, b, b, a, none, none}},
      {"end and revive (slide forgets)", kEndGame, {a, b, b, a, none, none}},
      // The pause screen's slide forgets only the parent it remembered; the release still
      // tests the object first pressed, so coming back onto it and lifting acts.
      {"pause (slide forgets the parent, same object)", kPause, {a, none, none, a, none, none}},
  };
  const Gesture* gestures[] = {&kTap, &kPressAReleaseB, &kSlideToB, &kSlideOffAndBack, &kSlideOffLiftOutside, &kHold};
  for (const VariantRow& row : rows) {
    for (size_t g = 0; g < std::size(gestures); ++g) {
      // A fresh screen per case: the gesture's frames, then enough frames for any delay.
      Engine e{SK_TEST_DIR "/content"};
      // A new engine and kit for each case, used in place of the fixture's, so no pressed state or
      // pending delay carries over.
      GuiKit k{e};
      RecordingScreen* s = makeScreen(e, k, row.variant);
      for (auto& f : gestures[g]->frames) k.frame(f);
      // Half a second, longer than the garage's wait of 0.2 s and the 0.1 s animations, so an
      // action that is missing now is not merely late.
      k.frames(30);
      EXPECT_EQ(s->acted, row.expected[g]) << row.screen << ": " << gestures[g]->name;
    }
  }
}

TEST_F(Buttons, TheScreensLayerMaskLimitsPressAndReleaseButNotTheUnmaskedVariants) {
  RecordingScreen* s = screen(touch_variants::kInputSelection);
  // The screen's mask covers only layer 5, so neither the press nor the release can find A any
  // more.
  engine.find("A")->layer = 9;
  kit.frame({{0, Phase::Began, kA}});
  kit.frame({{0, Phase::Ended, kA}});
  kit.frames(5);
  EXPECT_TRUE(s->acted.empty());
  // A stays on layer 9. The same tap now works because this variant does not apply the mask.
  s->setVariant(touch_variants::kMainMenu);  // no mask
  kit.frame({{0, Phase::Began, kA}});
  kit.frame({{0, Phase::Ended, kA}});
  kit.frames(5);
  EXPECT_EQ(s->acted, std::vector<std::string>{"A"});
}

TEST_F(Buttons, DelayedActionsWaitInScaledTimeAndGoWithTheScreen) {
  RecordingScreen* s = screen(touch_variants::kWorkShop);  // 0.2 s after the release
  kit.frame({{0, Phase::Began, kA}});
  kit.frame({{0, Phase::Ended, kA}});
  kit.frames(10);  // 0.17 s
  EXPECT_TRUE(s->acted.empty());
  // Together 13 frames, or about 0.22 s, just past the wait.
  kit.frames(3);
  EXPECT_EQ(s->acted, std::vector<std::string>{"A"});

  // Lives outside the screen so that it can still be read after the screen has been destroyed.
  int late = 0;
  s->onButton("A", [&late] { ++late; });
  kit.frame({{0, Phase::Began, kA}});
  kit.frame({{0, Phase::Ended, kA}});
  // Destroyed while the 0.2 s wait is still running; the 20 frames that follow last 0.33 s, well
  // past its end.
  engine.destroy(&s->gameObject());
  kit.frames(20);  // the destroyed screen's action never runs
  EXPECT_EQ(late, 0);
}

TEST_F(Buttons, BackKeyRunsTheBackActionOncePerPress) {
  RecordingScreen* s = screen(touch_variants::kMainMenu);
  // The kit's frame() takes only touches, so the key press is fed in by hand in the same order:
  // begin the input frame, add the event, run the engine.
  engine.input().beginFrame();
  engine.input().pressBack();
  engine.frame(kFrame);
  kit.frames(3);
  EXPECT_EQ(s->backs, 1);
}

TEST_F(Buttons, TwoButtonsReleasedInOneFrameBothAct) {
  RecordingScreen* s = screen(touch_variants::kEndGame);
  kit.frame({{0, Phase::Began, kA}, {1, Phase::Began, kB}});
  kit.frame({{0, Phase::Ended, kA}, {1, Phase::Ended, kB}});
  // Checked without further frames because this variant acts in the frame of the release. The
  // actions follow the order of the events.
  EXPECT_EQ(s->acted, (std::vector<std::string>{"A", "B"}));
}

// The world is frozen as during the countdown or on the pause screen.
TEST_F(Buttons, FrozenWorldAnimatesInRealTimeAndTheActionFollowsTheAnimation) {
  RecordingScreen* s = screen(touch_variants::kAnimated);
  // Slow enough that a dozen frames add up to practically no scaled time: any movement seen below
  // must come from real time.
  engine.time().timeScale = 0.00001f;
  GameObject* a = engine.find("A");
  auto* fx = a->getComponent<ButtonEffect>();
  kit.frame({{0, Phase::Began, kA}});  // press animation: 1 -> 0.8 over 0.1 s of real time
  kit.frames(3);
  // Three or four frames of real time, depending on whether the button ran before the screen in
  // the frame of the press; in the frozen world's time it would be nothing at all.
  EXPECT_GE(fx->_TimerAnim, 3 * kFrame - 1e-4f);
  // Worked out from the effect's own timer, so it holds for either frame count: 0.05 s gives 1 -
  // 0.2 * 0.5 = 0.9, and 0.067 s gives about 0.87.
  EXPECT_NEAR(a->transform().localScale().x, 1 - 0.2f * fx->_TimerAnim / 0.1f, 1e-3f);
  EXPECT_NEAR(a->transform().localScale().y, a->transform().localScale().x, 1e-6f);
  kit.frames(4);  // done: the pressed scale stays
  EXPECT_FALSE(fx->_ActivarScaleInicio);
  EXPECT_NEAR(a->transform().localScale().x, 0.8f, 0.02f);

  kit.frame({{0, Phase::Ended, kA}});  // release animation 0.1 s, then the action
  EXPECT_TRUE(s->acted.empty());
  // Five frames with the one of the release, about 0.083 s: still inside the 0.1 s animation, so
  // the action has to wait.
  kit.frames(4);
  EXPECT_TRUE(s->acted.empty());
  EXPECT_GT(a->transform().localScale().x, 0.8f);
  kit.frames(4);  // ~0.15 s of real time: the animation ended and the action ran
  EXPECT_EQ(s->acted, std::vector<std::string>{"A"});
  EXPECT_EQ(a->transform().localScale(), Vec3::one());
}

TEST_F(Buttons, SlidingOffAnAnimatedButtonPlaysItsRelease) {
  screen(touch_variants::kAnimated);
  GameObject* a = engine.find("A");
  auto* fx = a->getComponent<ButtonEffect>();
  kit.frame({{0, Phase::Began, kA}});
  // The finger is not lifted in this test; leaving the button is enough to request the release
  // animation.
  kit.frame({{0, Phase::Moved, kNowhere}});
  EXPECT_TRUE(fx->_ActivarScaleFin);
  // A third of a second, enough for both animations of 0.1 s one after the other.
  kit.frames(20);  // press first, then the release: back to the original scale
  EXPECT_EQ(a->transform().localScale(), Vec3::one());
  EXPECT_FALSE(fx->_ActivarScaleInicio || fx->_ActivarScaleFin);
}

TEST_F(Buttons, EffectDelaysAreTheAnimationLengthsInScaledTime) {
  GameObject* o = kit.button("Btn", {0, 0});
  o->setActive(false);
  auto* fx = o->addComponent<ButtonEffect>();
  fx->ACInicio.keys = {{0, 1}, {0.25f, 0.9f}};
  fx->ACFin.keys = {{0, 0.9f}, {0.3f, 1}};
  o->setActive(true);
  EXPECT_FLOAT_EQ(fx->setAnimacionBoton(true), 0.25f);
  EXPECT_FLOAT_EQ(fx->setAnimacionBotonEnd(true), 0.3f);
  engine.time().timeScale = 0.00001f;
  // Screens wait in scaled time while the animation runs in real time. Scaling the length by the
  // same factor, 0.3 s to 0.000003 s, makes the wait last 0.3 real seconds even in a frozen world.
  EXPECT_FLOAT_EQ(fx->setAnimacionBotonEnd(true), 0.3f * 0.00001f);

  GameObject* bare = kit.button("Bare", {3, 0});
  auto* plain = bare->addComponent<ButtonEffect>();  // no keys: no animation, no wait
  EXPECT_EQ(plain->setAnimacionBoton(true), 0.f);
  EXPECT_EQ(plain->setAnimacionBotonEnd(true), 0.f);
  kit.frame();
  EXPECT_EQ(bare->transform().localScale(), Vec3::one());
}

TEST_F(Buttons, ScaleAxesFollowTheDesignersChoice) {
  // Depth follows as soon as either axis is scaled: x alone gives (0.5, 1, 0.5). With both
  // switched off, nothing is scaled, not even depth.
  struct Case {
    bool x, y;
    Vec3 scale;
  } cases[] = {{true, true, {0.5f, 0.5f, 0.5f}}, {true, false, {0.5f, 1, 0.5f}}, {false, true, {1, 0.5f, 0.5f}},
               {false, false, {1, 1, 1}}};
  for (const Case& c : cases) {
    GameObject* o = kit.button("S", {0, 0});
    o->setActive(false);
    auto* fx = o->addComponent<ButtonEffect>();
    // A flat curve gives 0.5 at every moment, so a single frame is enough and its exact time does
    // not matter.
    fx->ACInicio.keys = {{0, 0.5f}, {1, 0.5f}};
    fx->_EscalarX = c.x;
    fx->_EscalarY = c.y;
    o->setActive(true);
    fx->setAnimacionBoton(true);
    kit.frame();
    EXPECT_EQ(o->transform().localScale(), c.scale) << c.x << c.y;
    // Removed so that the next case does not share its place with an older button of the same
    // name.
    engine.destroy(o);
  }
}

TEST_F(Buttons, ColourEffectTintsWhileAFingerIsOnTheButton) {
  GameObject* o = kit.button("Tint", kA, {2, 2});
  o->setActive(false);
  auto* fx = o->addComponent<ButtonEffect>();
  fx->_ActivarEfectoColor = true;
  fx->_Cambio_Color = {1, 0, 0, 1};
  o->setActive(true);
  auto* sprite = o->getComponent<SpriteRenderer>();
  kit.frame({{0, Phase::Began, kA}});
  EXPECT_EQ(sprite->color, (Color{1, 0, 0, 1}));
  kit.frame({{0, Phase::Moved, kNowhere}});
  EXPECT_EQ(sprite->color, (Color{1, 1, 1, 1}));
  // Coming back and then lifting on the button must also end in the original colour, not leave the
  // tint behind.
  kit.frame({{0, Phase::Moved, kA}});
  kit.frame({{0, Phase::Ended, kA}});
  EXPECT_EQ(sprite->color, (Color{1, 1, 1, 1}));
}

class ThreeImages : public Buttons {
 protected:
  // The parent carries the 2 by 2 touch area and the child carries the picture that changes. The
  // images are listed as normal, pressed, disabled, and the child is found by its name.
  EffectButton* make(bool enabled) {
    GameObject* o = kit.button("Revive", kA, {2, 2});
    o->setActive(false);
    GameObject* pic = engine.createObject("Pic", &o->transform());
    pic->addComponent<SpriteRenderer>()->size = {0.1f, 0.1f};
    pic->layer = 2;  // not a hit area of its own
    auto* b = o->addComponent<EffectButton>();
    b->_Img = {"normal.png", "pressed.png", "disabled.png"};
    b->_Name_Obj_Sprite = "Pic";
    b->enable = enabled;
    o->setActive(true);
    // Gives a finger lifted at B something to hit, so that release lands on another object and not
    // on empty space.
    kit.button("Elsewhere", kB, {2, 2});
    return b;
  }
  std::string image() { return engine.find("Revive/Pic")->getComponent<SpriteRenderer>()->texture; }
};

TEST_F(ThreeImages, PressSlideAndReleaseSwapTheImages) {
  EffectButton* b = make(true);
  kit.frame();
  EXPECT_EQ(image(), "normal.png");
  kit.frame({{0, Phase::Began, kA}});
  EXPECT_TRUE(b->isActiveThis());
  EXPECT_EQ(image(), "pressed.png");
  kit.frame({{0, Phase::Moved, kNowhere}});
  EXPECT_FALSE(b->isActiveThis());
  EXPECT_EQ(image(), "normal.png");
  kit.frame({{0, Phase::Moved, kA}});
  // Sliding back on presses the button again although no new touch began.
  EXPECT_TRUE(b->isActiveThis());
  kit.frame({{0, Phase::Ended, kB}});  // lifted over another object
  EXPECT_FALSE(b->isActiveThis());
  EXPECT_EQ(image(), "normal.png");
}

TEST_F(ThreeImages, ADisabledButtonShowsItsDisabledImageAndIgnoresTouches) {
  EffectButton* b = make(false);
  kit.frame();
  EXPECT_EQ(image(), "disabled.png");
  kit.frame({{0, Phase::Began, kA}});
  // The finger is on the button, yet it neither becomes active nor swaps its image.
  EXPECT_FALSE(b->isActiveThis());
  EXPECT_EQ(image(), "disabled.png");
}

TEST_F(Buttons, ColourFadeRunsOnRealTimeAndEndsAtRest) {
  GameObject* o = kit.button("Fade", kA);
  o->getComponent<SpriteRenderer>()->color = {1, 1, 1, 1};
  o->setActive(false);
  auto* bc = o->addComponent<ButtonController>();
  // Black against the white at rest, so the red channel alone shows how far the fade has come: 1
  // at rest, 0 fully pressed.
  bc->downColor = {0, 0, 0, 1};
  o->setActive(true);
  engine.time().timeScale = 0.00001f;
  auto* sprite = o->getComponent<SpriteRenderer>();
  bc->OnButtonDown();
  EXPECT_TRUE(bc->_pressedDown);
  kit.frames(3, 0.02f);  // 0.06 s: 60 % of the way to the pressed colour
  EXPECT_NEAR(sprite->color.r, 0.4f, 0.01f);
  kit.frames(4, 0.02f);
  EXPECT_NEAR(sprite->color.r, 0.0f, 0.01f);
  bc->OnButtonUp();
  kit.frames(2, 0.02f);
  // 0.04 s into the way back: 40 % of the distance from 0 to 1.
  EXPECT_NEAR(sprite->color.r, 0.4f, 0.01f);
  // The button counts as pressed until the fade back has finished, not just until the finger is
  // lifted.
  EXPECT_TRUE(bc->_pressedDown);
  kit.frames(5, 0.02f);
  EXPECT_EQ(sprite->color, (Color{1, 1, 1, 1}));
  EXPECT_FALSE(bc->_pressedDown);

  bc->OnButtonDown();
  kit.frames(2, 0.02f);
  o->setActive(false);  // stopped half way: back to rest at once
  EXPECT_EQ(sprite->color, (Color{1, 1, 1, 1}));
  // Zero means that no fade is running: going inactive also clears the handle, so nothing is left
  // over when the button is shown again.
  EXPECT_EQ(bc->currentCoroutine, 0);
}

TEST_F(Buttons, ToggleShowsOnOffAndNoImageWithAOneImageList) {
  GameObject* t = kit.button("Toggle", kA);
  // The controller sits on a different object from the picture it changes, so the two are linked
  // only through _btnOn.
  GameObject* holder = engine.createObject("Holder");
  auto* btn = holder->addComponent<BtnController>();
  btn->_btnOn = t;
  btn->Img_OnOff = {"on.png", "off.png"};
  auto* sprite = t->getComponent<SpriteRenderer>();
  btn->changeSprite(true);
  EXPECT_EQ(sprite->texture, "on.png");
  btn->changeSprite(false);
  EXPECT_EQ(sprite->texture, "off.png");
  btn->Img_OnOff = {"on.png"};
  btn->changeSprite(false);
  // With no second image for "off", the picture is hidden instead of changed; switching on has to
  // show it again as well as set the image.
  EXPECT_FALSE(sprite->enabled());
  btn->changeSprite(true);
  EXPECT_TRUE(sprite->enabled());
  EXPECT_EQ(sprite->texture, "on.png");
}

TEST_F(Buttons, CurvesLoadFromContentAndReadBetweenKeys) {
  GameObject* b = engine.instantiate("AnimatedButton");
  ASSERT_NE(b, nullptr);
  auto* fx = b->getComponent<ButtonEffect>();
  ASSERT_NE(fx, nullptr);
  EXPECT_FLOAT_EQ(fx->_MaxTimerAnim, 0.2f);  // the last key, keys sorted on load
  EXPECT_FLOAT_EQ(fx->ACInicio.evaluate(0.05f), 0.95f);
  // Past the last key the curve holds its final value, 1.1, and does not run on along the slope.
  EXPECT_FLOAT_EQ(fx->ACInicio.evaluate(1.f), 1.1f);
  // No release curve in the content means a length of zero, so nothing waits for it.
  EXPECT_FLOAT_EQ(fx->_MaxTimerAnimEnd, 0.f);

  // A broken curve is refused while the template is being built, before any button could play it.
  EXPECT_THROW(engine.content().buildTemplate(engine, "BadCurve", nullptr, false), ContentError);
}

}  // namespace
}  // namespace sk::test
