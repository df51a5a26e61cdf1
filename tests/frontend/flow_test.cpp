// The whole session as a player has it, through the game's own start (no --scene): the first
// scene, loading, the showroom with the main menu, the mode, the input scheme (the first time
// only), the ride, the pause screen, resume, pause again and back to the showroom. Checked from
// the --report file, as a person would read it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "App.h"
#include "CommandLine.h"
#include "FrontKit.h"
#include "platform/Files.h"

namespace sk::test {
namespace {

struct Launch {
  nlohmann::json report;
  int rc = -1;
};

Launch launch(const std::string& dataDir, const std::string& script, double seconds) {
  std::string parent = std::filesystem::path(dataDir).parent_path().string();
  std::string scriptFile = parent + "/flow_input.txt";
  std::string reportFile = parent + "/flow_report.json";
  std::ofstream(scriptFile) << script;
  std::filesystem::remove(reportFile);
  Options o;
  ParseResult r = parseCommandLine({"--headless", "--seconds", std::to_string(seconds), "--seed", "3", "--data-dir",
                                    dataDir, "--input", scriptFile, "--report", reportFile},
                                   o);
  EXPECT_TRUE(r.ok) << r.error;
  device::resetServices();
  device::OverlayScreens::instance().clear();
  Configuration::Reset();
  Launch l;
  l.rc = runApp(o);
  Configuration::Reset();
  device::resetServices();
  auto text = files::read(reportFile);
  if (text) l.report = nlohmann::json::parse(*text);
  return l;
}

std::vector<std::string> sceneNames(const nlohmann::json& report) {
  std::vector<std::string> out;
  for (auto& s : report["scenes"]) out.push_back(s["name"]);
  return out;
}

std::vector<std::string> states(const nlohmann::json& report) {
  std::vector<std::string> out;
  for (auto& s : report["states"]) out.push_back(s["state"]);
  return out;
}

TEST(SessionFlow, FromTheFirstSceneToARunAndBackThenAgainWithoutTheInputScreen) {
  log::setQuiet(true);
  auto root = std::filesystem::temp_directory_path() / ("sk_flow_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  std::string data = (root / "data").string();

  // Times are the game's own clock (the headless host's fixed frames).
  const std::string first =
      "2.5 tap btn_play\n"          // the showroom is up after loading and a second's pause
      "3.5 tap btn_oneway\n"
      "4.5 tap btn_inputmode2\n"    // the on-screen buttons
      "5.0 tap btn_play\n"
      "6.5 tap Sprite_Tutorial\n"   // the first run shows how to ride; the countdown waits for it
      "11.0 back\n"                 // riding since about 8.5 s: pause
      "12.0 tap btn_resume\n"       // the countdown again, then the ride
      "16.0 back\n"
      "17.0 tap btn_mainmenu\n";    // an interstitial first (it closes itself after 2 s)
  Launch a = launch(data, first, 22);
  ASSERT_EQ(a.rc, 0);
  ASSERT_FALSE(a.report.is_null());
  EXPECT_EQ(sceneNames(a.report), (std::vector<std::string>{"ScenePreLoading", "SceneLoading", "SceneWorkShop",
                                                           "SceneModeSelection", "SceneInputSelection", "SceneInGame",
                                                           "SceneWorkShop"}));
  // Each scene started at a real time after the one before.
  double last = -1;
  for (auto& s : a.report["scenes"]) {
    EXPECT_GE(s["time"].get<double>(), last);
    last = s["time"];
  }
  EXPECT_EQ(a.report["loading_progress"].back(), "100 %");
  EXPECT_EQ(a.report["loading_progress"].front(), "17 %");
  // The ride began, played, paused, began again (the countdown), played, paused.
  EXPECT_EQ(states(a.report), (std::vector<std::string>{"begin", "play", "pause", "begin", "play", "pause"}));

  // The analytics events with their texts exactly as they stand (trailing spaces included).
  nlohmann::json events = a.report["events"];
  ASSERT_GE(events.size(), 4u) << events.dump(1);
  auto ev = [&](size_t i) {
    return std::vector<std::string>{events[i]["screen"], events[i]["category"], events[i]["action"], events[i]["label"]};
  };
  EXPECT_EQ(ev(0), (std::vector<std::string>{"Main_Menu", "Main_Menu", "User_Selection_Play", "Mode_1"}));
  EXPECT_EQ(ev(1), (std::vector<std::string>{"Game_Mode ", "Game_Mode ", "Endless_1way", "Mode_2"}));
  EXPECT_EQ(ev(2), (std::vector<std::string>{"TimeSelection", "SelectionInput", "turnTouchButton", "turnTouchButton"}));
  EXPECT_EQ(events.back()["screen"], "On_Exit ");
  EXPECT_EQ(events.back()["category"], "On_Exit ");
  EXPECT_EQ(events.back()["action"].get<std::string>().rfind("User_ends_session:  ", 0), 0u);
  EXPECT_EQ(events.back()["label"], "Mode_2");

  // The second launch: the scheme was confirmed once, so the mode goes straight to the ride.
  const std::string second =
      "2.5 tap btn_play\n"
      "3.5 tap btn_oneway\n";
  Launch b = launch(data, second, 6);
  ASSERT_EQ(b.rc, 0);
  EXPECT_EQ(sceneNames(b.report), (std::vector<std::string>{"ScenePreLoading", "SceneLoading", "SceneWorkShop",
                                                           "SceneModeSelection", "SceneInGame"}));
  std::filesystem::remove_all(root);
  log::setQuiet(false);
}

}  // namespace
}  // namespace sk::test
