// The same session in a window, driven by keys alone and then by a game controller alone (SDL's
// virtual joystick): Enter or the pad's A press the focused button, arrows or the d-pad move the
// focus, Escape or B go back; the pause key and the pad's Start pause a run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <fstream>

#include "FrontKit.h"
#include "platform/Files.h"
#include "platform/window/SdlInput.h"
#include "frontend/GuiMainMenu.h"
#include "frontend/GuiWorkShop.h"
#include "market/CoinStock.h"
#include "run/Game.h"
#include "run/GuiEndGame.h"
#include "run/GuiRevive.h"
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


// Arrow keys until the focus of screen S rests on `name`, as a player steers it there.
template <class S>
bool focusOn(FrontWorld& w, Keys& keys, const std::string& name) {
  for (int i = 0; i < 24; ++i) {
    S* screen = w.engine->findObjectOfType<S>();
    if (!screen) return false;
    GameObject* f = screen->keyFocus().focused();
    if (f && f->name == name && screen->keyFocus().visible()) return true;
    GameObject* target = nullptr;
    w.engine->visit([&](GameObject& g) {
      if (g.name == name && g.activeInHierarchy()) target = &g;
      return !target;
    });
    Vec3 world;
    Vec2 from{0, 0}, to{0, 0};
    if (f) ButtonFocus::centre(*f, world, from);
    if (target) ButtonFocus::centre(*target, world, to);
    float dx = to.x - from.x, dy = to.y - from.y;
    keys.tap(std::fabs(dx) > std::fabs(dy) ? (dx > 0 ? "Right" : "Left") : (dy > 0 ? "Up" : "Down"));
  }
  return false;
}

// The loop that pays, by keys alone: the garage's engine upgrade, a run ridden into traffic,
// the revive refused, the end screen's coins and its video, and back to the showroom.
TEST(WindowSession, TheGarageAndARunThatPaysByKeysAlone) {
  FrontWorld w("ScenePreLoading", FrontSetup().inWindow().before([](Engine& e) {
    std::ofstream(e.dataDir() + "/inventory.json")
        << R"({ "Key": "skarnorid-inventory-1", "Reward Date": "12/24/2026 23:29:01",
                "Currencies": { "coin": { "Stock": "100000" } } })";
    e.random().seed(3);
  }));
  if (!w.skipped.empty()) GTEST_SKIP() << w.skipped;
  Keys keys(w);
  ASSERT_TRUE(w.untilScene("SceneWorkShop", 5));
  w.frames(5);
  EXPECT_EQ(Market::coinStock(), 100000);

  ASSERT_TRUE(focusOn<GuiMainMenu>(w, keys, "btn_Motorcycle"));
  keys.tap("Return");
  w.frames(30);
  auto* garage = w.engine->findObjectOfType<GuiWorkShop>();
  ASSERT_TRUE(garage);
  ASSERT_TRUE(garage->_BotoneraMotos->activeInHierarchy());
  ASSERT_TRUE(focusOn<GuiWorkShop>(w, keys, "btn_UpgradeSpeed"));
  keys.tap("Return");
  w.frames(30);
  ASSERT_TRUE(garage->popupOpen());
  ASSERT_TRUE(focusOn<GuiWorkShop>(w, keys, "btn_YesPopup")) << "the pop-up's buttons take the focus";
  keys.tap("Return");
  w.frames(30);
  EXPECT_FALSE(garage->popupOpen());
  const double afterUpgrade = Market::coinStock();
  EXPECT_LT(afterUpgrade, 100000);
  auto* store = Market::Store::Instance();
  ePlayerCarType car = Configuration::Instance().getPlayerCarType();
  EXPECT_EQ(store->FindUpgradeTicket(int(car), int(eUpgradeType::Engine))->upgradeLevel(), 1);
  ASSERT_TRUE(focusOn<GuiWorkShop>(w, keys, "btn_Next"));
  keys.tap("Return");
  w.frames(30);
  ASSERT_TRUE(focusOn<GuiMainMenu>(w, keys, "btn_play"));
  keys.tap("Return");
  ASSERT_TRUE(w.untilScene("SceneModeSelection", 2));
  w.frames(3);
  keys.tap("Return");  // one way
  ASSERT_TRUE(w.untilScene("SceneInputSelection", 2));
  w.frames(3);
  keys.tap("Return");
  ASSERT_TRUE(w.untilScene("SceneInGame", 2));
  w.frames(30);
  keys.tap("Return");  // the tutorial card
  ASSERT_TRUE(untilPlay(w));

  // Full throttle in the lane until the traffic ends the ride.
  keys.down("Up");
  ASSERT_TRUE(w.until([&] { return runState(w) == eGameState::revive; }, 60)) << "a crash";
  keys.up("Up");
  ASSERT_TRUE(w.until([&] { return w.engine->findObjectOfType<GuiRevive>() != nullptr; }, 6));
  w.frames(10);
  ASSERT_TRUE(focusOn<GuiRevive>(w, keys, "btn_revive_no"));
  keys.tap("Return");
  ASSERT_TRUE(w.until([&] { return w.engine->findObjectOfType<GuiEndGame>() != nullptr; }, 3));
  w.frames(10);
  Game* game = Game::instance(*w.engine);
  ASSERT_TRUE(game);
  const double credited = std::floor(double(game->getScore()) * double(game->getMultiplier()) * double(game->getCoeficienteMoney()));
  EXPECT_GT(credited, 0);
  EXPECT_EQ(Market::coinStock(), afterUpgrade + credited);

  ASSERT_TRUE(focusOn<GuiEndGame>(w, keys, "btn_AdsReward"));
  keys.tap("Return");
  auto* end = w.engine->findObjectOfType<GuiEndGame>();
  ASSERT_TRUE(w.until([&] { return end->rewardPopupShown(); }, 15)) << "the video watched to its end";
  EXPECT_EQ(Market::coinStock(), afterUpgrade + 2 * credited);
  ASSERT_TRUE(focusOn<GuiEndGame>(w, keys, "popup-reward"));
  keys.tap("Return");
  w.frames(10);
  ASSERT_TRUE(focusOn<GuiEndGame>(w, keys, "btn_mainmenu"));
  keys.tap("Return");
  w.frames(5);
  ASSERT_NE(device::OverlayScreens::instance().findKind("interstitial"), nullptr) << "an advertisement first";
  keys.tap("Return");
  ASSERT_TRUE(w.untilScene("SceneWorkShop", 3));
  w.frames(10);
  auto file = nlohmann::json::parse(*files::read(w.dir + "/inventory.json"));
  EXPECT_EQ(file["Currencies"]["coin"]["Stock"], std::to_string(int64_t(afterUpgrade + 2 * credited)));
}

}  // namespace
}  // namespace sk::test
