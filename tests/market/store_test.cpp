// The store: look-ups, basic and ready-made operations, restore, and the inventory file
// (format, round trip, the file's quantities standing, hostile files, interrupted saves).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <random>

#include "MarketKit.h"
#include "platform/FileFaults.h"
#include "platform/KillPoints.h"
#include "market/Inventory.h"
#include "market/InventoryText.h"
#include "market/TransactionIAP.h"
#include "market/TransactionVirtual.h"

namespace fs = std::filesystem;

namespace sk::test {
namespace {

using namespace Market;

// Looks for the text anywhere in the file name, since more may follow it. The list is sorted
// because a directory is read in no fixed order, and a missing directory throws.
std::vector<std::string> asideFiles(const std::string& dir, const std::string& suffix = ".bad-") {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(suffix) != std::string::npos) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Adds the time of day to a count of calendar days, so no time zone or daylight saving enters the
// expected values.
text::DateTime date(int y, unsigned m, unsigned d, int h, int mi, int s) {
  using namespace std::chrono;
  return sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(mi) + seconds(s);
}

// ---- look-ups and basic operations ----

TEST(StoreLookups, FindEveryKindByItsKey) {
  Economy eco("lookups");
  Store& s = *eco.store;
  EXPECT_EQ(s.FindCoin(), s.currencies().at(0));
  EXPECT_EQ(s.FindCurrency("coin"), s.FindCoin());
  EXPECT_EQ(s.FindCurrency("gems"), nullptr);
  EXPECT_EQ(s.FindTicket("removeads")->IdIAP(), "p.removeads");
  EXPECT_EQ(s.FindTicket("nothing"), nullptr);
  EXPECT_NE(s.FindTicket<TicketCar>("C1"), nullptr);
  // The typed look-up checks the kind as well as the id, so null can mean either that the ticket
  // is absent or that it is of another kind.
  EXPECT_EQ(s.FindTicket<TicketCar>("removeads"), nullptr);  // there, but not a car
  EXPECT_EQ(s.FindTicket<TicketCarUpgrade>("C1E")->carType(), 1);
  EXPECT_EQ(s.FindTicketIAP("p.unlockall")->Id(), "unlockall");
  EXPECT_EQ(s.FindTicketIAP(""), nullptr);  // the coin-bought tickets have no product id
  EXPECT_EQ(s.FindTicketIAP("C1"), s.FindCarTicket(1));  // cars carry their id as product id
  EXPECT_EQ(s.FindCarTicket(1)->getPrice(), 500);
  // A car or an upgrade kind without a ticket gives null, which callers have to expect.
  EXPECT_EQ(s.FindCarTicket(6), nullptr);
  EXPECT_EQ(s.FindUpgradeTicket(0, 0)->Id(), "C0E");
  EXPECT_EQ(s.FindUpgradeTicket(0, 1), nullptr);
  // m_tickets: items, then upgrades, then cars.
  std::vector<std::string> ids;
  for (auto& t : s.tickets()) ids.push_back(t->Id());
  EXPECT_EQ(ids, (std::vector<std::string>{"removeads", "unlockall", "coins1", "C0E", "C1E", "C0", "C1"}));
}

TEST(StoreOperations, BasicOperationsSayWhetherTheyDidSomething) {
  Economy eco("basic");
  Store& s = *eco.store;
  auto coin = s.FindCoin();
  auto bike = s.FindCarTicket(1);
  // Nine coins make the limits visible: taking 10 is refused as a whole and leaves 9, while taking
  // exactly 9 works and leaves 0.
  coin->setStock(9);
  EXPECT_FALSE(s.Give(bike, 0));
  EXPECT_EQ(bike->Quantity(), 0);
  EXPECT_FALSE(s.Give(TicketPtr(), 1));
  EXPECT_FALSE(s.Give(CurrencyPtr(), 1));
  EXPECT_FALSE(s.Take(coin, 10));
  EXPECT_FLOAT_EQ(coin->Stock(), 9);
  EXPECT_TRUE(s.Take(coin, 9));
  EXPECT_FLOAT_EQ(coin->Stock(), 0);
  EXPECT_FALSE(s.Enough(coin, 1));
  // Zero is always affordable, even with an empty stock, but a null currency is not enough for
  // anything.
  EXPECT_TRUE(s.Enough(coin, 0));
  EXPECT_FALSE(s.Enough(nullptr, 0));
  // The same call by id reaches currencies and tickets alike, and an unknown id answers false.
  EXPECT_TRUE(s.Give("coin", 40));
  EXPECT_TRUE(s.Give("C1", 1));
  EXPECT_FALSE(s.Give("gems", 1));
  EXPECT_EQ(s.Coins(), 40);
  s.GainCoins(2);
  EXPECT_EQ(s.Coins(), 42);
  // One C1 is owned by now, so taking 2 is refused; taking 0 changes nothing and therefore answers
  // false as well.
  EXPECT_FALSE(s.Take(bike, 2));
  EXPECT_FALSE(s.Take(bike, 0));
  // Equip only what is owned.
  EXPECT_FALSE(s.Equip(s.FindTicket("unlockall")));
  EXPECT_TRUE(s.Equip(bike));
  EXPECT_TRUE(s.IsEquipped(bike));
  // Taking the last one leaves the equipped mark on the ticket. IsEquipped also asks for ownership
  // and says no, yet Unequip still has a mark to clear: true the first time, false the second.
  EXPECT_TRUE(s.Take(bike, 1));
  EXPECT_FALSE(s.IsEquipped(bike));  // equipped but no longer owned
  EXPECT_TRUE(s.Unequip(bike));
  EXPECT_FALSE(s.Unequip(bike));
  EXPECT_FALSE(s.Buy(nullptr));
}

TEST(StoreOperations, BuySavesOnlyWhenTheTransactionSucceeds) {
  Economy eco("buy_saves");
  Store& s = *eco.store;
  s.setCoins(100);
  // True means the transaction was run, not that it succeeded. With 100 coins against a price of
  // 500 nothing is bought, and no file may appear.
  EXPECT_TRUE(s.Buy(std::make_shared<TransactionCar>(s.FindCarTicket(1), s.FindCoin())));  // fails inside
  EXPECT_FALSE(files::exists(eco.path()));
  // 600 - 500 leaves 100. That is also the balance before this purchase, so the quantity of C1 is
  // needed to show that it went through.
  s.setCoins(600);
  EXPECT_TRUE(s.Buy(std::make_shared<TransactionCar>(s.FindCarTicket(1), s.FindCoin())));
  ASSERT_TRUE(files::exists(eco.path()));
  eco.relaunch();
  EXPECT_EQ(eco.store->Coins(), 100);
  EXPECT_EQ(eco.quantity("C1"), 1);
}

// Buys every car and upgrade of the small test catalogue one by one. Owning the complete set has
// to count as owning unlockall, although that product itself was never bought.
TEST(StoreOperations, BuyingTheLastMissingPieceUnlocksAll) {
  Economy eco("last_piece");
  Store& s = *eco.store;
  s.setCoins(100000);
  s.buyCar(s.FindCarTicket(1));
  for (int i = 0; i < 3; ++i) s.buyCarUpgrade(s.FindUpgradeTicket(0, 0));
  // Stops one level short on the second motorcycle, so exactly one piece is missing when the
  // quantity is checked for the first time.
  for (int i = 0; i < 2; ++i) s.buyCarUpgrade(s.FindUpgradeTicket(1, 0));
  EXPECT_EQ(eco.quantity("unlockall"), 0);
  s.buyCarUpgrade(s.FindUpgradeTicket(1, 0));
  EXPECT_EQ(eco.quantity("unlockall"), 1);
  // The car costs 500 and the three levels of each of the two upgrades add up to 600, which leaves
  // 98300. Unlocking as a result of the last piece costs nothing extra.
  EXPECT_EQ(s.Coins(), 100000 - 500 - 2 * 600);
  eco.relaunch();
  EXPECT_EQ(eco.quantity("unlockall"), 1);
}

TEST(StoreOperations, UnlockAllAndResetAndCoinPacksGrantWhatTheySay) {
  Economy eco("unlock_reset");
  Store& s = *eco.store;
  s.unlockAll();
  for (auto& u : s.upgrades()) EXPECT_EQ(u->upgradeLevel(), 3);
  for (auto& c : s.cars()) EXPECT_EQ(c->Quantity(), 1);
  // Unlocking everything takes the ads away too.
  EXPECT_EQ(eco.quantity("removeads"), 1);

  s.resetStore();
  // A reset goes to 0 coins and not back to the catalogue's starting balance, and after the
  // relaunch the 0 in the file still stands.
  EXPECT_EQ(s.Coins(), 0);
  for (auto& u : s.upgrades()) EXPECT_EQ(u->upgradeLevel(), 0);
  EXPECT_EQ(eco.quantity("removeads"), 0);
  EXPECT_EQ(eco.quantity("C1"), 0);
  // The motorcycle the catalogue starts a player with stays: file quantities stand, so a reset
  // to nothing would leave the player without a motorcycle for good.
  EXPECT_EQ(eco.quantity("C0"), 1);
  eco.relaunch();
  EXPECT_EQ(eco.store->Coins(), 0);
  EXPECT_EQ(eco.quantity("C0"), 1);

  // Without a billing bridge a coin pack bought through the store waits: nothing is granted.
  int handled = 0;
  eco.store->BuyCoins("coins1", 50000, [&](ITransaction&) { ++handled; });
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(eco.store->Coins(), 0);
  EXPECT_EQ(eco.quantity("removeads"), 0);
}

TEST(StoreRestore, RestoredProductsAreOwnedAndTheEventAlwaysFires) {
  Economy eco("restore");
  Store& s = *eco.store;
  int raised = 0;
  s.restoreTransactionSucceded.add([&] { ++raised; });
  // The event is raised for an unknown product as well, so a listener waiting for the answer to a
  // restore is not left hanging.
  s.OnTransactionRestored("p.nothing");
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(files::exists(eco.path()));  // nothing changed, nothing written
  s.OnTransactionRestored("p.removeads");
  EXPECT_EQ(eco.quantity("removeads"), 1);
  s.OnTransactionRestored("p.unlockall");
  EXPECT_EQ(eco.quantity("unlockall"), 1);
  EXPECT_EQ(eco.quantity("C1"), 1);
  EXPECT_EQ(raised, 3);
  // One call for removeads and one for unlockall; the unknown product must not touch the ads.
  EXPECT_EQ(device::desktopBridge()->callsOf("SetAdsEnabled").size(), 2u);
}

// ---- the inventory file ----

TEST(InventoryFile, WritesThePartsKeysInOrderWithStringScalars) {
  // Sets coins, ticket quantities, an upgrade level, an equipped motorcycle and the reward date,
  // so the comparison covers these parts of the format. A deliberate change of the format needs
  // the fixture changed with it.
  Economy eco("format");
  Store& s = *eco.store;
  s.setCoins(1234);
  s.FindTicket("removeads")->setQuantity(1);
  s.FindTicket("coins1")->setQuantity(2);
  s.FindUpgradeTicket(0, 0)->setUpgradeLevel(2);
  s.Equip(s.FindCarTicket(0));
  s.setRewardDate(date(2026, 12, 23, 4, 5, 6));
  ASSERT_TRUE(s.Save());
  auto written = nlohmann::ordered_json::parse(eco.fileText());
  auto expected = nlohmann::ordered_json::parse(*files::read(std::string(SK_TEST_DIR) + "/fixtures/inventory_expected.json"));
  // ordered_json compares members in order: the order is part of the format.
  EXPECT_EQ(written, expected) << written.dump(2);
}

TEST(InventoryFile, RoundTripKeepsCoinsLevelsOwnershipAndExactNumbers) {
  Economy eco("round_trip");
  Store& s = *eco.store;
  // 16777215 is 2^24 - 1, which a 32-bit float still holds exactly. Written with too few digits it
  // would come back as another number.
  s.setCoins(16777215);
  s.FindCarTicket(1)->setQuantity(1);
  s.Equip(s.FindCarTicket(1));
  s.FindUpgradeTicket(1, 0)->setUpgradeLevel(3);
  // 0.1f has no exact binary form and is compared for equality after the reload, so the text must
  // carry enough digits to give back the very same float.
  s.FindTicket("coins1")->setQuantity(0.1f);
  auto when = date(2025, 2, 28, 23, 59, 58);
  s.setRewardDate(when);
  ASSERT_TRUE(s.Save());
  const std::string first = eco.fileText();
  eco.relaunch();
  Store& t = *eco.store;
  EXPECT_EQ(t.Coins(), 16777215);
  EXPECT_EQ(t.FindTicket("coins1")->Quantity(), 0.1f);
  EXPECT_TRUE(t.IsEquipped(t.FindCarTicket(1)));
  // Equipping C1 must leave the other motorcycle unequipped, also after reading the file.
  EXPECT_FALSE(t.FindCarTicket(0)->Equipped());
  EXPECT_EQ(t.FindUpgradeTicket(1, 0)->upgradeLevel(), 3);
  EXPECT_EQ(t.FindUpgradeTicket(0, 0)->upgradeLevel(), 0);
  EXPECT_EQ(t.RewardDate(), when);
  ASSERT_TRUE(t.Save());
  EXPECT_EQ(eco.fileText(), first);  // nothing drifts from one launch to the next
}

TEST(InventoryFile, TheFilesQuantityStandsForATicketWithARecord) {
  Economy eco("file_quantity");
  // A fresh start: the catalogue's starter motorcycle is owned (quantity 1).
  ASSERT_TRUE(eco.store->Save());
  // If the catalogue's quantity were added to the one in the file, C0 would grow from 1 to 4 over
  // these three launches.
  for (int launch = 0; launch < 3; ++launch) eco.relaunch();
  EXPECT_EQ(eco.quantity("C0"), 1);  // not 1 more per launch
  // Equipped "True" with nothing owned stays unequipped.
  const std::string text = R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05",
    "Currencies": {"coin": {"Stock": "7"}},
    "Tickets": {"C0": {"Equipped": "True", "Quantity": "0", "Car": "0"},
                "C1": {"Equipped": "True", "Quantity": "2", "Car": "1"}}})";
  // Stopped before the file is replaced, because closing saves and would overwrite the text
  // written here.
  eco.stop();
  ASSERT_TRUE(files::writeAtomic(eco.path(), text));
  eco.start();
  // The record says 0, and that wins over the 1 the catalogue starts a player with.
  EXPECT_EQ(eco.quantity("C0"), 0);
  EXPECT_FALSE(eco.ticket("C0")->Equipped());
  EXPECT_EQ(eco.quantity("C1"), 2);
  EXPECT_TRUE(eco.ticket("C1")->Equipped());
  EXPECT_EQ(eco.store->Coins(), 7);
  EXPECT_EQ(eco.quantity("removeads"), 0);  // no record: the catalogue's
}

