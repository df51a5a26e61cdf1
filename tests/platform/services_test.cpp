// Preferences, files, scripted input and the command line: the parsers of outside data.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Script.h"

namespace fs = std::filesystem;

namespace sk {
namespace {

std::string tempDir(const char* name) {
  auto d = fs::temp_directory_path() / ("sk_" + std::string(name) + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

TEST(PrefsStore, ValuesPersistAcrossOpensAndTypesStayApart) {
  std::string dir = tempDir("prefs");
  std::string path = files::join(dir, "prefs.sqlite");
  {
    Prefs p;
    ASSERT_TRUE(p.open(path));
    p.setInt("Sound", 1);
    p.setFloat("HighScore", 1234.5f);
    p.setString("returning", "netReturning");
    p.setInt("Gone", 3);
    p.deleteKey("Gone");
  }
  Prefs p;
  ASSERT_TRUE(p.open(path));
  EXPECT_EQ(p.getInt("Sound", 0), 1);
  EXPECT_FLOAT_EQ(p.getFloat("HighScore"), 1234.5f);
  EXPECT_EQ(p.getString("returning"), "netReturning");
  EXPECT_FALSE(p.hasKey("Gone"));
  EXPECT_EQ(p.getInt("HighScore", 7), 7);  // a float key read as int gives the default
  p.deleteAll();
  EXPECT_FALSE(p.hasKey("Sound"));
  Prefs again;
  ASSERT_TRUE(again.open(path));
  EXPECT_FALSE(again.hasKey("Sound"));
}

TEST(PrefsStore, GarbageFileIsKeptAsideAndDefaultsAreUsed) {
  std::string dir = tempDir("prefs_bad");
  std::string path = files::join(dir, "prefs.sqlite");
  ASSERT_TRUE(files::writeAtomic(path, std::string(4096, 'x')));
  LogCapture logs;
  log::setQuiet(true);
  Prefs p;
  bool opened = p.open(path);
  log::setQuiet(false);
  EXPECT_TRUE(opened);  // a fresh store replaces it
  EXPECT_TRUE(logs.contains("unusable")) << logs.text();
  EXPECT_TRUE(files::exists(path + ".bad-1"));  // the player's old file is not lost
  EXPECT_EQ(p.getInt("Sound", 1), 1);
  p.setInt("Sound", 0);
  EXPECT_EQ(p.getInt("Sound", 1), 0);
}

TEST(PrefsStore, UnopenableLocationRunsInMemory) {
  LogCapture logs;
  log::setQuiet(true);
  Prefs p;
  EXPECT_FALSE(p.open("/proc/definitely/not/here/prefs.sqlite"));
  log::setQuiet(false);
  EXPECT_FALSE(p.persistent());
  p.setInt("TurnMode", 2);
  EXPECT_EQ(p.getInt("TurnMode"), 2);
  EXPECT_TRUE(logs.contains("using defaults"));
}

TEST(AtomicFiles, ReplaceKeepsTheOldFileUntilTheNewOneIsComplete) {
  std::string dir = tempDir("files");
  std::string path = files::join(dir, "inventory.json");
  ASSERT_TRUE(files::writeAtomic(path, "old"));
  ASSERT_TRUE(files::writeAtomic(path, "new"));
  EXPECT_EQ(*files::read(path), "new");
  EXPECT_FALSE(files::exists(path + ".tmp"));
  auto aside = files::moveAside(path, "is broken");
  ASSERT_TRUE(aside);
  EXPECT_EQ(*files::read(*aside), "new");
  EXPECT_FALSE(files::exists(path));
}

TEST(InputScripts, ParseEventsInTimeOrder) {
  InputScript s;
  std::string err;
  ASSERT_TRUE(s.parse("# demo\n2.0 back\n0.5 touch 1 began 10 20\n1 tilt 0.3 0 -0.9\n\n3 control accelerate down\n"
                      "4 pause\n5 resume\n",
                      err))
      << err;
  ASSERT_EQ(s.events.size(), 6u);
  EXPECT_EQ(s.events[0].kind, ScriptEvent::Kind::Touch);
  EXPECT_EQ(s.events[0].finger, 1);
  EXPECT_EQ(s.events[1].kind, ScriptEvent::Kind::Tilt);
  EXPECT_EQ(s.events[2].kind, ScriptEvent::Kind::Back);
  EXPECT_TRUE(s.events[3].down);
}

TEST(InputScripts, BadLinesNameTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 jump", "line 1: unknown event 'jump'"},
      {"\n\nabc back", "line 3: expected a time"},
      {"1 touch 0 wiggle 1 2", "line 1: bad arguments for 'touch'"},
      {"1 touch 0 began 1", "line 1: bad arguments for 'touch'"},
      {"-1 back", "line 1: time must be"},
      {"nan back", "line 1:"},
      {"1 back extra", "line 1: bad arguments for 'back'"},
      {"1 control fly down", "line 1: bad arguments for 'control'"},
  };
  for (auto& [text, expect] : cases) {
    InputScript s;
    std::string err;
    EXPECT_FALSE(s.parse(text, err)) << text;
    EXPECT_NE(err.find(expect), std::string::npos) << text << " -> " << err;
  }
}

}  // namespace
}  // namespace sk
