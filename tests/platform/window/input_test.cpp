// Desktop and touch input through the SDL translation: keys and pads onto the run's controls,
// remapping kept in the preferences, the mouse and fingers as touches with phases, tilt keys.
// Events are built by hand, so no window is needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/window/KeyMap.h"
#include "platform/window/SdlInput.h"

namespace sk {
namespace {

// Sets only the type, the symbol and the state. e{} zeroes everything else, including the repeat
// count, so the event is a first press and not an auto-repeat.
SDL_Event keyEvent(SDL_Keycode k, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}
// x and y are window points counted from the top left, as SDL reports them. The button is the left
// one; a test that needs another overwrites the field afterwards.
SDL_Event mouseButton(int x, int y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event mouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
// x and y are fractions of the window from 0 to 1, with y growing downwards. id is SDL's own
// finger number, which is not the fingerId the game sees.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Events go into `in`, and the results are read back from engine.input(), so each test checks what
// the game itself would see. Every test gets a new engine with empty preferences.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Tests of one process
    // share the name, so the folder is emptied before use.
    dir = std::filesystem::temp_directory_path() / ("sk_input_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The preferences must be open before loadBindings(), which reads the stored bindings from
    // them. A failed ASSERT here makes GoogleTest skip the test body, though TearDown still runs
    // with `in` null.
    ASSERT_TRUE(engine.prefs().open((dir / "prefs.sqlite").string()));
    in = std::make_unique<SdlInput>(engine);
    in->loadBindings();
    // The drawable size comes first, then the window size. With both equal, a window point is one
    // pixel, and tests that don't care about scaling can use plain numbers.
    in->setSizes(1280, 720, 1280, 720);
  }
  void TearDown() override {
    // `in` was built on the engine, so it goes first. The member order below, engine before in,
    // gives the same order at destruction.
    in.reset();
    std::filesystem::remove_all(dir);
  }
  // One frame with these events.
  void frame(std::initializer_list<SDL_Event> events, float dt = 1.f / 60.f) {
    // Events count only between beginFrame() and endFrame(). An empty list is still a full frame:
    // whatever is held stays held, phases move on, and dt drives the tilt keys.
    in->beginFrame();
    for (const SDL_Event& e : events) in->handle(e);
    in->endFrame(dt);
  }
  const Input& input() { return engine.input(); }

  std::filesystem::path dir;
  Engine engine;
  std::unique_ptr<SdlInput> in;
};

// Each key goes through three frames: pressed, held and released. The release also leaves nothing
// down for the next key in the table.
TEST_F(InputTest, DefaultKeysDriveTheControls) {
  struct Case {
    SDL_Keycode key;
    Control control;
  };
  const Case cases[] = {
      {SDLK_UP, Control::Accelerate}, {SDLK_w, Control::Accelerate}, {SDLK_DOWN, Control::Brake},
      {SDLK_s, Control::Brake},       {SDLK_LEFT, Control::Left},    {SDLK_a, Control::Left},
      {SDLK_RIGHT, Control::Right},   {SDLK_d, Control::Right},      {SDLK_SPACE, Control::Nitro},
      {SDLK_h, Control::Horn},        {SDLK_p, Control::Pause},      {SDLK_c, Control::Camera},
      {SDLK_ESCAPE, Control::Back},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    frame({keyEvent(c.key, true)});
    // The loop stops at the ride controls because one key may also drive a screen control: Up is
    // both Accelerate and MenuUp, Space both Nitro and Confirm. The screen half is checked in the
    // next test.
    for (int other = 0; other < kRideControlCount; ++other)
      EXPECT_EQ(input().control(Control(other)), Control(other) == c.control) << "control " << other;
    EXPECT_TRUE(input().controlPressed(c.control));
    frame({});
    EXPECT_TRUE(input().control(c.control)) << "held";
    EXPECT_FALSE(input().controlPressed(c.control)) << "pressed only on the first frame";
    frame({keyEvent(c.key, false)});
    EXPECT_FALSE(input().control(c.control));
  }
}

// On the screens: arrows and WASD move the focus, Enter and Space press, Escape and Backspace
// go back; none of them reaches another screen control.
TEST_F(InputTest, DefaultKeysDriveTheScreenControls) {
  struct Case {
    SDL_Keycode key;
    Control control;
  };
  const Case cases[] = {
      {SDLK_UP, Control::MenuUp},       {SDLK_w, Control::MenuUp},         {SDLK_DOWN, Control::MenuDown},
      {SDLK_LEFT, Control::MenuLeft},   {SDLK_RIGHT, Control::MenuRight},  {SDLK_RETURN, Control::Confirm},
      {SDLK_KP_ENTER, Control::Confirm}, {SDLK_SPACE, Control::Confirm},   {SDLK_ESCAPE, Control::Cancel},
      {SDLK_BACKSPACE, Control::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    frame({keyEvent(c.key, true)});
    // Starts where the ride controls end, so Space giving Nitro along with Confirm is no failure
    // here.
    for (int other = kRideControlCount; other < int(Control::Count); ++other)
      EXPECT_EQ(input().control(Control(other)), Control(other) == c.control) << "control " << other;
    EXPECT_EQ(input().keyPressedName(), SDL_GetKeyName(c.key));
    frame({keyEvent(c.key, false)});
    // The name belongs to the frame of the press; a frame that only releases the key reports an
    // empty one.
    EXPECT_EQ(input().keyPressedName(), "");
  }
}

TEST_F(InputTest, EscapeIsTheBackKeyForOneFrame) {
  frame({keyEvent(SDLK_ESCAPE, true)});
  EXPECT_TRUE(input().backPressed());
  frame({});
  EXPECT_FALSE(input().backPressed()) << "held, it does not repeat";
  // Escape is let go first, so that the back press two lines down can only come from the other
  // key.
  frame({keyEvent(SDLK_ESCAPE, false)});
  frame({keyEvent(SDLK_AC_BACK, true)});  // the Android back key
  EXPECT_TRUE(input().backPressed());
}

// At the end of the frame the key is already up, so looking only at the final key state would lose
// the tap. The press has to be remembered for that frame and dropped in the next.
TEST_F(InputTest, AKeyTappedWithinOneFrameStillCounts) {
  frame({keyEvent(SDLK_h, true), keyEvent(SDLK_h, false)});
  EXPECT_TRUE(input().controlPressed(Control::Horn));
  frame({});
  EXPECT_FALSE(input().control(Control::Horn));
}

TEST_F(InputTest, RemappingIsStoredAndReadBack) {
  std::string err;
  // A binding is the control's name, an equals sign and a comma-separated list. The part after the
  // sign is stored as written under KeyMap_ or, when the second argument is true, PadMap_,
  // followed by the control's name.
  ASSERT_TRUE(in->remap("Accelerate=I,Keypad 8", false, &err)) << err;
  EXPECT_EQ(engine.prefs().getString("KeyMap_Accelerate"), "I,Keypad 8");
  ASSERT_TRUE(in->remap("Nitro=rightshoulder", true, &err)) << err;
  EXPECT_EQ(engine.prefs().getString("PadMap_Nitro"), "rightshoulder");

  // A fresh input (the next start) reads the stored keys: I accelerates, Up no longer does.
  SdlInput again(engine);
  // This input shares only the engine's preferences with `in`, so whatever it knows of the
  // remapping came through storage.
  again.loadBindings();
  EXPECT_TRUE(again.keyMap().keyBound(int(Control::Accelerate), SDLK_i));
  EXPECT_TRUE(again.keyMap().keyBound(int(Control::Accelerate), SDLK_KP_8));
  // A stored list replaces the control's defaults and is not added to them.
  EXPECT_FALSE(again.keyMap().keyBound(int(Control::Accelerate), SDLK_UP));
  EXPECT_TRUE(again.keyMap().padButtonBound(int(Control::Nitro), SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
  EXPECT_FALSE(again.keyMap().padButtonBound(int(Control::Nitro), SDL_CONTROLLER_BUTTON_B));
  EXPECT_TRUE(again.keyMap().keyBound(int(Control::Brake), SDLK_DOWN)) << "others keep their defaults";

  in->loadBindings();
  frame({keyEvent(SDLK_i, true)});
  EXPECT_TRUE(input().control(Control::Accelerate));
}

TEST_F(InputTest, BadRemapsChangeNothing) {
  // In turn: no equals sign, an unknown control, no key, a good key beside an unknown one, and no
  // control name. The fourth must be refused whole; taking just the Up would be a half-applied
  // binding.
  const char* bad[] = {"Accelerate", "Fly=Up", "Accelerate=", "Accelerate=Up,NoSuchKey", "=W"};
  for (const char* binding : bad) {
    std::string err;
    EXPECT_FALSE(in->remap(binding, false, &err)) << binding;
    EXPECT_FALSE(err.empty()) << binding;
  }
  std::string err;
  EXPECT_FALSE(in->remap("Nitro=jetpack", true, &err));
  // hasKey() is asked instead of getString(), as it tells a key that was never written from one
  // holding empty text.
  EXPECT_FALSE(engine.prefs().hasKey("KeyMap_Accelerate"));
  EXPECT_FALSE(engine.prefs().hasKey("PadMap_Nitro"));
  EXPECT_TRUE(in->keyMap().keyBound(int(Control::Accelerate), SDLK_UP));
}

TEST_F(InputTest, AnUnreadableStoredBindingKeepsTheDefault) {
  engine.prefs().setString("KeyMap_Brake", "Nonsense Key");
  engine.prefs().setString("PadMap_Brake", "wing");
  LogCapture logs;
  // The capture still receives the warning while the log is quiet, which the last check needs.
  // Quiet is switched off right after the load so that it doesn't leak into later tests.
  log::setQuiet(true);
  KeyMap map;
  map.load(engine.prefs());
  log::setQuiet(false);
  EXPECT_TRUE(map.keyBound(int(Control::Brake), SDLK_DOWN));
  EXPECT_TRUE(map.padButtonBound(int(Control::Brake), SDL_CONTROLLER_BUTTON_X));
  EXPECT_TRUE(logs.contains("KeyMap_Brake")) << logs.text();
}

TEST_F(InputTest, TheMouseIsFingerZeroWithPhases) {
  // A high-DPI window: 1280x720 points drawn on 2560x1440 pixels; touches are drawable pixels
  // from the bottom left.
  in->setSizes(2560, 1440, 1280, 720);
  frame({mouseButton(100, 600, true)});
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().touch(0).fingerId, 0);
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Began);
  // Two pixels per point: 100 becomes 200, and 600 from the top becomes 1200, which is 1440 - 1200
  // = 240 from the bottom.
  EXPECT_FLOAT_EQ(input().touch(0).position.x, 200);
  EXPECT_FLOAT_EQ(input().touch(0).position.y, 1440 - 1200);

  frame({});
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Stationary);

  frame({mouseMove(110, 590)});
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Moved);
  // The mouse went 10 points right and 10 up. SDL's y fell from 600 to 590, but touch y grows
  // upwards, so both deltas are +20 pixels.
  EXPECT_FLOAT_EQ(input().touch(0).deltaPosition.x, 20);
  EXPECT_FLOAT_EQ(input().touch(0).deltaPosition.y, 20);