// One damaged inventory text and what loading it has to lead to. Broken structure, a wrong key or
// an unreadable number rejects the whole file; a value that is only out of range or does not fit
// its ticket is corrected or ignored, and the rest is used.
struct Hostile {
  const char* name;
  std::string text;
  bool used;             // read (with what could be used), else kept aside whole
  int64_t coins;         // the coins afterwards
  const char* logLine;   // what the log says
};

TEST(InventoryFile, HostileFilesNeverCrashAndNeverLoseTheOriginalBytes) {
  const std::string good = R"({"Key": "test-key", "Reward Date": "12/23/2026 04:05:06", "Currencies": {"coin": {"Stock": "77"}}, "Tickets": {}})";
  // The texts hold about 77 coins while the catalogue starts with 1000, so the balance shows which
  // source was used. A stock of 76.5 is rounded up to 77, "1e30" comes down to kMaxStock and "-5"
  // comes up to 0. The 100000 nested arrays have to be turned away by a depth limit.
  const std::vector<Hostile> cases = {
      {"truncated", good.substr(0, good.size() / 2), false, 1000, "not JSON"},
      {"not JSON", "coins: lots", false, 1000, "not JSON"},
      {"empty", "", false, 1000, "not JSON"},
      {"an array", "[1, 2, 3]", false, 1000, "not a JSON object"},
      {"another key", R"({"Key": "other", "Currencies": {"coin": {"Stock": "77"}}})", false, 1000, "another key"},
      {"no key", R"({"Currencies": {"coin": {"Stock": "77"}}})", false, 1000, "another key"},
      {"bad number", R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "77x"}}})",
       false, 1000, "not a number"},
      {"number that is hex", R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "0x10"}}})",
       false, 1000, "not a number"},
      {"nan", R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "nan"}}})", false,
       1000, "not a number"},
      {"date of another type is ignored", R"({"Key": "test-key", "Reward Date": 5, "Currencies": {"coin": {"Stock": "77"}}})",
       true, 77, "not text"},
      {"a key twice", R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "77", "Stock": "0"}}})",
       false, 1000, "twice"},
      {"fraction of a coin is rounded", R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "76.5"}}})",
       true, 77, "rounded"},
      {"wrong type of record", R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": "77"}})",
       false, 1000, "not a record"},
      {"currencies not an object", R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": [77]})", false,
       1000, "not an object"},
      {"deep nesting", "{\"Key\": \"test-key\", \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       false, 1000, "nested deeper"},
      {"huge stock is clamped", R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "1e30"}}})",
       true, kMaxStock, "clamped"},
      {"negative stock is clamped", R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "-5"}}})",
       true, 0, "clamped"},
      {"negative quantity is clamped",
       R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "77"}}, "Tickets": {"C1": {"Quantity": "-3"}}})",
       true, 77, "clamped"},
      {"upgrade level out of range is clamped",
       R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "77"}}, "Tickets": {"C1E": {"Quantity": "1", "Upgrade Level": "99"}}})",
       true, 77, "clamped"},
      {"upgrade level not whole is ignored",
       R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "77"}}, "Tickets": {"C1E": {"Quantity": "1", "Upgrade Level": "1.5"}}})",
       true, 77, "not a whole number"},
      {"car type of another motorcycle is ignored",
       R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "77"}}, "Tickets": {"C1": {"Quantity": "1", "Car": "-40"}}})",
       true, 77, "does not match"},
      {"equipped of another type is ignored",
       R"({"Key": "test-key", "Reward Date": "1/2/2026 3:04:05", "Currencies": {"coin": {"Stock": "77"}}, "Tickets": {"C1": {"Quantity": "1", "Equipped": "yes"}}})",
       true, 77, "neither True nor False"},
  };
  for (const Hostile& h : cases) {
    SCOPED_TRACE(h.name);
    Economy eco(std::string("hostile"));
    // The economy is stopped first, so that no closing save replaces the text under test.
    eco.stop();
    ASSERT_TRUE(files::writeAtomic(eco.path(), h.text));
    LogCapture logs;
    // Keeps the expected complaints out of the test output; the capture still receives them.
    log::setQuiet(true);
    eco.start();
    log::setQuiet(false);
    Store& s = *eco.store;
    EXPECT_EQ(s.Coins(), h.coins);
    EXPECT_TRUE(logs.contains(h.logLine)) << logs.text();
    // One file is kept aside in both outcomes. When the file was used, its values may have been
    // corrected, and the next save would otherwise replace the only copy of the original bytes.
    auto aside = asideFiles(eco.dir);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(files::read(aside[0]).value_or("?"), h.text);  // the original bytes, kept
    if (!h.used) {
      EXPECT_FALSE(files::exists(eco.path()));  // moved, not overwritten
      EXPECT_EQ(s.FindUpgradeTicket(1, 0)->upgradeLevel(), 0);
      EXPECT_TRUE(logs.contains("catalogue state")) << logs.text();
    }
    // Values from the file are never used out of their range.
    EXPECT_GE(s.FindUpgradeTicket(1, 0)->upgradeLevel(), 0);
    EXPECT_LE(s.FindUpgradeTicket(1, 0)->upgradeLevel(), 3);
    EXPECT_GE(s.FindCarTicket(1)->Quantity(), 0);
    // The car type comes from the catalogue, so the "-40" in one of the records must not have
    // reached the ticket.
    EXPECT_EQ(s.FindCarTicket(1)->carType(), 1);
    // The next save writes a complete file and leaves the kept one alone.
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(files::read(aside[0]).value_or("?"), h.text);
    // What was just saved has to load to the same balance, both for a corrected file and for a
    // start from the catalogue.
    eco.relaunch();
    EXPECT_EQ(eco.store->Coins(), h.coins);
  }
}

