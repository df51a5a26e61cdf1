// A default run of the program keeps its console to a few lines; the log file in the data folder
// has all of them, and --verbose puts them back on the console.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sk {
namespace {

namespace fs = std::filesystem;

int lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// The program's console (stderr), run headless on a data folder of its own.
std::string console(const fs::path& data, const std::string& extra) {
  std::string cmd = std::string(SK_GAME_BINARY) + " --headless --seconds 2 --data-dir " + data.string() + " " + extra +
                    " 2>&1 >/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << out;
  }
  return out;
}

TEST(Console, ADefaultRunSaysLittleAndTheLogFileHasEveryLine) {
  fs::path data = fs::temp_directory_path() / ("sk_console_" + std::to_string(::getpid()));
  fs::remove_all(data);
  std::string quiet = console(data, "");
  EXPECT_LE(lines(quiet), 3) << quiet;
  std::ifstream f(data / "skarnorid.log");
  std::stringstream log;
  log << f.rdbuf();
  EXPECT_NE(log.str().find("[info] content: "), std::string::npos);
  EXPECT_GT(lines(log.str()), lines(quiet) + 3);

  std::string verbose = console(data, "--verbose");
  EXPECT_NE(verbose.find("[info] content: "), std::string::npos);
  EXPECT_GE(lines(verbose), lines(log.str()) - 1);
  fs::remove_all(data);
}

}  // namespace
}  // namespace sk
