// The screen switcher on "GUI Camera": which screen stands for each state of the run, where it
// is made, the 4-second delays before the revive and end screens, and the listener volume.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "core/Configuration.h"
#include "core/Enums.h"
#include "run/GUIController.h"

namespace sk::test {

// Stands for the ads bridge: counts the calls to leave the game's ad state.
class HudAdsProbe : public Component {
  SK_COMPONENT(HudAdsProbe)
 public:
  int exits = 0;
  static void describe(Fields<HudAdsProbe>& f) { f.message("ExitGame", &HudAdsProbe::ExitGame); }
  void ExitGame() { ++exits; }
};
SK_REGISTER_COMPONENT(HudAdsProbe)

namespace {

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    Configuration::Reset();
    log::setQuiet(true);
    ads = engine.createObject("VdAds")->addComponent<HudAdsProbe>();
    gui = engine.createObject("GUI Camera")->addComponent<GUIController>();
    gui->GuiInGameType = TemplateRef{"hud/HudInGameScreen"};
    gui->GuiInGameOptionsType = TemplateRef{"hud/HudPauseScreen"};
    gui->GuiReviveType = TemplateRef{"hud/HudReviveScreen"};
    gui->GuiEndGameType = TemplateRef{"hud/HudEndScreen"};
  }
  void TearDown() override {
    Configuration::Reset();
    log::setQuiet(false);
  }
  void change(eGameState s) {
    gui->changeGui(int(s));
    engine.frame(0.01f);  // destroyed screens go at the end of the frame
  }
  void seconds(float s) {
    for (float t = 0; t < s - 1e-4f; t += 0.05f) engine.frame(0.05f);
  }
  GameObject* screen(const std::string& name) { return engine.find(name); }
  float volume() { return engine.audio().listenerVolume(); }

  Engine engine{SK_TEST_DIR "/content"};
  HudAdsProbe* ads = nullptr;
  GUIController* gui = nullptr;
};

TEST_F(Screens, BeginPauseAndResume) {
  change(eGameState::begin);
  ASSERT_NE(screen("HudInGameScreen"), nullptr);
  EXPECT_EQ(screen("HudInGameScreen")->transform().position(), Vec3{});
  EXPECT_EQ(volume(), 1);
  change(eGameState::play);
  EXPECT_NE(screen("HudInGameScreen"), nullptr) << "play changes nothing";

  change(eGameState::pause);
  EXPECT_EQ(screen("HudInGameScreen"), nullptr);
  ASSERT_NE(screen("HudPauseScreen"), nullptr);
  EXPECT_EQ(screen("HudPauseScreen")->transform().position(), (Vec3{0, 10, 0}));
  EXPECT_EQ(volume(), 0);

  change(eGameState::begin);  // resume: a fresh in-run screen
  EXPECT_EQ(screen("HudPauseScreen"), nullptr);
  EXPECT_NE(screen("HudInGameScreen"), nullptr);
  EXPECT_EQ(volume(), 1);
}

TEST_F(Screens, TheReviveScreenComesFourSecondsLater) {
  change(eGameState::begin);
  change(eGameState::revive);
  EXPECT_FLOAT_EQ(volume(), 0.3f);
  seconds(3.9f);
  EXPECT_NE(screen("HudInGameScreen"), nullptr);
  EXPECT_EQ(screen("HudReviveScreen"), nullptr);
  seconds(0.2f);
  ASSERT_NE(screen("HudReviveScreen"), nullptr);
  EXPECT_EQ(screen("HudReviveScreen")->transform().position(), (Vec3{0, 10, -9.2f}));
  EXPECT_EQ(screen("HudInGameScreen"), nullptr);
  change(eGameState::begin);  // revived
  EXPECT_EQ(screen("HudReviveScreen"), nullptr);
  EXPECT_NE(screen("HudInGameScreen"), nullptr);
}

TEST_F(Screens, TheEndScreenComesFourSecondsLaterAndTheAdsHearOfItAt4_3) {
  for (eGameState ending : {eGameState::end, eGameState::endRace}) {
    SCOPED_TRACE(toString(ending));
    ads->exits = 0;
    change(eGameState::begin);
    change(eGameState::revive);
    seconds(4.1f);
    ASSERT_NE(screen("HudReviveScreen"), nullptr);
    change(ending);  // the revive was refused or ran out
    EXPECT_FLOAT_EQ(volume(), 0.3f);
    seconds(3.9f);
    EXPECT_EQ(screen("HudEndScreen"), nullptr);
    seconds(0.2f);
    ASSERT_NE(screen("HudEndScreen"), nullptr);
    EXPECT_EQ(screen("HudEndScreen")->transform().position(), Vec3{});
    EXPECT_EQ(screen("HudReviveScreen"), nullptr);
    EXPECT_EQ(screen("HudInGameScreen"), nullptr);
    EXPECT_EQ(ads->exits, 0);
    seconds(0.3f);
    EXPECT_EQ(ads->exits, 1);
    change(eGameState::begin);  // "play again"
    EXPECT_EQ(screen("HudEndScreen"), nullptr);
  }
}

TEST_F(Screens, ARefusedReviveEndsAtOnce) {
  change(eGameState::begin);
  gui->llamarEndSinDelay();
  engine.frame(0.01f);
  EXPECT_NE(screen("HudEndScreen"), nullptr);
  EXPECT_EQ(screen("HudInGameScreen"), nullptr);
  EXPECT_EQ(ads->exits, 1);
}

// A new run within the delay: the old run's revive or end step must not land on it.
TEST_F(Screens, ARestartCancelsTheDelayedSteps) {
  change(eGameState::begin);
  change(eGameState::end);
  seconds(1);
  change(eGameState::begin);
  seconds(4);
  EXPECT_EQ(screen("HudEndScreen"), nullptr);
  EXPECT_NE(screen("HudInGameScreen"), nullptr);
  EXPECT_EQ(ads->exits, 0);
}

TEST_F(Screens, WithTheSoundOffTheRunLeavesTheVolumeAlone) {
  Configuration::Instance().changeSound();
  ASSERT_FALSE(Configuration::Instance().getSound());
  engine.audio().setListenerVolume(0);
  change(eGameState::begin);
  EXPECT_EQ(volume(), 0);
  change(eGameState::revive);
  EXPECT_EQ(volume(), 0);
}

// Until a screen exists, the one it would replace stays, so the run can still be seen.
TEST_F(Screens, AMissingScreenLeavesTheInRunScreen) {
  gui->GuiInGameOptionsType = TemplateRef{};
  change(eGameState::begin);
  change(eGameState::pause);
  EXPECT_NE(screen("HudInGameScreen"), nullptr);
  EXPECT_TRUE(gui->inGameScreen() != nullptr);
  EXPECT_FALSE(gui->pauseScreenShown());
}

}  // namespace
}  // namespace sk::test
