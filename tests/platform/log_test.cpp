// The log: the console keeps to what a player must know, the file in the data folder has every
// line, and the files of earlier runs are kept to a few of bounded size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Log.h"

namespace sk {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing log shows up as text not found.
std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sk_log_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The log is shared by the whole process: the file is closed before its folder is removed, and
    // the console level is put back for the tests that follow.
    log::closeFile();
    log::setConsoleLevel(LogLevel::Debug);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(LogFile, TheConsoleShowsNoticesAndUpWhileTheFileHasEveryLineFromTheStart) {
  log::setConsoleLevel(LogLevel::Notice);
  // Logged before a file is open; the line must be held back and written once openFile() succeeds.
  log::info("before the file: kept for it");
  ASSERT_TRUE(log::openFile(dir.string()));
  testing::internal::CaptureStderr();
  log::info("an info line");
  log::notice("screenshot saved: shot.png");
  log::warning("a warning");
  std::string console = testing::internal::GetCapturedStderr();
  EXPECT_EQ(console.find("an info line"), std::string::npos);
  EXPECT_NE(console.find("[notice] screenshot saved: shot.png"), std::string::npos);
  EXPECT_NE(console.find("[warning] a warning"), std::string::npos);
  std::string file = slurp(dir / "skarnorid.log");
  for (const char* line : {"[info] before the file: kept for it", "[info] an info line",
                           "[notice] screenshot saved: shot.png", "[warning] a warning"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
}

TEST_F(LogFile, EarlierRunsAreKeptThreeDeepAndAFileStopsAtItsBound) {
  for (int run = 1; run <= 5; ++run) {
    // Opening moves the older files up by one. After five runs the plain name holds run 5, ".1"
    // run 4, ".2" run 3 and ".3" run 2, while run 1 is gone.
    ASSERT_TRUE(log::openFile(dir.string()));
    log::info("run " + std::to_string(run));
    log::closeFile();
  }
  EXPECT_NE(slurp(dir / "skarnorid.log").find("run 5"), std::string::npos);
  EXPECT_NE(slurp(dir / "skarnorid.log.1").find("run 4"), std::string::npos);
  EXPECT_NE(slurp(dir / "skarnorid.log.3").find("run 2"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "skarnorid.log.4"));

  ASSERT_TRUE(log::openFile(dir.string()));
  const std::string line(1000, 'x');
  log::setQuiet(true);
  // Ten lines beyond the rounded-down quotient make at least 9000 characters more than the bound,
  // even without the level prefixes.
  for (size_t i = 0; i < log::kMaxFileBytes / 1000 + 10; ++i) log::info(line);
  log::setQuiet(false);
  log::closeFile();
  auto size = fs::file_size(dir / "skarnorid.log");
  // The extra 100 bytes leave room for the closing line that says the log is full.
  EXPECT_LE(size, log::kMaxFileBytes + 100);
  EXPECT_NE(slurp(dir / "skarnorid.log").find("the log is full"), std::string::npos);
}

}  // namespace
}  // namespace sk