  frame({mouseButton(110, 590, false)});
  // An ended touch stays in the list for one frame so that its release can be seen, and leaves in
  // the next.
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Ended);
  frame({});
  EXPECT_EQ(input().touchCount(), 0);

  // Moving without a button is no touch; nor is the right button.
  SDL_Event right = mouseButton(5, 5, true);
  right.button.button = SDL_BUTTON_RIGHT;
  frame({mouseMove(50, 50), right});
  EXPECT_EQ(input().touchCount(), 0);
}

// A touch has one phase per frame, so a press and release arriving together are spread over two:
// Began now, Ended held back to the next frame. The position is already that of the release, 650.
TEST_F(InputTest, AClickWithinOneFrameBeginsThenEndsNextFrame) {
  frame({mouseButton(640, 360, true), mouseButton(650, 360, false)});
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Began) << "the press handlers see it";
  EXPECT_FLOAT_EQ(input().touch(0).position.x, 650);
  frame({});
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Ended);
  frame({});
  EXPECT_EQ(input().touchCount(), 0);
}

TEST_F(InputTest, FingersKeepTheirOwnTouches) {
  frame({finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 91, 0.75f, 0.9f)});
  ASSERT_EQ(input().touchCount(), 2);
  int a = input().touch(0).fingerId, b = input().touch(1).fingerId;
  EXPECT_NE(a, b);
  EXPECT_NE(a, 0) << "0 is the mouse";
  // 0.75 * 1280 = 960, and y is flipped: (1 - 0.9) * 720 = 72. The tolerance is there because 0.9f
  // is not exact.
  EXPECT_FLOAT_EQ(input().touch(1).position.x, 960);
  EXPECT_NEAR(input().touch(1).position.y, 72, 0.01);

  frame({finger(SDL_FINGERMOTION, 91, 0.8f, 0.9f), finger(SDL_FINGERUP, 1234, 0.1f, 0.1f)});
  ASSERT_EQ(input().touchCount(), 2) << "an unknown finger lifting changes nothing";
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input().touch(1).phase, TouchPhase::Moved);

  // The lifted finger keeps index 0 for its last frame; then the other one moves down from index 1
  // to 0. Only fingerId follows a finger across frames, an index does not.
  frame({finger(SDL_FINGERUP, 77, 0.25f, 0.5f)});
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input().touch(1).fingerId, b);
  frame({});
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().touch(0).fingerId, b);

  // Losing the focus cancels what is held, so nothing sticks.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // Up is pressed and the second finger is still down when the focus goes. No key-up or finger-up
  // event follows, so the focus event alone must release them.
  frame({keyEvent(SDLK_UP, true)});
  frame({focus});
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Canceled);
  EXPECT_FALSE(input().control(Control::Accelerate));
}