TEST(InventoryFile, AnUnusableFileFallsBackToTheLastGoodCopy) {
  Economy eco("last_good");
  eco.store->setCoins(500);
  ASSERT_TRUE(eco.store->Save());
  eco.relaunch();  // read cleanly: from now on each save keeps the file it replaces aside
  eco.store->setCoins(600);
  ASSERT_TRUE(eco.store->Save());
  // The copy is one save behind: saving 600 keeps the 500, and saving 700 keeps the 600. Only the
  // closing save below brings the copy up to 700, which is why 700 is expected after the fallback.
  eco.store->setCoins(700);
  ASSERT_TRUE(eco.store->Save());
  eco.stop();  // saves 700 once more, keeping the 700 aside
  ASSERT_TRUE(files::writeAtomic(eco.path(), "{\"Key\": \"test-key\", \"Currencies\": "));  // torn by hand
  LogCapture logs;
  log::setQuiet(true);
  eco.start();
  log::setQuiet(false);
  EXPECT_EQ(eco.store->Coins(), 700);
  EXPECT_TRUE(logs.contains("kept copy")) << logs.text();
  // Counts names with ".bad-" in them, so the copy that was fallen back to is not among these.
  EXPECT_EQ(asideFiles(eco.dir).size(), 1u);  // the torn one, kept
  // The balance taken from the copy has to last through another close and start.
  eco.relaunch();
  EXPECT_EQ(eco.store->Coins(), 700);
}

