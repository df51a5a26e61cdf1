// The player's money under trouble: files that cannot be read, broken content, kept copies
// offered again, hostile inventory files, large balances, dates of other locales, purchases
// delivered again, and every file operation of a start, a save and a purchase failing in turn.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "MarketKit.h"
#include "core/Configuration.h"
#include "market/TransactionIAP.h"
#include "platform/FileFaults.h"
#include "platform/KillPoints.h"
#include "platform/device/Overlay.h"

namespace fs = std::filesystem;

namespace sk::test {
namespace {

using namespace Market;
using Answer = device::DesktopPurchaseFramework::Answer;
constexpr const char* kPack1 = "com.korvenix.skarnorid.pack1";

// The last good save every test protects: coins, a motorcycle bought, an upgrade level, settings.
void makeLastGoodSave(Economy& eco) {
  eco.store->setCoins(4321);
  eco.store->FindCarTicket(1)->setQuantity(1);
  eco.store->FindUpgradeTicket(0, 0)->setUpgradeLevel(2);
  eco.engine->prefs().setInt("Sound", 0);
  eco.engine->prefs().setInt("PlayerCar", 1);
  ASSERT_TRUE(eco.store->Save());
}

// What a normal start reads back, against that save (coins may be given: a save that went on).
void expectLastGoodSave(Economy& eco, int64_t coins = 4321) {
  EXPECT_EQ(int64_t(eco.store->Coins()), coins);
  EXPECT_EQ(eco.store->FindCarTicket(1)->Quantity(), 1);
  EXPECT_EQ(eco.store->FindUpgradeTicket(0, 0)->upgradeLevel(), 2);
  EXPECT_EQ(eco.engine->prefs().getInt("Sound", 1), 0);
  EXPECT_EQ(eco.engine->prefs().getInt("PlayerCar", 4), 1);
}

std::vector<std::string> namesIn(const std::string& dir, const std::string& part) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

struct Quiet {
  Quiet() { log::setQuiet(true); }
  ~Quiet() { log::setQuiet(false); }
};

// A folder in memory where there is one: these tests save thousands of times, and what they
// look at is what reaches the file system, not how long the disk takes to flush it.
std::string fastDir(const std::string& name) {
  const fs::path shm = "/dev/shm";
  std::error_code ec;
  if (!fs::is_directory(shm, ec)) return freshDir(name);
  auto d = shm / ("sk_market_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(d, ec);
  fs::create_directories(d);
  return d.string();
}

// Ends a child process as `body` decides, with the file layer armed by `rule`; the child tells
// the parent how many operations `counted` saw when it was not killed.
struct ChildEnd {
  bool killed = false;
  int status = -1;
  int counted = -1;
};
ChildEnd inChild(const std::function<int(int& counted)>& body) {
  test::ChildExit child = test::runInChild([&](int fd) {
    int counted = 0;
    int status = body(counted);
    (void)!::write(fd, &counted, sizeof counted);
    return status;
  });
  ChildEnd end{child.killed, child.status, -1};
  if (child.said.size() == sizeof end.counted) std::memcpy(&end.counted, child.said.data(), sizeof end.counted);
  return end;
}

// ---- read before you write ----

TEST(ReadBeforeWrite, AnInventoryThatCannotBeReadIsNeverWrittenOver) {
  for (int error : {EIO, EACCES}) {
    SCOPED_TRACE(error);
    Economy eco("unreadable");
    makeLastGoodSave(eco);
    eco.stop();
    const std::string before = eco.fileText();
    {
      FileFaults faults(FileFaults::on(files::Op::Open, "/inventory.json", error));
      Quiet q;
      LogCapture logs;
      eco.start();
      EXPECT_TRUE(logs.contains("coins could not be loaded")) << logs.text();
      const device::Overlay* notice = device::OverlayScreens::instance().findKind("notice");
      ASSERT_NE(notice, nullptr);  // the player is told too
      EXPECT_EQ(notice->title, "Your coins could not be loaded");
      // The run plays on; what it earns cannot be saved over the file it could not read.
      eco.store->GainCoins(100);
      EXPECT_FALSE(eco.store->Save());
      eco.stop();
    }
    EXPECT_EQ(eco.fileText(), before);
    EXPECT_TRUE(namesIn(eco.dir, ".bad-").empty());
    eco.start();
    expectLastGoodSave(eco);
  }
}

TEST(ReadBeforeWrite, AContentErrorNeverTouchesThePlayersFiles) {
  struct Case {
    const char* name;
    std::function<void(Economy&, const std::string& broken)> arrange;
    int readError;  // the catalogue's read fails with it (0: it reads)
  };
  const std::vector<Case> cases = {
      {"catalogue unreadable", [](Economy&, const std::string&) {}, EIO},
      {"catalogue missing", [](Economy& e, const std::string& b) { e.catalogueFile = b + "/none.json"; }, 0},
      {"catalogue not JSON",
       [](Economy& e, const std::string& b) {
         ASSERT_TRUE(files::writeAtomic(b + "/catalogue.json", "{ \"currencies\": ["));
         e.catalogueFile = b + "/catalogue.json";
       },
       0},
      {"catalogue without currencies",
       [](Economy& e, const std::string& b) {
         ASSERT_TRUE(files::writeAtomic(b + "/catalogue.json", "{}"));
         e.catalogueFile = b + "/catalogue.json";
       },
       0},
      {"store setting missing", [](Economy& e, const std::string& b) { e.settingsFile = b + "/none.json"; }, 0},
      {"store setting without key",
       [](Economy& e, const std::string& b) {
         ASSERT_TRUE(files::writeAtomic(b + "/store.json", "{\"fileName\": \"inventory.json\"}"));
         e.settingsFile = b + "/store.json";
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Economy eco("content_error");
    makeLastGoodSave(eco);
    eco.store->setCoins(4321);
    ASSERT_TRUE(eco.store->Save());  // a second save: there is a last good copy beside it
    eco.stop();
    const std::string broken = freshDir("content_error_broken");
    const std::string before = eco.fileText();
    const auto namesBefore = namesIn(eco.dir, "inventory");
    const std::string catalogue = eco.catalogueFile, settings = eco.settingsFile;
    c.arrange(eco, broken);
    {
      FileFaults faults(c.readError ? FileFaults::on(files::Op::Open, "catalogue.json", c.readError) : FileFaults::Rule{});
      Quiet q;
      LogCapture logs;
      eco.start();
      EXPECT_TRUE(logs.contains("store")) << logs.text();
      eco.stop();
    }
    EXPECT_EQ(eco.fileText(), before);
    EXPECT_EQ(namesIn(eco.dir, "inventory"), namesBefore);
    eco.catalogueFile = catalogue;
    eco.settingsFile = settings;
    eco.start();
    expectLastGoodSave(eco);
  }
}

TEST(ReadBeforeWrite, AFileSetAsideIsOfferedAgainWhenNoGoodFileIsLeft) {
  Economy eco("offered_again");
  makeLastGoodSave(eco);
  eco.stop();
  const std::string good = eco.fileText();
  // As an earlier fault left it: the good file set aside, nothing in its place.
  fs::rename(eco.path(), eco.path() + ".bad-1");
  Quiet q;
  eco.start();
  expectLastGoodSave(eco);
  eco.stop();
  // Of several kept copies the newest usable one wins; a broken newer one is passed over.
  auto older = nlohmann::json::parse(good);
  older["Currencies"]["coin"]["Stock"] = "1111";
  fs::remove(eco.path());
  ASSERT_TRUE(files::writeAtomic(eco.path() + ".bak", older.dump()));
  ASSERT_TRUE(files::writeAtomic(eco.path() + ".bad-2", good));
  ASSERT_TRUE(files::writeAtomic(eco.path() + ".bad-3", "{ torn"));
  const auto t = fs::last_write_time(eco.path() + ".bad-3");
  fs::last_write_time(eco.path() + ".bak", t - std::chrono::hours(2));
  fs::last_write_time(eco.path() + ".bad-2", t - std::chrono::hours(1));
  eco.start();
  expectLastGoodSave(eco);
  EXPECT_EQ(files::read(eco.path() + ".bad-3").value_or(""), "{ torn");  // kept as it was
}

// ---- files the game cannot use ----

TEST(BadInventoryFiles, DuplicateKeysMakeTheFileUnusableAndTheLastGoodCopyIsUsed) {
  Economy eco("duplicates");
  makeLastGoodSave(eco);
  eco.relaunch();  // read cleanly: the next save keeps the file it replaces
  ASSERT_TRUE(eco.store->Save());
  eco.stop();
  auto text = eco.fileText();
  auto at = text.find("\"Stock\": \"4321\"");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + std::string("\"Stock\": \"4321\"").size(), ", \"Stock\": \"0\"");
  ASSERT_TRUE(files::writeAtomic(eco.path(), text));
  Quiet q;
  LogCapture logs;
  eco.start();
  expectLastGoodSave(eco);
  EXPECT_TRUE(logs.contains("twice")) << logs.text();
  auto aside = namesIn(eco.dir, ".bad-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(files::read(files::join(eco.dir, aside[0])).value_or(""), text);
}

TEST(BadInventoryFiles, AHugeFileIsRefusedBeforeItIsRead) {
  Economy eco("huge");
  makeLastGoodSave(eco);
  eco.relaunch();
  ASSERT_TRUE(eco.store->Save());  // the good one is the last good copy now
  eco.stop();
  // 16 GB, sparse: reading it whole would end the program.
  int fd = ::open(eco.path().c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t(16) << 30), 0);
  ::close(fd);
  Quiet q;
  LogCapture logs;
  eco.start();
  expectLastGoodSave(eco);
  EXPECT_TRUE(logs.contains("larger")) << logs.text();
  EXPECT_EQ(namesIn(eco.dir, ".bad-").size(), 1u);  // kept, not deleted
}

TEST(BadInventoryFiles, ADateInAnotherLocalesFormNeverCostsTheInventory) {
  // What the file holds, and what a save writes back: the date read, or the text kept.
  const std::vector<std::pair<std::string, std::string>> dates = {
      {"23.12.2026 04:05:06", "12/23/2026 04:05:06"}, {"23/12/2026 04:05:06", "12/23/2026 04:05:06"},
      {"2026/12/23 04:05:06", "12/23/2026 04:05:06"}, {"23-12-2026 4:05", "12/23/2026 04:05:00"},
      {"mardi 23 décembre", "mardi 23 décembre"},     {"", ""},
  };
  for (auto& [date, written] : dates) {
    SCOPED_TRACE(date);
    Economy eco("dates");
    eco.stop();
    nlohmann::ordered_json j = {{"Key", kTestKey},
                                {"Reward Date", date},
                                {"Currencies", {{"coin", {{"Stock", "77"}}}}},
                                {"Tickets", {{"C1", {{"Equipped", "False"}, {"Quantity", "1"}}}}}};
    ASSERT_TRUE(files::writeAtomic(eco.path(), j.dump()));
    Quiet q;
    eco.start();
    EXPECT_EQ(int64_t(eco.store->Coins()), 77);
    EXPECT_EQ(eco.quantity("C1"), 1);
    EXPECT_TRUE(namesIn(eco.dir, ".bad-").empty());
    ASSERT_TRUE(eco.store->Save());
    EXPECT_EQ(nlohmann::json::parse(eco.fileText())["Reward Date"], written);
  }
}

TEST(Coins, LargeBalancesAreKeptToTheCoin) {
  Economy eco("large");
  for (int64_t coins : {int64_t(664829450), int64_t(16777217), int64_t(999999999999)}) {
    SCOPED_TRACE(coins);
    eco.store->setCoins(coins);
    eco.store->GainCoins(1);
    ASSERT_TRUE(eco.store->Save());
    EXPECT_NE(eco.fileText().find("\"" + std::to_string(coins + 1) + "\""), std::string::npos);
    eco.relaunch();
    EXPECT_EQ(int64_t(eco.store->Coins()), coins + 1);
  }
}

// Two copies saving into one folder (as without the folder lock) never trip over each other's
// temporary file. The file layer lines the two saves up at the worst moment: the second has
// written its temporary file when the first renames its own, and renames its own right after.
TEST(TwoWriters, SavesIntoOneFolderNeverShareATemporaryFile) {
  Economy eco(fastDir("two_writers"));
  ASSERT_TRUE(eco.store->Save());
  auto inventoryTemp = [](const std::string& p) { return files::fileNameOf(p).rfind("inventory.json.tmp", 0) == 0; };
  int toSecond[2], toFirst[2];  // "rename now" / "renamed", and "written"
  ASSERT_EQ(::pipe(toSecond), 0);
  ASSERT_EQ(::pipe(toFirst), 0);
  char c = 'x';
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(toSecond[1]);
    ::close(toFirst[0]);
    (void)!::read(toSecond[0], &c, 1);  // the first is about to rename
    FileFaults lineUp([&](files::Op op, const std::string& p, int) {
      if (!inventoryTemp(p)) return 0;
      if (op == files::Op::Sync) (void)!::write(toFirst[1], &c, 1);  // written
      if (op == files::Op::Rename) (void)!::read(toSecond[0], &c, 1);  // after the first's rename
      return 0;
    });
    eco.store->setCoins(222);
    ::_exit(eco.store->Save() ? 0 : 1);
  }
  ::close(toSecond[0]);
  ::close(toFirst[1]);
  bool renaming = false;
  {
    FileFaults lineUp([&](files::Op op, const std::string& p, int) {
      if (op == files::Op::Rename && inventoryTemp(p) && !renaming) {
        renaming = true;
        (void)!::write(toSecond[1], &c, 1);
        (void)!::read(toFirst[0], &c, 1);  // the second has written (or ended)
      } else if (renaming) {
        renaming = false;
        (void)!::write(toSecond[1], &c, 1);  // renamed
      }
      return 0;
    });
    eco.store->setCoins(111);
    EXPECT_TRUE(eco.store->Save());
  }
  ::close(toSecond[1]);
  ::close(toFirst[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the second save failed";
  auto onDisk = nlohmann::json::parse(eco.fileText(), nullptr, false);
  ASSERT_TRUE(onDisk.is_object());
  EXPECT_EQ(onDisk["Currencies"]["coin"]["Stock"], "222");  // the later one, whole
  EXPECT_TRUE(namesIn(eco.dir, ".tmp").empty());
}

// ---- purchases ----

TEST(PurchasesExactlyOnce, ALibraryCoinPackDeliveredAfterARestartIsCredited) {
  Shop shop("library_again");
  shop.store->setCoins(0);
  // Bought through the inventory library, the game ended before the platform answered: at the
  // next start the purchase comes with no waiting transaction.
  EXPECT_EQ(shop.iap->ProcessPurchase(delivered("p.coins1", "lib-1")), device::PurchaseProcessingResult::Complete);
  EXPECT_EQ(int64_t(shop.store->Coins()), 50000);
  EXPECT_EQ(shop.quantity("coins1"), 1);
  EXPECT_EQ(shop.quantity("removeads"), 1);  // any coin pack removes ads
  EXPECT_EQ(shop.iap->ProcessPurchase(delivered("p.coins1", "lib-1")), device::PurchaseProcessingResult::Complete);
  shop.relaunchAll();
  EXPECT_EQ(shop.iap->ProcessPurchase(delivered("p.coins1", "lib-1")), device::PurchaseProcessingResult::Complete);
  EXPECT_EQ(int64_t(shop.store->Coins()), 50000);
  EXPECT_EQ(shop.quantity("coins1"), 1);
}

TEST(PurchasesExactlyOnce, APurchaseWithoutATransactionIdIsRefused) {
  Shop shop("empty_id");
  shop.store->setCoins(0);
  LogCapture logs;
  Quiet q;
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(shop.iap->ProcessPurchase(delivered(kPack1, "")), device::PurchaseProcessingResult::Pending);
  EXPECT_EQ(int64_t(shop.store->Coins()), 0);
  EXPECT_TRUE(logs.contains("without a transaction id")) << logs.text();
}

// Confirmed only once the credit is on disk: while the inventory cannot be saved, the purchase
// stays with the platform, which delivers it again at the next start.
TEST(PurchasesExactlyOnce, APurchaseIsConfirmedOnlyOnceItsCreditIsSaved) {
  Shop shop("unsaved");
  shop.store->setCoins(0);
  ASSERT_TRUE(shop.store->Save());
  shop.stop();
  {
    Quiet q;
    FileFaults faults(FileFaults::on(files::Op::Open, "/inventory.json", EIO));
    shop.start();
    shop.openManager();
    shop.framework().scriptAnswers({Answer::Accept});
    shop.iap->BuyProductID(kPack1);
    shop.frames(6);
    EXPECT_EQ(shop.framework().unconfirmed().size(), 1u);
    EXPECT_EQ(shop.store->Coins(), 1000);  // the catalogue's: the file could not be read, nothing credited
    shop.stop();
  }
  shop.start();
  shop.openManager();
  shop.frames(4);
  EXPECT_EQ(shop.store->Coins(), 20000);
  EXPECT_TRUE(shop.framework().unconfirmed().empty());
}

TEST(PurchasesExactlyOnce, ResettingTheSettingsKeepsTheRecordOfCreditedPurchases) {
  Shop shop("reset");
  shop.store->setCoins(0);
  ASSERT_EQ(shop.iap->ProcessPurchase(delivered(kPack1, "txn-r")), device::PurchaseProcessingResult::Complete);
  Configuration::Instance().resetGame();
  EXPECT_EQ(int64_t(shop.store->Coins()), 0);
  shop.relaunchAll();
  shop.iap->ProcessPurchase(delivered(kPack1, "txn-r"));
  EXPECT_EQ(int64_t(shop.store->Coins()), 0);
}

// ---- every file operation failing in turn, every step killed ----

bool changesFiles(files::Op op) {
  return op != files::Op::Read && op != files::Op::Stat && op != files::Op::List;
}

// The payments the desktop platform holds for a folder: (paid, still unconfirmed).
std::pair<std::set<std::string>, int> payments(const std::string& dir) {
  auto j = nlohmann::json::parse(files::read(files::join(dir, device::DesktopPurchaseFramework::kLedgerFile)).value_or("{}"),
                                 nullptr, false);
  std::set<std::string> paid;
  int open = 0;
  if (j.is_object()) {
    for (auto& t : j.value("completed", nlohmann::json::array())) paid.insert(t.get<std::string>());
    for (auto& u : j.value("unconfirmed", nlohmann::json::array())) {
      paid.insert(u["transaction"].get<std::string>());
      ++open;
    }
  }
  return {paid, open};
}

void copyFolder(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

// A normal start (the platform delivers what is not confirmed yet): every purchase paid is
// credited exactly once, its record is in the inventory, and the rest of the last good save is there.
void expectEveryPaymentCreditedOnce(const std::string& dir) {
  Shop shop(dir, false);
  shop.frames(6);
  auto [paid, open] = payments(dir);
  expectLastGoodSave(shop, 4321 + 20000 * int64_t(paid.size()));
  EXPECT_EQ(open, 0) << "a purchase the normal start could save is confirmed";
  for (auto& txn : paid) EXPECT_TRUE(shop.store->isCredited(txn)) << txn;
}

// Each file operation of a start, a save and a purchase fails in turn, with each error; after
// each, a normal start reads the last good save (or the newer one, if its save went through).
TEST(FaultInjection, NoFailingFileOperationCostsACoinOrASetting) {
  Quiet q;
  const std::string base = fastDir("faults_base"), work = fastDir("faults_work");
  {
    Shop shop(base, false);
    makeLastGoodSave(shop);
  }
  struct Phase {
    const char* name;
    // Runs the phase in a child with `faults` armed around what it names; returns its exit status.
    std::function<int(const std::string& dir, const FileFaults::Rule& rule, int& counted)> run;
  };
  auto counting = [](const FileFaults::Rule& rule, int& counted) {
    return std::make_unique<FileFaults>([rule, &counted](files::Op op, const std::string& p, int i) {
      counted = i;
      return rule ? rule(op, p, i) : 0;
    });
  };
  // A pack bought; then the child ends at once, or plays on and quits with its exit saves.
  auto purchase = [&](bool playsOn) {
    return [&counting, playsOn](const std::string& dir, const FileFaults::Rule& rule, int& counted) {
      Shop shop(dir, false);
      shop.framework().scriptAnswers({Answer::Accept});
      auto faults = counting(rule, counted);
      shop.iap->BuyProductID(kPack1);
      shop.frames(6);
      faults.reset();
      if (playsOn) shop.stop();
      return 0;
    };
  };
  const std::vector<Phase> phases = {
      {"a start that plays on and quits",
       [&](const std::string& dir, const FileFaults::Rule& rule, int& counted) {
         auto faults = counting(rule, counted);
         Shop shop(dir, false);
         faults.reset();
         shop.store->GainCoins(100);  // what the run earns
         shop.store->Save();
         shop.engine->prefs().setInt("Music", 0);
         shop.stop();
         return 0;
       }},
      {"a save, then the end",
       [&](const std::string& dir, const FileFaults::Rule& rule, int& counted) {
         Shop shop(dir, false);
         shop.store->setCoins(5555);
         auto faults = counting(rule, counted);
         bool saved = shop.store->Save();
         shop.engine->prefs().setInt("Music", 0);
         faults.reset();
         return saved ? 10 : 11;
       }},
      {"a purchase, then the end", purchase(false)},
      {"a purchase that plays on and quits", purchase(true)},
  };
  int runs = 0;
  for (const Phase& phase : phases) {
    copyFolder(base, work);
    const int operations = inChild([&](int& counted) { return phase.run(work, {}, counted); }).counted;
    ASSERT_GT(operations, 0) << phase.name;
    RecordProperty(phase.name, operations);
    for (int error : {EIO, ENOSPC, EACCES})
      for (int k = 1; k <= operations; ++k) {
        SCOPED_TRACE(std::string(phase.name) + ", operation " + std::to_string(k) + ", " + std::strerror(error));
        copyFolder(base, work);
        ChildEnd end = inChild([&](int& counted) { return phase.run(work, FileFaults::nth(k, error), counted); });
        ASSERT_FALSE(end.killed);
        ++runs;
        Shop shop(work, false);
        shop.frames(6);
        auto [paid, open] = payments(work);
        int64_t coins = shop.store->Coins();
        if (std::string(phase.name).find("purchase") != std::string::npos) {
          EXPECT_EQ(coins, 4321 + 20000 * int64_t(paid.size()));
          EXPECT_EQ(open, 0);
        } else if (end.status == 10) {
          EXPECT_EQ(coins, 5555);  // the save said it was done: it is there
        } else {
          EXPECT_TRUE(coins == 4321 || coins == 4421 || coins == 5555) << coins;
        }
        expectLastGoodSave(shop, coins);
        if (HasFailure()) return;
      }
  }
  RecordProperty("runs", runs);
}

// The process killed at every step of a coin-pack purchase, and then at every step of its
// delivery again at the next start: it is credited exactly once.
TEST(KillTest, APurchaseKilledAtAnyStepIsCreditedExactlyOnce) {
  Quiet q;
  const std::string base = fastDir("kill_base"), work = fastDir("kill_work"), again = fastDir("kill_again");
  {
    Shop shop(base, false);
    makeLastGoodSave(shop);
  }
  // Killing the process just before an operation that changes a file leaves every state a kill
  // anywhere can leave.
  auto killAt = [](const std::string& dir, int k, int& counted) {
    return std::make_unique<FileFaults>([dir, k, &counted](files::Op op, const std::string& p, int) {
      if (!changesFiles(op) || p.rfind(dir, 0) != 0) return 0;
      return ++counted == k ? FileFaults::kKill : 0;
    });
  };
  auto purchase = [&](const std::string& dir, int k) {
    return inChild([&](int& counted) {
      Shop shop(dir, false);
      shop.framework().scriptAnswers({Answer::Accept});
      auto faults = killAt(dir, k, counted);
      shop.iap->BuyProductID(kPack1);
      shop.frames(6);
      return 0;
    });
  };
  auto restart = [&](const std::string& dir, int k) {
    return inChild([&](int& counted) {
      auto faults = killAt(dir, k, counted);
      Shop shop(dir, false);
      shop.frames(6);
      return 0;
    });
  };
  copyFolder(base, work);
  const int steps = purchase(work, 0).counted;
  ASSERT_GT(steps, 5);
  RecordProperty("purchase steps", steps);
  // The states a killed purchase leaves for the next start: paid but not credited, credited
  // but not confirmed. Each is then killed at every step of its delivery again.
  std::map<std::string, std::string> leftForRestart;
  int runs = 0;
  for (int k = 1; k <= steps; ++k) {
    SCOPED_TRACE("purchase killed at step " + std::to_string(k));
    copyFolder(base, work);
    ChildEnd end = purchase(work, k);
    EXPECT_TRUE(end.killed);
    auto [paid, open] = payments(work);
    if (open > 0) {
      bool credited = files::read(files::join(work, "inventory.json")).value_or("").find(*paid.begin()) != std::string::npos;
      std::string state = credited ? "credited, not confirmed" : "paid, not credited";
      if (!leftForRestart.count(state)) {
        leftForRestart[state] = fastDir("kill_state_" + std::to_string(leftForRestart.size()));
        copyFolder(work, leftForRestart[state]);
      }
    }
    expectEveryPaymentCreditedOnce(work);
    ++runs;
    if (HasFailure()) return;
  }
  EXPECT_EQ(leftForRestart.size(), 2u);
  for (auto& [state, dir] : leftForRestart) {
    copyFolder(dir, again);
    const int restartSteps = restart(again, 0).counted;
    for (int m = 1; m <= restartSteps; ++m) {
      SCOPED_TRACE(state + "; its delivery again killed at step " + std::to_string(m));
      copyFolder(dir, again);
      EXPECT_TRUE(restart(again, m).killed);
      expectEveryPaymentCreditedOnce(again);
      ++runs;
      if (HasFailure()) return;
    }
  }
  RecordProperty("runs", runs);
}

}  // namespace
}  // namespace sk::test
