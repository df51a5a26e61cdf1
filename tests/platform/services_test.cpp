// Preferences, files, scripted input and the command line: the parsers of outside data.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <tuple>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Engine.h"
#include "platform/HeadlessHost.h"
#include "platform/FileFaults.h"
#include "platform/Script.h"

#include <sqlite3.h>

namespace fs = std::filesystem;

namespace sk {
namespace {

// Exercises the preference store, file helpers, log escaping and input scripts, mostly on real
// files, a real SQLite lock and a headless host. Tests that write to disk take their folder from
// this helper: its name joins the caller's tag with the process id, so test processes running side
// by side don't share one, and whatever stood there is removed first. File trouble comes from a
// FileFaults object in scope, and expected log lines are caught by a LogCapture while quiet mode
// is on.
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
    // This store is destroyed at the end of the block, so the values read below come from the file
    // and not from its memory.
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
  // Opened while p still exists: the deletion must already be in the file, not waiting for p to be
  // closed.
  Prefs again;
  ASSERT_TRUE(again.open(path));
  EXPECT_FALSE(again.hasKey("Sound"));
}

TEST(PrefsStore, OnlyARealCorruptionIsSetAsideAndItsJournalGoesWithIt) {
  std::string dir = tempDir("prefs_bad");
  std::string path = files::join(dir, "prefs.sqlite");
  // These bytes lack the header every SQLite database starts with, so the file is damaged for
  // good, unlike the passing errors tested below.
  ASSERT_TRUE(files::writeAtomic(path, std::string(4096, 'x')));
  // SQLite finds its side files by the database's name plus -wal and -shm. Left behind, they would
  // sit beside the fresh database as if they were its own.
  ASSERT_TRUE(files::writeAtomic(path + "-wal", "journal"));
  ASSERT_TRUE(files::writeAtomic(path + "-shm", "shared"));
  LogCapture logs;
  log::setQuiet(true);
  Prefs p;
  bool opened = p.open(path);
  log::setQuiet(false);
  EXPECT_TRUE(opened);  // a fresh store replaces it
  EXPECT_TRUE(logs.contains("unusable")) << logs.text();
  // The player's old files are not lost, and never deleted: all three moved together.
  EXPECT_EQ(files::read(path + ".bad-1").value_or(""), std::string(4096, 'x'));
  // The number goes before the suffix, so the moved journal still matches the moved database's
  // name and SQLite would pair them again.
  EXPECT_EQ(files::read(path + ".bad-1-wal").value_or(""), "journal");
  EXPECT_EQ(files::read(path + ".bad-1-shm").value_or(""), "shared");
  // The fresh store is empty, so the default 1 comes back. The 0 written next differs from that
  // default, so reading it proves it was stored.
  EXPECT_EQ(p.getInt("Sound", 1), 1);
  p.setInt("Sound", 0);
  EXPECT_EQ(p.getInt("Sound", 1), 0);
}

// A full disk, an I/O error: the file stays as it is, the game plays on with what it holds in
// memory, and what changed is written once the file can be used again.
TEST(PrefsStore, APassingTroubleNeverSetsTheFileAsideAndTheChangesAreWrittenLater) {
  // One kind of file call failing with one errno, either already while the store opens or only
  // after it has opened well.
  struct Case {
    const char* name;
    files::Op op;
    int error;
    bool atOpen;
  };
  const Case cases[] = {{"I/O error reading at open", files::Op::Read, EIO, true},
                        {"I/O error writing at open", files::Op::Write, EIO, true},
                        {"full disk at open", files::Op::Write, ENOSPC, true},
                        {"I/O error on a write", files::Op::Write, EIO, false},
                        {"full disk on a write", files::Op::Write, ENOSPC, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = tempDir("prefs_trouble");
    std::string path = files::join(dir, "prefs.sqlite");
    {
      Prefs p;
      ASSERT_TRUE(p.open(path));
      // Sound is later asked for with default 1, so a store that lost the file's contents would
      // answer 1 and not 0.
      p.setInt("Sound", 0);
      p.setInt("Music", 1);
    }
    LogCapture logs;
    log::setQuiet(true);
    {
      // Declared outside the fault's block, so that the same store lives through the trouble and
      // on into the time after it.
      Prefs p;
      if (!c.atOpen) {
        ASSERT_TRUE(p.open(path));
      }
      {
        test::FileFaults faults(test::FileFaults::on(c.op, "", c.error));
        if (c.atOpen) {
          EXPECT_FALSE(p.open(path));
        } else {
          EXPECT_EQ(p.getInt("Sound", 1), 0);
        }
        // In the open cases the store has just failed to open, yet it must still take this change
        // and give it back.
        p.setInt("Music", 0);  // changed while the file cannot take it
        EXPECT_EQ(p.getInt("Music", 1), 0);
        EXPECT_TRUE(p.hasUnsavedChanges());
      }
      EXPECT_TRUE(logs.contains("cannot be written now")) << logs.text();
      // Nobody calls flush here: this one set must also bring along the Music change made during
      // the trouble, and in the open cases reach the file that open could not.
      p.setInt("TurnMode", 2);  // the trouble has passed: everything waiting goes in
      EXPECT_FALSE(p.hasUnsavedChanges());
    }
    log::setQuiet(false);
    std::error_code ec;
    // The whole folder is searched, so a file set aside under any number is noticed, side files
    // included.
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
      EXPECT_EQ(e.path().filename().string().find(".bad"), std::string::npos) << e.path();
    Prefs again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.getInt("Sound", 1), 0);  // what the file held stays
    EXPECT_EQ(again.getInt("Music", 1), 0);
    EXPECT_EQ(again.getInt("TurnMode", 0), 2);
  }
}

// Another copy holding the database: a lock is a passing trouble too, never corruption.
TEST(PrefsStore, ALockedStoreIsLeftAloneAndWrittenOnceTheLockGoes) {
  std::string dir = tempDir("prefs_locked");
  std::string path = files::join(dir, "prefs.sqlite");
  {
    Prefs p;
    ASSERT_TRUE(p.open(path));
    p.setInt("Sound", 0);
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first statement that
  // needs it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture logs;
  log::setQuiet(true);
  Prefs p;
  // Set before open, which may already meet the lock. The holder lives in this same thread and
  // cannot let go during a wait, so a long timeout would only slow the test.
  p.setBusyTimeout(20);
  // The result is not checked: the change below has to be kept waiting whether or not opening got
  // past the lock.
  p.open(path);
  p.setInt("Music", 0);
  EXPECT_TRUE(p.hasUnsavedChanges());
  EXPECT_EQ(p.getInt("Music", 1), 0);
  EXPECT_TRUE(logs.contains("locked")) << logs.text();
  EXPECT_FALSE(files::exists(path + ".bad-1"));
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Here the waiting change is written by an explicit flush, with no further set to trigger it.
  EXPECT_TRUE(p.flush());
  log::setQuiet(false);
  Prefs again;
  ASSERT_TRUE(again.open(path));
  EXPECT_EQ(again.getInt("Sound", 1), 0);
  EXPECT_EQ(again.getInt("Music", 1), 0);
}

TEST(PrefsStore, UnopenableLocationRunsInMemory) {
  LogCapture logs;
  log::setQuiet(true);
  Prefs p;
  // No folder can be created under /proc, even by root, so this fails whoever runs the test.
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
  for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "inventory.json");  // no temporary left
  // Moving aside gives back the new path. The content must be there, and the old name must be free
  // again.
  auto aside = files::moveAside(path, "is broken");
  ASSERT_TRUE(aside);
  EXPECT_EQ(*files::read(*aside), "new");
  EXPECT_FALSE(files::exists(path));
}

TEST(AtomicFiles, AWriteInterruptedByASignalGoesOn) {
  std::string path = files::join(tempDir("eintr"), "inventory.json");
  bool interrupted = false;
  // The hook returns the errno to fail with, or 0 to let the call through. Only the first write
  // gets EINTR, so a retry succeeds; the flag checked below proves that the interruption took
  // place.
  test::FileFaults faults([&](files::Op op, const std::string&, int) {
    if (op != files::Op::Write || interrupted) return 0;
    interrupted = true;
    return EINTR;
  });
  EXPECT_TRUE(files::writeAtomic(path, "all of it"));
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(files::read(path).value_or(""), "all of it");
}

TEST(AtomicFiles, AFailedFlushOfTheFolderIsReported) {
  std::string dir = tempDir("dirsync");
  std::string path = files::join(dir, "inventory.json");
  // Only the sync of the folder itself fails. The file's own write and sync go through, so the new
  // content is already in place when the error comes.
  test::FileFaults faults([&](files::Op op, const std::string& p, int) { return op == files::Op::Sync && p == dir ? EIO : 0; });
  LogCapture logs;
  log::setQuiet(true);
  // False therefore does not mean that the old content is still there: the caller only learns that
  // the replacement may not survive a crash.
  EXPECT_FALSE(files::writeAtomic(path, "new"));
  log::setQuiet(false);
  EXPECT_TRUE(logs.contains("could not flush the folder")) << logs.text();
  EXPECT_EQ(files::read(path).value_or(""), "new");  // in place, but not known to last
}

TEST(BoundedReads, OnlyRegularFilesWithinTheLimit) {
  std::string dir = tempDir("bounded");
  std::string big = files::join(dir, "big"), fifo = files::join(dir, "fifo");
  ASSERT_TRUE(files::writeAtomic(big, std::string(2000, 'x')));
  // Opening a pipe to read normally blocks until a writer comes, and none does here, so a plain
  // open would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  using S = files::ReadResult::Status;
  // The file holds 2000 bytes: a limit of 4096 admits it and 1999 is one too few. /dev/zero never
  // ends, so its kind has to be checked, not just its reported size.
  const std::vector<std::tuple<std::string, size_t, S>> cases = {
      {big, 4096, S::Ok},          {big, 1999, S::TooLarge}, {dir, 4096, S::NotAFile},
      {"/dev/zero", 4096, S::NotAFile}, {fifo, 4096, S::NotAFile},  // a pipe does not hold the game
      {files::join(dir, "none"), 4096, S::Missing},
  };
  for (auto& [path, limit, status] : cases) {
    SCOPED_TRACE(path);
    auto r = files::readFile(path, limit);
    EXPECT_EQ(r.status, status) << r.why;
    // A reason is given exactly when the read did not succeed.
    EXPECT_EQ(r.why.empty(), status == S::Ok);
  }
}

TEST(FolderLocks, OneHolderAtATime) {
  std::string dir = tempDir("lock");
  // Both locks belong to one process, so a lock held per process, as classic fcntl locks are,
  // would wrongly let the second in.
  files::FolderLock first, second;
  EXPECT_EQ(first.acquire(dir), files::FolderLock::Result::Locked);
  EXPECT_EQ(second.acquire(dir), files::FolderLock::Result::Busy);
  EXPECT_NE(second.why().find("in use by another copy"), std::string::npos);
  first.release();
  EXPECT_EQ(second.acquire(dir), files::FolderLock::Result::Locked);
}

TEST(LogLines, ControlCharactersFromOutsideAreEscaped) {
  LogCapture logs;
  log::setQuiet(true);
  // Holds a terminal's clear-screen sequence, a line break and DEL, which lies above the printable
  // range and so escapes a check for codes below a space. In the result only the last newline is
  // real: it ends the log line.
  log::info("feed title: \x1b[2JFree coins\r\nOK\x7f");
  log::setQuiet(false);
  EXPECT_EQ(logs.text(), "feed title: \\x1b[2JFree coins\\r\\nOK\\x7f\n");
}

TEST(InputScripts, ParseEventsInTimeOrder) {
  InputScript s;
  std::string err;
  // The times stand as 2, 0.5, 1, 3, 4, 5 and come out sorted, so the touch is first and the back
  // third. The comment and the blank line give no event, which leaves six.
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

// Keys go by the key map's names, blanks and all; taps by the object's name.
TEST(InputScripts, KeysByNameAndTapsByObject) {
  InputScript s;
  std::string err;
  // A key's name is all that stands between "key" and the last word, so "Left Shift up" gives the
  // name "Left Shift" and a release.
  ASSERT_TRUE(s.parse("1 key Return down\n1.5 key Left Shift up\n2 tap btn_play\n3 control confirm down\n", err)) << err;
  ASSERT_EQ(s.events.size(), 4u);
  EXPECT_EQ(s.events[0].kind, ScriptEvent::Kind::Key);
  EXPECT_EQ(s.events[0].name, "Return");
  EXPECT_TRUE(s.events[0].down);
  EXPECT_EQ(s.events[1].name, "Left Shift");
  EXPECT_FALSE(s.events[1].down);
  EXPECT_NE(s.events[0].key, s.events[1].key);
  EXPECT_EQ(s.events[2].kind, ScriptEvent::Kind::Tap);
  EXPECT_EQ(s.events[2].name, "btn_play");
  EXPECT_EQ(s.events[3].control, Control::Confirm);
}

// A scripted tap lands on the spot the game names, and lifts the next frame; a scripted key
// drives what the key map binds it to, as a real key would.
TEST(InputScripts, TapsLandAndLiftAndKeysDriveTheirControls) {
  Engine e;
  setTapLocator(e, [](Engine&, const std::string& name) -> std::optional<Vec2> {
    if (name == "here") return Vec2{100, 50};
    return std::nullopt;
  });
  InputScript s;
  std::string err;
  ASSERT_TRUE(s.parse("0 tap here\n0 tap nowhere\n0 key Up down\n0.05 key Escape down\n0.1 key Up up\n", err)) << err;
  HeadlessHost host(e);
  // The host is handed a pointer, so the script is declared before it and outlives it.
  host.setScript(&s);
  host.step(1.f / 60);
  ASSERT_EQ(e.input().touchCount(), 1) << "nothing is named 'nowhere'";
  EXPECT_EQ(e.input().touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(e.input().touch(0).position.x, 100);
  EXPECT_TRUE(e.input().control(Control::Accelerate)) << "Up rides";
  EXPECT_TRUE(e.input().control(Control::MenuUp)) << "and moves a screen's focus";
  EXPECT_EQ(e.input().keyPressedName(), "Up");
  host.step(1.f / 60);
  // The touch is still counted in the frame it ends, which lets the game see the Ended phase.
  ASSERT_EQ(e.input().touchCount(), 1);
  EXPECT_EQ(e.input().touch(0).phase, TouchPhase::Ended);
  host.step(1.f / 60);
  host.step(1.f / 60);
  // Four steps of 1/60 s make about 0.067 s: enough for the Escape press at 0.05, too early for
  // Up's release at 0.1.
  EXPECT_TRUE(e.input().backPressed()) << "Escape is the back key";
  EXPECT_TRUE(e.input().control(Control::Cancel));
  // Eight steps make about 0.133 s, past Up's release at 0.1. The script has no release for
  // Escape.
  for (int i = 0; i < 4; ++i) host.step(1.f / 60);
  EXPECT_FALSE(e.input().control(Control::Accelerate));
  EXPECT_TRUE(e.input().control(Control::Cancel)) << "Escape is still held";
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
      {"1 key NoSuchKey down", "line 1: unknown key 'NoSuchKey'"},
      {"1 key Return sideways", "line 1: bad arguments for 'key'"},
      {"1 key down", "line 1: bad arguments for 'key'"},
      {"1 tap", "line 1: bad arguments for 'tap'"},
      {"1 tap btn_play btn_back", "line 1: bad arguments for 'tap'"},
  };
  for (auto& [text, expect] : cases) {
    InputScript s;
    std::string err;
    EXPECT_FALSE(s.parse(text, err)) << text;
    // Looks for a part of the message, as some entries give only its beginning.
    EXPECT_NE(err.find(expect), std::string::npos) << text << " -> " << err;
  }
}

}  // namespace
}  // namespace sk