TEST(InventoryFile, AFailedSaveLeavesTheOldFileIntact) {
  Economy eco("failed_save");
  eco.store->setCoins(321);
  ASSERT_TRUE(eco.store->Save());
  const std::string before = eco.fileText();
  // The disk is full: the temporary file cannot be written.
  FileFaults faults(FileFaults::on(files::Op::Write, "", ENOSPC));
  eco.store->setCoins(999);
  LogCapture logs;
  log::setQuiet(true);
  EXPECT_FALSE(eco.store->Save());
  log::setQuiet(false);
  // The store in memory says 999 by now, while the file must still hold the bytes of the save that
  // worked.
  EXPECT_EQ(eco.fileText(), before);
  EXPECT_TRUE(asideFiles(eco.dir, ".tmp").empty());  // nothing left behind
  eco.stop();  // its closing save fails the same way
  // Lifts the fault before the restart, while the faults object is still in scope, so that the
  // start runs on a working disk.
  files::setHook({});
  eco.start();
  // Both saves of 999 failed, so the last balance that reached the disk comes back.
  EXPECT_EQ(eco.store->Coins(), 321);
}

// A child process saves ever larger balances and is killed at each change it makes to a file in
// turn; the file must then hold one complete inventory, the last shown as saved or the next.
TEST(InventoryFile, KillingASaveAtAnyMomentLeavesACompleteInventory) {
  Economy eco("crash");
  Store& s = *eco.store;
  ASSERT_TRUE(s.Save());
  const int64_t base = s.Coins();
  constexpr int kSaves = 4;
  // The body of the child process. The balances rise by one with each save, so the number found in
  // the file afterwards tells which save it came from.
  auto saves = [&](KillPoint& kp) {
    s.setCoins(base);  // each trial starts from the same saved balance
    // _exit ends the child at once, without running the exit handlers or flushing the output
    // buffers it inherited from the test process.
    if (!s.Save()) ::_exit(3);
    // Armed only after the base save, so the counted changes begin with the first of the rising
    // balances.
    kp.arm(eco.dir);
    for (int i = 1; i <= kSaves; ++i) {
      s.setCoins(base + i);
      // Marked only when Save has returned true, so the marks count the balances that were
      // reported as saved.
      if (s.Save()) kp.mark();
    }
  };
  // Point 0 kills nothing. This run shows that all four saves work, and it counts the file
  // changes, which gives the number of kill points to try.
  const KillEnd whole = runKilledAt(0, saves);
  ASSERT_FALSE(whole.killed);
  ASSERT_EQ(whole.marks, kSaves);
  ASSERT_GT(whole.changes, kSaves);  // each save changes more than one file entry
  int torn = 0;
  for (int k = 1; k <= whole.changes; ++k) {
    SCOPED_TRACE(k);
    const KillEnd end = runKilledAt(k, saves);
    EXPECT_TRUE(end.killed);
    auto text = files::read(eco.path());
    // A missing file counts as torn: the new file has to replace the old one in a single step,
    // with no moment in between without either.
    if (!text) {
      ++torn;
      continue;
    }
    // Fresh objects that start at -1, so whatever the file did not fill in stays negative and is
    // noticed, and the parent's own store is left alone.
    std::vector<CurrencyPtr> cs{std::make_shared<Currency>("coin", -1)};
    std::vector<TicketPtr> ts;
    for (auto& t : s.tickets()) ts.push_back(std::make_shared<Ticket>(t->Id(), "", "", "", -1));
    InventoryState state;
    auto r = Inventory::read(*text, kTestKey, cs, ts, state);
    const int64_t shown = base + end.marks;  // the last balance the child saw saved
    // The child can die after the file was replaced but before the mark. With two marks the file
    // may therefore hold base + 2 or base + 3; less would be a lost save, and more a balance that
    // was not being written yet.
    if (r.status != InventoryReadResult::Status::Used || cs[0]->Stock() < shown ||
        cs[0]->Stock() > shown + 1 || ts.back()->Quantity() < 0) {
      ++torn;
    }
  }
  EXPECT_EQ(torn, 0);
}

