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
#include "frontend/GuiWorkShop.h"
#include "market/CoinStock.h"
#include "platform/Files.h"
#include "platform/render/TextMesh.h"
#include "ui/NumberFormat.h"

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


// The loop that pays, from a player with 100,000 coins: the garage sells an engine upgrade for the
// starting motorcycle, the run crashes, the revive is refused, the end screen credits and saves
// the run's coins, the double-coins video pays them again, and the garage shows the balance.
// A second launch reads the same coins, level and high score.
TEST(SessionFlow, GarageUpgradeThenARunThatPaysAndASecondLaunchThatReadsItBack) {
  log::setQuiet(true);
  auto root = std::filesystem::temp_directory_path() / ("sk_flow_pay_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::string data = (root / "data").string();
  std::filesystem::create_directories(data);
  std::ofstream(data + "/inventory.json")
      << R"({ "Key": "skarnorid-inventory-1", "Reward Date": "12/24/2026 23:29:01",
              "Currencies": { "coin": { "Stock": "100000" } } })";

  const std::string script =
      "2.5 tap btn_Motorcycle\n"
      "3.5 tap btn_UpgradeSpeed\n"
      "4.5 tap btn_YesPopup\n"
      "5.5 tap btn_Next\n"
      "7.0 tap btn_play\n"
      "8.0 tap btn_oneway\n"
      "9.0 tap btn_inputmode2\n"
      "9.5 tap btn_play\n"
      "11.0 tap Sprite_Tutorial\n"
      "13.0 control accelerate down\n"  // full throttle in its lane until it runs into traffic
      "26.0 tap btn_revive_no\n"        // the revive screen is up 4 s after the crash
      "28.0 tap btn_AdsReward\n"
      "36.0 tap popup-reward\n"
      "38.0 tap btn_mainmenu\n"
      "44.0 tap btn_Motorcycle\n";
  Launch a = launch(data, script, 46);
  ASSERT_EQ(a.rc, 0);
  ASSERT_FALSE(a.report.is_null());
  const nlohmann::json& r = a.report;
  EXPECT_EQ(sceneNames(r), (std::vector<std::string>{"ScenePreLoading", "SceneLoading", "SceneWorkShop",
                                                     "SceneModeSelection", "SceneInputSelection", "SceneInGame",
                                                     "SceneWorkShop"}));

  // The garage's purchase: one engine level for the starting motorcycle, at its price.
  ASSERT_EQ(r["purchases"].size(), 1u) << r["purchases"].dump();
  const nlohmann::json& bought = r["purchases"][0];
  std::string ticket = bought["ticket"];
  double price = bought["price"];
  EXPECT_EQ(ticket.back(), 'E') << ticket;
  EXPECT_GT(price, 0);
  EXPECT_EQ(bought["coins"].get<double>(), 100000 - price);

  // The ride: played, crashed into the revive screen, refused, ended.
  EXPECT_EQ(states(r), (std::vector<std::string>{"begin", "play", "revive", "end"}));
  ASSERT_EQ(r["screens"].size(), 2u) << r["screens"].dump();
  EXPECT_EQ(r["screens"][0]["screen"], "revive");
  EXPECT_EQ(r["screens"][1]["screen"], "end");

  // The run's coins, then the same again for the video, all in the file.
  double score = r["score"], multiplier = r["multiplier"], coefficient = r["coin_coefficient"];
  int64_t credited = r["coins_credited"];
  EXPECT_GT(score, 0);
  EXPECT_EQ(credited, int64_t(std::floor(score * multiplier * coefficient)));
  EXPECT_GT(credited, 0);
  const double balance = 100000 - price + 2 * double(credited);
  EXPECT_EQ(r["coins_balance"].get<double>(), balance);
  EXPECT_EQ(r["high_score"].get<double>(), score);
  auto file = nlohmann::json::parse(*files::read(data + "/inventory.json"));
  EXPECT_EQ(file["Currencies"]["coin"]["Stock"], std::to_string(int64_t(balance)));
  EXPECT_EQ(file["Tickets"][ticket]["Upgrade Level"], "1");

  // The second launch: the same coins, level and high score, and the garage shows the balance.
  {
    FrontSetup setup;
    setup.dataDir = data;
    FrontWorld w("SceneWorkShop", setup);
    w.frames(30);
    EXPECT_EQ(Market::coinStock(), balance);
    EXPECT_EQ(w.engine->prefs().getFloat(Configuration::kHighScore, 0), float(score));
    auto* store = Market::Store::Instance();
    ASSERT_TRUE(store);
    int car = std::stoi(file["Tickets"][ticket]["Car"].get<std::string>());
    ASSERT_TRUE(store->FindUpgradeTicket(car, int(eUpgradeType::Engine)));
    EXPECT_EQ(store->FindUpgradeTicket(car, int(eUpgradeType::Engine))->upgradeLevel(), 1);
    ASSERT_TRUE(w.tap("btn_Motorcycle"));
    w.frames(30);
    GameObject* garage = w.engine->find("GuiWorkShop");
    ASSERT_TRUE(garage);
    auto* screen = garage->getComponent<GuiWorkShop>();
    ASSERT_TRUE(screen && screen->_TextCoin);
    EXPECT_EQ(screen->_TextCoin->text, formatNumber(balance, 0));
  }
  std::filesystem::remove_all(root);
  log::setQuiet(false);
}

}  // namespace
}  // namespace sk::test
