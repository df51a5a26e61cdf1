// The game binary's command line.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace sk {

struct Options {
  bool headless = false;
  std::string scene;  // empty: the start-up scene
  std::optional<int> mode;    // eGameMode value
  std::optional<int> level;   // eIALevel value
  bool night = false;
  bool autopilot = false;  // the player's motorcycle rides itself
  std::optional<double> seconds;
  std::optional<unsigned long long> seed;
  std::string inputFile;
  std::string recordFile;  // write the run's seed, set-up and input here
  std::string replayFile;  // ride a recorded run again
  std::string dataDir;
  std::string reportFile;
  std::string contentDir;
  std::string screenshotFile;  // PNG of the last frame (offscreen when headless)
  bool fullscreen = false;
  int width = 1280, height = 720;  // the window (and an offscreen screenshot)
  bool verbose = false;  // every log line on the console too, not only in the log file
  std::vector<std::string> keyBinds;  // "Accelerate=Up,W", stored in the preferences
  std::vector<std::string> padBinds;  // "Nitro=b,rightshoulder"
  std::string openedFromNotification;  // the game was launched from this notification
  bool help = false;
};

struct ParseResult {
  bool ok = true;
  std::string error;  // what was wrong, for the user
};

ParseResult parseCommandLine(const std::vector<std::string>& args, Options& out);
// The scene a run of these options starts in: --scene; else the riding scene when a ride was
// asked for (--mode, --level, --night, --autopilot); else the first scene of the game.
std::string startScene(const Options& o);
std::string usageText();

}  // namespace sk