// ---- numbers and dates whatever the locale ----

TEST(InventoryText, NumbersAndDatesDoNotFollowTheLocale) {
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "C.UTF-8"};
  // Copied into a string, because the text that setlocale points to may be overwritten by the
  // calls below.
  std::string was = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  // Takes the first locale that is installed. The comma ones come first, since a decimal comma is
  // what could spoil the numbers; the last entry lets the test run where none of them exists.
  for (const char* l : commaLocales)
    if (std::setlocale(LC_ALL, l)) {
      chosen = l;
      break;
    }
  ASSERT_NE(chosen, nullptr);
  // Puts the locale used into the test report, as it differs between machines.
  RecordProperty("locale", chosen);
  EXPECT_EQ(text::formatNumber(1234.5f), "1234.5");
  EXPECT_EQ(text::formatNumber(0.1f), "0.1");
  // Negative zero is written without its sign.
  EXPECT_EQ(text::formatNumber(-0.f), "0");
  EXPECT_EQ(text::formatNumber(20000.f), "20000");
  EXPECT_EQ(text::parseNumber("1234.5"), 1234.5);
  EXPECT_EQ(text::formatDate(date(2026, 1, 2, 3, 4, 5)), "01/02/2026 03:04:05");
  // A whole store round trip under this locale.
  {
    // The block ends before the locale is set back, so the closing save also runs under the chosen
    // locale.
    Economy eco("locale");
    eco.store->FindTicket("coins1")->setQuantity(2.5f);
    ASSERT_TRUE(eco.store->Save());
    // The quotes are part of the search: the number has to be a string with a point in it, not
    // "2,5".
    EXPECT_NE(eco.fileText().find("\"2.5\""), std::string::npos);
    eco.relaunch();
    EXPECT_FLOAT_EQ(eco.quantity("coins1"), 2.5f);
  }
  // The locale belongs to the whole process, so later tests would inherit it.
  std::setlocale(LC_ALL, was.c_str());
}

