// Keys and pads on a touch screen: the focus's reading order and arrows, Confirm pressing the
// focused button exactly as a finger (its press and release animation, the screen's delay),
// the focus showing with keys and hiding with a touch, covered buttons left out, the last
// screen up taking the keys, Cancel as the back key. And the layout helpers: anchors to the
// view's edges, elements keeping their shape on a stretched screen, pop-ups lifted in the
// drawing order.
#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/render/TextMesh.h"
#include "ui/ButtonEffect.h"
#include "ui/ButtonFocus.h"
#include "ui/KeepShape.h"
#include "ui/ScreenAnchor.h"
#include "ui/SortingGroup.h"
#include "ui/TouchScreen.h"

namespace sk::test {

// A screen that keeps a record of what it was asked to do. `acted` holds button names in the order
// their actions ran, so a test can tell an action that ran twice from one that ran once.
class KeyScreen : public TouchScreen {
  SK_COMPONENT(KeyScreen)
 public:
  std::vector<std::string> acted;
  int backs = 0;
  // Each action captures the name's pointer by value, not the loop variable by reference, since it
  // runs long after the loop has ended. The names passed in must therefore outlive the screen, as
  // string literals do.
  void bind(std::initializer_list<const char*> names) {
    for (const char* n : names) onButton(n, [this, n] { acted.push_back(n); });
  }

 protected:
  void onBack() override { ++backs; }
};
SK_REGISTER_COMPONENT(KeyScreen)

namespace {

class Focus : public ::testing::Test {
 protected:
  void SetUp() override { log::setQuiet(true); }
  void TearDown() override { log::setQuiet(false); }

  // Row one: A B C across the top; row two: D E lower down.
  KeyScreen* grid(const TouchVariant& v = touch_variants::kMainMenu) {
    // The heights in row one differ on purpose (2, 2.2, 1.9). Sorting strictly by height would
    // read B, A, C, so the expected A, B, C holds only if near heights count as one row.
    for (auto [name, at] : {std::pair{"A", Vec2{-4, 2}}, std::pair{"B", Vec2{0, 2.2f}}, std::pair{"C", Vec2{4, 1.9f}},
                            std::pair{"D", Vec2{-2, -2}}, std::pair{"E", Vec2{2, -2}}})
      kit.button(name, at, {2, 1.5f});
    auto* s = engine.createObject("Screen")->addComponent<KeyScreen>();
    s->setVariant(v);
    s->Layer = 1 << kUiLayer;
    s->bind({"A", "B", "C", "D", "E"});
    kit.frame();
    return s;
  }
  // A key down for a frame, then up.
  void key(Control c, int held = 1) {
    // The control is set again after each beginFrame and before the engine's frame. `held` counts
    // the frames with the key down; one more frame follows with it up, so a plain key(c) takes two
    // frames.
    for (int i = 0; i < held; ++i) {
      engine.input().beginFrame();
      engine.input().setControl(c, true);
      engine.frame(kFrame);
    }
    engine.input().beginFrame();
    engine.input().setControl(c, false);
    engine.frame(kFrame);
  }
  static std::vector<std::string> names(const std::vector<GameObject*>& v) {
    std::vector<std::string> out;
    for (GameObject* o : v) out.push_back(o->name);
    return out;
  }

