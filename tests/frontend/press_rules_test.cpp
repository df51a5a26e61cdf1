// The menus' press rules, delays and the settings their buttons write, on the shipped screens:
// a finger that begins on one button and ends on another, the input screen's release rule, how
// long after the release each screen acts, and what each choice stores.
#include <gtest/gtest.h>

#include "FrontKit.h"
#include "core/Configuration.h"
#include "core/Enums.h"
#include "platform/render/SpriteRenderer.h"

namespace sk::test {
namespace {

Configuration& cfg() { return Configuration::Instance(); }

// A finger down on `from`, lifted over `to`, then time for any delay and the scene load.
void gesture(FrontWorld& w, const std::string& from, const std::string& to) {
  Vec2 a = w.at(from), b = w.at(to);
  w.press(a);
  if (from != to) {
    w.engine->input().beginFrame();
    w.engine->input().touchEvent(1, TouchPhase::Moved, b);
    w.engine->frame(kFrame);
  }
  w.release(b);
  w.frames(20);
}

struct Rule {
  const char* screen;
  const char* scene;
  const char* press;
  const char* release;
  const char* sceneAfter;  // where the player is after the gesture
  std::function<void()> check;
};

TEST(MenuPressRules, BeginningOnOneButtonAndEndingOnAnother) {
  using M = eInputMode;
  const std::vector<Rule> rules = {
      // Main menu: the release acts only over the object pressed.
      {"main menu, same button", "SceneWorkShop", "btn_play", "btn_play", "SceneModeSelection", nullptr},
      {"main menu, another button", "SceneWorkShop", "btn_play", "btn_Option", "SceneWorkShop", nullptr},
      // Mode and difficulty screens: the same.
      {"mode, same button", "SceneModeSelection", "btn_twoway", "btn_twoway", "SceneInputSelection",
       [] { EXPECT_EQ(cfg().getGameMode(), eGameMode::TwoWay); }},
      {"mode, another button", "SceneModeSelection", "btn_oneway", "btn_twoway", "SceneModeSelection",
       [] { EXPECT_EQ(cfg().getGameMode(), eGameMode::OneWay); }},
      {"difficulty, same button", "SceneDifficultySelection", "btn_hard", "btn_hard", "SceneInputSelection",
       [] {
         EXPECT_EQ(cfg().getRaceModeDifficult(), eIALevel::Hard);
         EXPECT_EQ(cfg().getGameMode(), eGameMode::Race);
       }},
      {"difficulty, another button", "SceneDifficultySelection", "btn_easy", "btn_hard", "SceneDifficultySelection",
       [] { EXPECT_EQ(cfg().getRaceModeDifficult(), eIALevel::Basic); }},
      // The input screen: whatever button is under the finger as it lifts acts.
      {"input, scheme pressed, another released", "SceneInputSelection", "btn_inputmode1", "btn_inputmode3",
       "SceneInputSelection",
       [] { EXPECT_EQ(cfg().getInputMode(), (sInputMode{M::accelerateAutomatic, M::turnTouchArea})); }},
      {"input, play pressed, back released", "SceneInputSelection", "btn_play", "btn_back", "SceneModeSelection",
       [] { EXPECT_FALSE(cfg().getInputSelectionShowed()); }},
      // The animated screens act on the button the finger lifts over.
      {"race level, one race pressed, tournament released", "SceneMode1Vs1", "btn_Mirror", "btn_Tournament", "SceneInGame",
       [] { EXPECT_EQ(cfg().getGameMode(), eGameMode::RaceT); }},
      {"time, day pressed, night released", "SceneTimeSelection", "btn_day", "btn_night", "SceneInputSelection",
       [] { EXPECT_TRUE(cfg().getNightMode()); }},
      // The options screen: only over the object pressed.
      {"options, another button", "SceneOptions", "btn_inputmode1", "btn_inputmode3", "SceneOptions",
       [] { EXPECT_EQ(cfg().getInputMode(), sInputMode{}); }},
      {"options, same button", "SceneOptions", "btn_inputmode1", "btn_inputmode1", "SceneOptions",
       [] { EXPECT_EQ(cfg().getInputMode(), (sInputMode{M::accelerateTouchArea, M::turnAccelerometer})); }},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.screen);
    FrontWorld w(r.scene);
    w.frames(2);
    gesture(w, r.press, r.release);
    EXPECT_EQ(w.engine->sceneName(), r.sceneAfter);
    if (r.check) r.check();
  }
}

// How long after the release each screen acts, in the game's scaled time: 0.02 s on the menus,
// the release animation's length (0.16 s) on the animated screens, at once on the options.
TEST(MenuPressRules, EachScreenActsAfterItsDelay) {
  struct Delay {
    const char* scene;
    const char* button;
    int framesStill;  // after the release, frames in which nothing has happened yet
    std::function<bool(FrontWorld&)> acted;
  };
  auto left = [](const char* from) { return [from](FrontWorld& w) { return w.engine->sceneName() != from; }; };
  const std::vector<Delay> delays = {
      {"SceneWorkShop", "btn_play", 0, left("SceneWorkShop")},
      {"SceneModeSelection", "btn_back", 0, left("SceneModeSelection")},
      {"SceneInputSelection", "btn_play", 0, left("SceneInputSelection")},
      {"SceneTimeSelection", "btn_day", 8, left("SceneTimeSelection")},
      {"SceneMode1Vs1", "btn_back", 8, left("SceneMode1Vs1")},
      {"SceneOptions", "btn_inputmode3", -1,
       [](FrontWorld&) { return cfg().getInputMode().turnMode == eInputMode::turnTouchArea; }},
  };
  for (const Delay& d : delays) {
    SCOPED_TRACE(d.scene);
    FrontWorld w(d.scene);
    w.frames(2);
    Vec2 p = w.at(d.button);
    w.press(p);
    w.release(p);
    if (d.framesStill < 0) {
      EXPECT_TRUE(d.acted(w)) << "at once, in the release's own frame";
      continue;
    }
    EXPECT_FALSE(d.acted(w)) << "not in the release's frame";
    for (int i = 0; i < d.framesStill; ++i) {
      w.frame();
      EXPECT_FALSE(d.acted(w)) << "not yet after " << i + 1 << " frames";
    }
    w.frames(3);
    EXPECT_TRUE(d.acted(w)) << "done a few frames after the delay";
  }
}

// What each choice writes into the settings, and what the mode screen resets as it opens.
TEST(MenuSettings, EachChoiceIsStored) {
  using M = eInputMode;
  struct Choice {
    const char* scene;
    const char* button;
    std::function<void(Engine&)> before;
    std::function<void(Engine&)> check;
  };
  const std::vector<Choice> choices = {
      {"SceneModeSelection", "btn_oneway", [](Engine&) { cfg().setNightMode(true); },
       [](Engine&) {
         EXPECT_EQ(cfg().getGameMode(), eGameMode::OneWay);
         EXPECT_FALSE(cfg().getNightMode()) << "the mode screen rides by day";
       }},
      {"SceneModeSelection", "btn_race", nullptr, [](Engine& e) {
         EXPECT_EQ(cfg().getGameMode(), eGameMode::Race);
         EXPECT_EQ(e.sceneName(), "SceneDifficultySelection");
       }},
      {"SceneModeSelection", "btn_back", nullptr,
       [](Engine& e) { EXPECT_EQ(e.prefs().getString("returning"), "returning"); }},
      {"SceneDifficultySelection", "btn_extreme", nullptr,
       [](Engine&) { EXPECT_EQ(cfg().getRaceModeDifficult(), eIALevel::Extreme); }},
      {"SceneDifficultySelection", "btn_normal", [](Engine& e) { cfg().setInputSelectionShowed(); },
       [](Engine& e) {
         EXPECT_EQ(cfg().getRaceModeDifficult(), eIALevel::Medium);
         EXPECT_EQ(e.sceneName(), "SceneInGame") << "the scheme was chosen before: straight to the race";
       }},
      {"SceneInputSelection", "btn_inputmode1", nullptr, [](Engine& e) {
         EXPECT_EQ(e.prefs().getInt("TurnMode", -1), int(M::turnAccelerometer));
         EXPECT_EQ(e.prefs().getInt("AccelerationMode", -1), int(M::accelerateTouchArea));
         // The chosen scheme is marked alone.
         for (auto [button, on] : {std::pair{"btn_inputmode1", true}, {"btn_inputmode2", false}, {"btn_inputmode3", false}})
           EXPECT_EQ(e.find(button)->transform().find("Mark")->gameObject().getComponent<SpriteRenderer>()->enabled(), on)
               << button;
       }},
      {"SceneInputSelection", "btn_play", nullptr, [](Engine& e) {
         EXPECT_EQ(e.prefs().getInt("InputSelection", 0), 1);
         EXPECT_EQ(e.sceneName(), "SceneInGame");
       }},
      {"SceneTimeSelection", "btn_night", [](Engine&) { cfg().setInputSelectionShowed(); },
       [](Engine& e) {
         EXPECT_TRUE(cfg().getNightMode());
         EXPECT_EQ(e.sceneName(), "SceneInGameNight");
       }},
      {"SceneMode1Vs1", "btn_Mirror", nullptr, [](Engine& e) {
         EXPECT_EQ(cfg().getGameMode(), eGameMode::Race);
         EXPECT_EQ(e.sceneName(), "SceneInGame") << "the race-level screen rides without the input screen";
       }},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.button);
    FrontWorld w(c.scene, FrontSetup().before(c.before));
    w.frames(2);
    ASSERT_TRUE(w.tap(c.button));
    w.until([&] { return w.engine->pendingScene().empty(); }, 1);
    w.frames(12);
    c.check(*w.engine);
  }
}

// The events the time screen sends: the scheme's name twice, then the mode's name with the
// time of day, as both action and label.
TEST(MenuSettings, TheTimeScreenNamesTheSchemeAndTheModeWithTheTimeOfDay) {
  FrontWorld w("SceneTimeSelection");
  w.frames(2);
  ASSERT_TRUE(w.tap("btn_day"));
  w.frames(15);
  nlohmann::json ev = w.reported("events");
  ASSERT_EQ(ev.size(), 2u) << ev.dump();
  EXPECT_EQ(ev[0], (nlohmann::json{{"screen", "TimeSelection"}, {"category", "SelectionInput"},
                                   {"action", "turnTouchButton"}, {"label", "turnTouchButton"}}));
  EXPECT_EQ(ev[1], (nlohmann::json{{"screen", "TimeSelection"}, {"category", "SelectionMode"}, {"action", "OneWay-DAY"},
                                   {"label", "OneWay-DAY"}}));
}

}  // namespace
}  // namespace sk::test