TEST(InventoryText, ReadsNumbersAndDatesAsTheyWereWritten) {
  struct N {
    const char* text;
    std::optional<double> value;
  };
  // A single comma is read as the decimal sign, so "12,5" gives 12.5. With a comma and a point
  // together, as in "1,000.5", the text is refused instead of guessing at thousands. Spaces around
  // a number are accepted, but not inside it, and "1e999" is refused because it overflows a
  // double.
  for (const N& n : std::vector<N>{{"500", 500},
                                   {" 12.25 ", 12.25},
                                   {"12,5", 12.5},  // written on a phone with a comma locale
                                   {"-3", -3},
                                   {"+4", 4},
                                   {"1e3", 1000},
                                   {"1,000.5", std::nullopt},
                                   {"1.2.3", std::nullopt},
                                   {"", std::nullopt},
                                   {"inf", std::nullopt},
                                   {"0x1A", std::nullopt},
                                   {"1e999", std::nullopt},
                                   {"12 5", std::nullopt}}) {
    SCOPED_TRACE(n.text);
    EXPECT_EQ(text::parseNumber(n.text), n.value);
  }
  struct D {
    const char* text;
    std::optional<text::DateTime> value;
  };
  // With slashes the month comes first unless that is impossible: 23/12 has no month 23, so it is
  // read as 23 December, while 05/06 becomes 6 May. 12 AM is hour 0 and 3 PM is hour 15. Missing
  // seconds count as 0, but a missing time, 30 February, hour 24 or 13 PM refuse the whole date.
  for (const D& d : std::vector<D>{{"12/23/2026 04:05:06", date(2026, 12, 23, 4, 5, 6)},
                                   {"1/2/2026 3:04:05", date(2026, 1, 2, 3, 4, 5)},
                                   {"1/2/2026 3:04:05 PM", date(2026, 1, 2, 15, 4, 5)},
                                   {"1/2/2026 12:04:05 AM", date(2026, 1, 2, 0, 4, 5)},
                                   {"1/2/2026 3:04", date(2026, 1, 2, 3, 4, 0)},
                                   {"2026-01-02T03:04:05Z", date(2026, 1, 2, 3, 4, 5)},
                                   {"23/12/2026 04:05:06", date(2026, 12, 23, 4, 5, 6)},  // day first
                                   {"23.12.2026 04:05:06", date(2026, 12, 23, 4, 5, 6)},
                                   {"2026/12/23 04:05", date(2026, 12, 23, 4, 5, 0)},
                                   {"05/06/2026 04:05:06", date(2026, 5, 6, 4, 5, 6)},  // both fit: month first
                                   {"2/30/2026 04:05:06", std::nullopt},
                                   {"1/2/2026 24:00:00", std::nullopt},
                                   {"1/2/2026 13:00:00 PM", std::nullopt},
                                   {"1/2/2026", std::nullopt},
                                   {"yesterday", std::nullopt}}) {
    SCOPED_TRACE(d.text);
    EXPECT_EQ(text::parseDate(d.text), d.value);
  }
}