  // Declared before the kit, which is built from a reference to it: members are constructed in
  // this order and destroyed in reverse.
  Engine engine{SK_TEST_DIR "/content"};
  GuiKit kit{engine};
};

TEST_F(Focus, ButtonsAreReadRowByRowAndArrowsGoToTheNearestThatWay) {
  KeyScreen* s = grid();
  std::vector<GameObject*> order = ButtonFocus::buttons(*s);
  EXPECT_EQ(names(order), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  auto go = [&](const char* from, int dx, int dy) {
    return ButtonFocus::next(order, engine.find(from), dx, dy)->name;
  };
  EXPECT_EQ(go("A", 1, 0), "B");
  EXPECT_EQ(go("B", 1, 0), "C");
  EXPECT_EQ(go("C", 1, 0), "D") << "at the edge, on in reading order";
  EXPECT_EQ(go("A", -1, 0), "E") << "and round at the start";
  // From A at (-4, 2), D is 2 across and 4 down, while E is 6 across for the same drop.
  EXPECT_EQ(go("A", 0, -1), "D");
  EXPECT_EQ(go("C", 0, -1), "E");
  // From E at (2, -2), both are 2 across, but C is 3.9 up and B is 4.2.
  EXPECT_EQ(go("E", 0, 1), "C") << "C is nearer above than B";
  EXPECT_EQ(go("D", 1, 0), "E");
}

TEST_F(Focus, ConfirmPressesTheFocusedButtonAsAFingerWould) {
  KeyScreen* s = grid(touch_variants::kAnimated);
  auto* fx = engine.find("A")->addComponent<ButtonEffect>();
  // Press and release each last 0.1 s, shrinking to 0.8 and growing back, so the release ends at
  // the scale the press began with.
  fx->ACInicio.keys = {{0, 1}, {0.1f, 0.8f}};
  fx->ACFin.keys = {{0, 0.8f}, {0.1f, 1}};
  fx->awake();
  engine.input().beginFrame();
  engine.input().setControl(Control::Confirm, true);
  engine.frame(kFrame);  // the first press: A is the first focus
  kit.frame();           // the key's touch lands
  EXPECT_TRUE(fx->_ActivarScaleInicio) << "the press animation plays";
  EXPECT_EQ(s->keyFocus().focused()->name, "A");
  EXPECT_TRUE(s->acted.empty()) << "nothing until the key comes up";
  for (int i = 0; i < 10; ++i) {
    engine.input().beginFrame();
    engine.input().setControl(Control::Confirm, true);
    engine.frame(kFrame);
  }
  EXPECT_TRUE(s->acted.empty()) << "held, like a finger left on the button";
  engine.input().beginFrame();
  engine.input().setControl(Control::Confirm, false);
  engine.frame(kFrame);
  kit.frame();  // the touch lifts
  EXPECT_TRUE(s->acted.empty()) << "the action follows the release animation";
  kit.frames(8);
  // One entry, although Confirm was down for eleven frames: holding the key does not repeat the
  // press.
  EXPECT_EQ(s->acted, std::vector<std::string>{"A"});
}

TEST_F(Focus, ArrowsMoveTheShownFocusAndATouchHidesIt) {
  KeyScreen* s = grid();
  EXPECT_FALSE(s->keyFocus().visible()) << "no keys used yet";
  key(Control::MenuRight);
  EXPECT_TRUE(s->keyFocus().visible());
  EXPECT_EQ(s->keyFocus().focused()->name, "A") << "the first arrow shows where the focus is";
  key(Control::MenuRight);
  EXPECT_EQ(s->keyFocus().focused()->name, "B");
  // B stands at x 0, so D and E are equally far, 2 across and 4.2 down. The tie goes to D, the
  // earlier in reading order.
  key(Control::MenuDown);
  EXPECT_EQ(s->keyFocus().focused()->name, "D");
  // Held, an arrow repeats.
  key(Control::MenuRight, int(0.4f / kFrame) + int(0.15f / kFrame) + 2);
  // The press alone takes the focus from D to E, so resting anywhere beyond E needs at least one
  // repeat.
  EXPECT_NE(s->keyFocus().focused()->name, "E") << "it went on past E";
  kit.frame({{0, TouchPhase::Began, {0, 4}}});
  EXPECT_FALSE(s->keyFocus().visible()) << "a finger on the screen hides it";
  // C is not first in reading order, so pressing it shows that the default was used. Clearing the
  // focus matters: otherwise Confirm would press the button the arrows had left it on.
  s->focusDefault = "C";
  s->keyFocus().focus(nullptr);
  key(Control::Confirm);
  kit.frames(4);
  // A list of C alone also shows that neither the arrows nor the finger set off an action.
  EXPECT_EQ(s->acted, std::vector<std::string>{"C"}) << "Enter presses the screen's first focus";
}

TEST_F(Focus, ACoveredButtonTakesNoFocus) {
  KeyScreen* s = grid();
  // Same centre as B and larger than it. The cover is not bound to the screen, so it is not
  // expected in the list itself; it just takes B out.
  GameObject* cover = kit.button("Cover", {0, 2.2f}, {3, 3}, kUiLayer, 1);  // nearer, over B
  cover->getComponent<SpriteRenderer>()->sortingOrder = 50;
  EXPECT_EQ(names(ButtonFocus::buttons(*s)), (std::vector<std::string>{"A", "C", "D", "E"}));
}

TEST_F(Focus, TheScreenStartedLastTakesTheKeys) {
  KeyScreen* first = grid();
  kit.button("P", {0, -4}, {2, 1});
  auto* second = engine.createObject("Second")->addComponent<KeyScreen>();
  second->Layer = 1 << kUiLayer;
  second->bind({"P"});
  kit.frame();
  key(Control::Confirm);
  // key() returns before the touch it caused has run its course: the touch lands and lifts a frame
  // behind the key, so the action needs these further frames.
  kit.frames(4);
  EXPECT_EQ(second->acted, std::vector<std::string>{"P"});
  EXPECT_TRUE(first->acted.empty());
  // The second screen's record is checked before this point because its pointer is not valid once
  // the object is destroyed.
  engine.destroy(&second->gameObject());
  kit.frame();
  key(Control::Confirm);
  kit.frames(4);
  EXPECT_EQ(first->acted, std::vector<std::string>{"A"}) << "with the second gone, the first has them again";
}

TEST_F(Focus, CancelIsTheBackKeyAndAScreenGoingLiftsItsKeyTouch) {
  KeyScreen* s = grid();
  // Three frames down must count as one back: it answers the key going down, not its being down.
  key(Control::Cancel, 3);
  EXPECT_EQ(s->backs, 1) << "once per press";
  engine.input().beginFrame();
  engine.input().setControl(Control::Confirm, true);
  engine.frame(kFrame);
  kit.frame();
  ASSERT_EQ(engine.input().touchCount(), 1);
  // Confirm is still held here, so the lift seen below comes from the screen's going and not from
  // the key being released.
  engine.destroy(&s->gameObject());
  kit.frames(2);
  ASSERT_EQ(engine.input().touchCount(), 1);
  EXPECT_EQ(engine.input().touch(0).phase, TouchPhase::Ended) << "the key's touch lifts as its screen goes";
  kit.frame();
  EXPECT_EQ(engine.input().touchCount(), 0) << "no key touch is left behind on the next screen";
}

// ---- layout helpers ----

TEST_F(Focus, AnchorsKeepToTheViewsEdgesAtAnyShape) {
  // The anchor runs from -1 to 1 on each axis and is scaled by the view's half size; the offset is
  // then added in world units. At 1280x720 the half width is 5 * 1280 / 720 = 8.8889, so x is
  // -8.8889 + 0.8 = -8.0889 and y is 5 - 0.8 = 4.2.
  struct Case {
    float w, h;
    Vec2 anchor, offset, expect;
  };
  // The GUI camera at the origin, half height 5.
  for (Case c : std::vector<Case>{{1280, 720, {-1, 1}, {0.8f, -0.8f}, {-8.0889f, 4.2f}},
                                  {800, 600, {-1, 1}, {0.8f, -0.8f}, {-5.8667f, 4.2f}},
                                  {2560, 1080, {1, -1}, {-1, 1}, {10.8519f, -4}},
                                  {800, 600, {0.5f, 0}, {0, 0}, {3.3333f, 0}}}) {
    SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
    engine.input().setScreenSize(c.w, c.h);
    GameObject* o = engine.createObject("Anchored");
    o->transform().setPosition({0, 0, 3});
    auto* a = o->addComponent<ScreenAnchor>();
    a->anchor = c.anchor;
    a->offset = c.offset;
    a->apply();
    EXPECT_NEAR(o->transform().position().x, c.expect.x, 1e-3);
    EXPECT_NEAR(o->transform().position().y, c.expect.y, 1e-3);
    EXPECT_EQ(o->transform().position().z, 3) << "its depth stays";
    engine.destroy(o);
    kit.frame();
  }
}

TEST_F(Focus, ElementsKeepTheirShapeOnAStretchedScreenAndPopUpsDrawOver) {
  // The screen is stretched along x alone, and the button must end up with equal scales, the
  // smaller of the screen's two: 0.8 against 1 gives 0.8, 1.4 against 1 gives 1. So it shrinks to
  // fit a narrow screen but does not grow on a wide one.
  for (auto [sx, expect] : std::vector<std::pair<float, float>>{{0.8f, 0.8f}, {1.4f, 1.f}, {1.f, 1.f}}) {
    SCOPED_TRACE(sx);
    GameObject* screen = engine.createObject("Stretched");
    GameObject* button = kit.button("Round", {0, 0}, {1, 1}, kUiLayer, 2, &screen->transform());
    button->addComponent<KeepShape>();
    screen->transform().setLocalScale({sx, 1, 1});
    kit.frame();
    Vec3 w = button->transform().lossyScale();
    EXPECT_NEAR(w.x, expect, 1e-4);
    EXPECT_NEAR(w.y, expect, 1e-4);
    engine.destroy(screen);
    kit.frame();
  }
  GameObject* popup = engine.createObject("Popup");
  // Built while inactive, so the child's own order and the group's offset are both set before the
  // group starts. Activation then adds them, 1 + 100 = 101, with no frame run in between.
  popup->setActive(false);
  GameObject* back = kit.button("Back", {0, 0}, {4, 4}, kUiLayer, 2, &popup->transform());
  back->getComponent<SpriteRenderer>()->sortingOrder = 1;
  popup->addComponent<SortingGroup>()->sortingOffset = 100;
  popup->setActive(true);
  EXPECT_EQ(back->getComponent<SpriteRenderer>()->sortingOrder, 101);
}

}  // namespace
}  // namespace sk::test
