// The same session in a window, driven by keys alone and then by a game controller alone (SDL's
// virtual joystick): Enter or the pad's A press the focused button, arrows or the d-pad move the
// focus, Escape or B go back; the pause key and the pad's Start pause a run.
#include <gtest/gtest.h>

#include <SDL.h>

#include "FrontKit.h"
#include "platform/window/SdlInput.h"
#include "run/Game.h"
#include "ui/ButtonFocus.h"
#include "ui/TouchScreen.h"

namespace sk::test {
namespace {

eGameState runState(FrontWorld& w) {
  GameObject* g = w.engine->find("Game");
  return g ? g->getComponent<Game>()->getGameState() : eGameState::end;
}

// Frames until the run plays, or the limit.
bool untilPlay(FrontWorld& w) { return w.until([&] { return runState(w) == eGameState::play; }, 8); }

// What a player's hand does: press, hold a few frames, let go.
class Hands {
 public:
  explicit Hands(FrontWorld& w) : w_(w) {}
  virtual ~Hands() = default;
  virtual void down(const char* what) = 0;
  virtual void up(const char* what) = 0;
  void tap(const char* what) {
    down(what);
    w_.frames(3);
    up(what);
    w_.frames(3);
  }

 protected:
  FrontWorld& w_;
};

class Keys : public Hands {
 public:
  using Hands::Hands;
  void down(const char* key) override { w_.window->key(SDL_GetKeyFromName(key), key, true); }
  void up(const char* key) override { w_.window->key(SDL_GetKeyFromName(key), key, false); }
};

class Pad : public Hands {
 public:
  explicit Pad(FrontWorld& w) : Hands(w) {
    // The test's window is hidden and has no focus; a player's would.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index_ < 0 || !SDL_IsGameController(index_)) return;
    js_ = SDL_JoystickOpen(index_);
    w_.window->input().openDevices();
  }
  ~Pad() override {
    if (js_) SDL_JoystickClose(js_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
  }
  bool ok() const { return js_ != nullptr; }
  void down(const char* button) override { set(button, 1); }
  void up(const char* button) override { set(button, 0); }

 private:
  void set(const char* button, int v) {
    SDL_JoystickSetVirtualButton(js_, SDL_GameControllerGetButtonFromString(button), Uint8(v));
  }
  int index_ = -1;
  SDL_Joystick* js_ = nullptr;
};

struct Names {
  const char* press;  // Enter / A
  const char* back;   // Escape / B
  const char* pause;  // Escape / Start
  const char* right;  // arrow / d-pad
};

// The player's path, the same for both hands.
void ride(FrontWorld& w, Hands& h, const Names& n) {
  ASSERT_TRUE(w.untilScene("SceneWorkShop", 5));
  w.frames(5);
  h.tap(n.press);  // Play is the menu's first focus
  ASSERT_TRUE(w.untilScene("SceneModeSelection", 2));
  w.frames(3);
  h.tap(n.press);  // one way
  ASSERT_TRUE(w.untilScene("SceneInputSelection", 2));
  w.frames(3);
  // The focus shows now that the keys are in use.
  auto* screen = w.engine->findObjectOfType<TouchScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->keyFocus().visible());
  ASSERT_NE(screen->keyFocus().focused(), nullptr);
  EXPECT_EQ(screen->keyFocus().focused()->name, "btn_play");
  h.tap(n.press);
  ASSERT_TRUE(w.untilScene("SceneInGame", 2));
  w.frames(30);
  h.tap(n.press);  // the first run's tutorial card
  ASSERT_TRUE(untilPlay(w));
  w.frames(20);
  h.tap(n.pause);
  ASSERT_EQ(runState(w), eGameState::pause);
  w.frames(5);
  h.tap(n.back);  // the back key on the pause screen resumes
  ASSERT_TRUE(untilPlay(w)) << "the countdown, then the ride";
  w.frames(20);
  h.tap(n.pause);
  ASSERT_EQ(runState(w), eGameState::pause);
  w.frames(5);
  h.tap(n.right);  // resume, restart, main menu
  h.tap(n.right);
  auto* pause = w.engine->findObjectOfType<TouchScreen>();
  ASSERT_NE(pause, nullptr);
  ASSERT_NE(pause->keyFocus().focused(), nullptr);
  EXPECT_EQ(pause->keyFocus().focused()->name, "btn_mainmenu");
  h.tap(n.press);
  w.frames(5);
  ASSERT_NE(device::OverlayScreens::instance().findKind("interstitial"), nullptr) << "an advertisement first";
  h.tap(n.press);  // closes it
  EXPECT_TRUE(w.untilScene("SceneWorkShop", 2));
}

TEST(WindowSession, KeysAlone) {
  FrontWorld w("ScenePreLoading", FrontSetup().inWindow());
  if (!w.skipped.empty()) GTEST_SKIP() << w.skipped;
  Keys keys(w);
  ride(w, keys, {"Return", "Escape", "Escape", "Right"});
}

TEST(WindowSession, AGameControllerAlone) {
  FrontWorld w("ScenePreLoading", FrontSetup().inWindow());
  if (!w.skipped.empty()) GTEST_SKIP() << w.skipped;
  Pad pad(w);
  if (!pad.ok()) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
  ride(w, pad, {"a", "b", "start", "dpright"});
}

}  // namespace
}  // namespace sk::test