// ---- the shipped catalogue ----

TEST(ShippedCatalogue, HoldsEverythingTheGameLooksUp) {
  std::string error;
  auto text = files::read(std::string(SK_CONTENT_DIR) + "/store/catalogue.json");
  ASSERT_TRUE(text);
  // The last argument lets the shipped file contain comments; the one before it keeps syntax
  // errors as exceptions, which fail the test.
  Catalogue c = loadCatalogue(nlohmann::json::parse(*text, nullptr, true, true), error);
  EXPECT_EQ(error, "");
  ASSERT_FALSE(c.currencies.empty());
  EXPECT_EQ(c.currencies[0]->Id(), "coin");
  std::vector<std::string> items;
  for (auto& t : c.items) {
    items.push_back(t->Id());
    EXPECT_TRUE(t->IsIAP()) << t->Id();
  }
  // The order is compared too, not just which products are there.
  EXPECT_EQ(items, (std::vector<std::string>{"removeads", "unlockall", "coins1", "coins2", "coins3", "coins4"}));
  // What each coin pack pays, as the coin shop sells it: a pack delivered again is credited from it.
  EXPECT_EQ(c.packCoins,
            (std::map<std::string, int64_t>{{"coins1", 50000}, {"coins2", 125000}, {"coins3", 275000}, {"coins4", 450000}}));
  ASSERT_EQ(c.cars.size(), size_t(kMaxCars));
  int owned = 0;
  for (int car = 0; car < kMaxCars; ++car) {
    auto it = std::find_if(c.cars.begin(), c.cars.end(), [car](auto& t) { return t->carType() == car; });
    ASSERT_NE(it, c.cars.end()) << car;
    owned += (*it)->Quantity() > 0;
    // Each motorcycle needs a ticket for each upgrade kind, with one price for each of the steps
    // from level 0 to level 3.
    for (int kind = 0; kind < kUpgradeKinds; ++kind) {
      auto u = std::find_if(c.upgrades.begin(), c.upgrades.end(),
                            [&](auto& t) { return t->carType() == car && t->upgradeType() == kind; });
      ASSERT_NE(u, c.upgrades.end()) << car << " " << kind;
      ASSERT_EQ((*u)->prices().size(), 3u);
      // The loader turns a price it cannot use into 0, so a zero here would point to a broken
      // entry in the shipped file.
      for (int p : (*u)->prices()) EXPECT_GT(p, 0);
    }
  }
  // The motorcycle a fresh install selects (MotoDucati900) is the one owned.
  EXPECT_EQ(owned, 1);
  // Together with the count of one above, this pins the starter motorcycle to car type 4.
  EXPECT_GT(std::find_if(c.cars.begin(), c.cars.end(), [](auto& t) { return t->carType() == 4; })->get()->Quantity(), 0);
}

