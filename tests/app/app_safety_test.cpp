// The game binary guards the player's folder: what the command line names is checked before
// anything is written there, a second copy on the same folder stays out, and a quit signal ends
// the run with its saves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "App.h"
#include "CommandLine.h"
#include "core/Configuration.h"
#include "platform/FileFaults.h"
#include "platform/Files.h"
#include "platform/device/Device.h"

namespace fs = std::filesystem;

namespace sk::test {
namespace {

std::string freshDir(const std::string& name) {
  auto d = fs::temp_directory_path() / ("sk_app_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

// What stderr received while it lived.
class StderrCapture {
 public:
  StderrCapture() : path_(freshDir("stderr") + "/err.txt") {
    std::fflush(stderr);
    saved_ = ::dup(2);
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~StderrCapture() { restore(); }
  std::string text() {
    restore();
    std::ifstream in(path_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

int run(const std::vector<std::string>& args) {
  Options o;
  ParseResult r = parseCommandLine(args, o);
  EXPECT_TRUE(r.ok) << r.error;
  device::resetServices();
  Configuration::Reset();
  int rc = runApp(o);
  Configuration::Reset();
  device::resetServices();
  return rc;
}

// Names, bytes and change times of everything in a folder.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const std::string& dir) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
  for (auto& e : fs::directory_iterator(dir))
    out[e.path().filename().string()] = {files::read(e.path().string()).value_or("?"), fs::last_write_time(e.path())};
  return out;
}

TEST(CommandLineChecks, WhatIsWrongIsNamedBeforeTheDataFolderIsTouched) {
  const std::string elsewhere = freshDir("elsewhere");
  const std::string bigScript = elsewhere + "/big.txt";
  { std::ofstream(bigScript) << "0 back\n"; }
  fs::resize_file(bigScript, uintmax_t(64) << 20);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--content", "/nonexistent/content"}, 1, "the content folder /nonexistent/content does not exist"},
      {{"--content", elsewhere}, 1, "is not the game's content folder"},
      {{"--input", elsewhere}, 2, "is a folder, not a file"},
      {{"--input", "/dev/zero"}, 2, "is not a regular file"},
      {{"--input", bigScript}, 2, "is larger than"},
      {{"--report", elsewhere}, 2, "is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const std::string data = freshDir("untouched");
    { std::ofstream(data + "/inventory.json") << "the player's"; }
    const auto before = snapshot(data);
    std::vector<std::string> args = {"--headless", "--seconds", "0.1", "--data-dir", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    StderrCapture err;
    EXPECT_EQ(run(args), c.status);
    std::string said = err.text();
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(snapshot(data), before);
  }
}

// The first copy holds the folder (here a child process holding the game's lock on it, so its
// files cannot change under the test); the second says so and leaves without a write.
TEST(SecondCopy, ExitsWithItsMessageAndTheFirstCopysFilesStayAsTheyAre) {
  const std::string data = freshDir("two_copies");
  ASSERT_EQ(run({"--headless", "--seconds", "0.2", "--data-dir", data}), 0);  // files of a real run
  ASSERT_TRUE(files::exists(data + "/inventory.json"));
  const auto before = snapshot(data);
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    ::close(done[1]);
    ::close(ready[0]);
    files::FolderLock lock;
    char c = lock.acquire(data) == files::FolderLock::Result::Locked ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);  // until the test is done
    ::_exit(0);
  }
  ::close(done[0]);
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  int status;
  std::string said;
  {
    StderrCapture err;
    status = run({"--headless", "--seconds", "0.2", "--data-dir", data});
    said = err.text();
  }
  ::close(done[1]);
  ::close(ready[0]);
  ::waitpid(first, nullptr, 0);
  EXPECT_EQ(status, 3);
  EXPECT_NE(said.find("is in use by another copy of the game"), std::string::npos) << said;
  EXPECT_EQ(snapshot(data), before);
}

// A real run in a child: a quit signal from outside ends it as quitting does, with the exit save;
// while it runs, a second copy on its folder is turned away without writing anything.
TEST(QuitSignals, EndTheRunCleanlyWithItsSaves) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string data = freshDir("signal");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(out[0]);
      ::dup2(out[1], 2);
      Options o;
      parseCommandLine({"--headless", "--verbose", "--seconds", "600", "--data-dir", data}, o);
      ::_exit(runApp(o));
    }
    ::close(out[1]);
    // Its log says when the game's loop is running (the purchase framework answers in it).
    std::string log;
    char buf[4096];
    while (log.find("OnInitialized: PASS") == std::string::npos) {
      ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      log.append(buf, size_t(n));
    }
    ASSERT_NE(log.find("OnInitialized: PASS"), std::string::npos) << log;
    if (sig == SIGTERM) {
      FileFaults seen;
      StderrCapture err;
      EXPECT_EQ(run({"--headless", "--seconds", "0.2", "--data-dir", data}), 3);
      for (auto& s : seen.seen()) {
        if (s.path.rfind(data, 0) != 0) continue;
        EXPECT_TRUE(s.op == files::Op::Stat || (s.path == data + "/skarnorid.lock" &&
                                                (s.op == files::Op::Open || s.op == files::Op::Lock || s.op == files::Op::Close)))
            << files::opName(s.op) << " " << s.path;
      }
    }
    ::kill(child, sig);
    while (::read(out[0], buf, sizeof buf) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended by the signal itself, or failed";
    auto saved = nlohmann::json::parse(files::read(data + "/inventory.json").value_or("null"), nullptr, false);
    EXPECT_TRUE(saved.is_object() && saved.contains("Currencies")) << "the exit save";
  }
}

}  // namespace
}  // namespace sk::test