TEST_F(InputTest, TiltKeysLeanTheDeviceGradually) {
  // Lying flat with nothing held.
  frame({});
  EXPECT_FLOAT_EQ(input().acceleration().x, 0);
  EXPECT_FLOAT_EQ(input().acceleration().z, -1);
  // E leans right at kTiltRate per second up to kKeyTilt.
  frame({keyEvent(SDLK_e, true)}, 0.1f);
  EXPECT_NEAR(input().acceleration().x, SdlInput::kTiltRate * 0.1f, 1e-5);
  // Held for 0.6 seconds in all by now, the lean must stop at the limit exactly and not run past
  // it.
  frame({}, 0.5f);
  EXPECT_NEAR(input().acceleration().x, SdlInput::kKeyTilt, 1e-5);
  // Released, it comes back; Q leans left.
  frame({keyEvent(SDLK_e, false)}, 1.f);
  EXPECT_NEAR(input().acceleration().x, 0, 1e-5);
  frame({keyEvent(SDLK_q, true)}, 1.f);
  EXPECT_NEAR(input().acceleration().x, -SdlInput::kKeyTilt, 1e-5);
}

// A virtual game controller stands in for a real one.
TEST_F(InputTest, GameControllerButtonsTriggersAndStick) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0 || !SDL_IsGameController(index)) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
  }
  // Called once the virtual device is attached, so that there is a controller to open.
  in->openDevices();
  SDL_Joystick* js = SDL_JoystickOpen(index);
  ASSERT_NE(js, nullptr);
  // Copies the virtual values into SDL's joystick and controller state, then runs a frame. That
  // order matters: a frame run first would still see the previous values. No controller event is
  // passed to handle().
  auto settle = [&] {
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    frame({});
  };
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
  settle();
  EXPECT_TRUE(input().control(Control::Accelerate));
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 0);
  // Axes run from -32768 to 32767, so 30000 is a trigger pulled about nine tenths of the way.
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
  settle();
  EXPECT_FALSE(input().control(Control::Accelerate));
  EXPECT_TRUE(input().control(Control::Brake)) << "the left trigger brakes";
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, -32000);
  settle();
  EXPECT_TRUE(input().control(Control::Left));
  EXPECT_LT(input().acceleration().x, -0.4f) << "the stick tilts too";
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
  settle();
  EXPECT_FALSE(input().control(Control::Left));
  EXPECT_FALSE(input().control(Control::Right));
  SDL_JoystickClose(js);
  in.reset();  // closes its controllers before the virtual device goes
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace sk