TEST(ShippedCatalogue, BrokenEntriesAreSkippedWithALogLine) {
  std::string error;
  LogCapture logs;
  log::setQuiet(true);
  // Each list mixes ways to be wrong. The second "coin" and the entry without an id are dropped,
  // leaving one currency. Car 9 is dropped, while car 2 stays with its price of -5 turned into 0.
  // The kind "Turbo" is dropped, and the Brake prices 1, "x", -3 become 1, 0, 0.
  Catalogue c = loadCatalogue(nlohmann::json::parse(R"({
    "currencies": [{"id": "coin"}, {"id": "coin"}, {"name": "no id"}],
    "cars": [{"car": 9, "price": 5}, {"car": 2, "price": -5}],
    "upgrades": [{"car": 2, "kind": "Turbo"}, {"car": 2, "kind": "Brake", "prices": [1, "x", -3]}]})"),
                              error);
  log::setQuiet(false);
  // Broken entries are reported in the log only; the error text stays empty because the rest of
  // the catalogue can still be used.
  EXPECT_EQ(error, "");
  EXPECT_EQ(c.currencies.size(), 1u);
  ASSERT_EQ(c.cars.size(), 1u);
  EXPECT_EQ(c.cars[0]->getPrice(), 0);
  ASSERT_EQ(c.upgrades.size(), 1u);
  EXPECT_EQ(c.upgrades[0]->prices(), (std::vector<int>{1, 0, 0}));
  EXPECT_TRUE(logs.contains("appears twice"));
  EXPECT_TRUE(logs.contains("skipped"));
}

}  // namespace
}  // namespace sk::test
