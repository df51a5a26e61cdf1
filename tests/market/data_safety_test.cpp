// The player's money under trouble: files that cannot be read, broken content, kept copies
// offered again, hostile inventory files, large balances, dates of other locales, purchases
// delivered again, and every file operation of a start, a save and a purchase failing in turn.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "MarketKit.h"
#include "core/Configuration.h"
#include "market/TransactionIAP.h"
#include "platform/FileFaults.h"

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

// ---- purchases ----

device::PurchaseEventArgs delivered(const std::string& id, const std::string& txn) {
  device::PurchaseEventArgs e;
  e.purchasedProduct.definitionId = e.purchasedProduct.storeSpecificId = id;
  e.purchasedProduct.transactionID = txn;
  return e;
}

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

}  // namespace
}  // namespace sk::test
