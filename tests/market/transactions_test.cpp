// The purchase rules: every transaction kind with its success and failure paths, as one table
// where the cases share a shape, and the platform-store kinds whose outcome comes later.
#include <gtest/gtest.h>

#include <functional>

#include "MarketKit.h"
#include "market/IAPListener.h"
#include "market/TransactionGift.h"
#include "market/TransactionIAP.h"
#include "market/TransactionIAPPack.h"
#include "market/TransactionMultiple.h"
#include "market/TransactionVirtual.h"
#include "market/TransactionVirtualPack.h"

namespace sk::test {
namespace {

using namespace Market;

// Tallies for one transaction's two events. The handlers hold a reference to it, so a Counts must
// outlive every event its transaction can raise; the tests declare it before the transaction for
// that reason.
struct Counts {
  int success = 0;
  int fail = 0;
};

// Hooks both events and hands the same pointer back, so it can wrap a construction inline. It
// returns the general TransactionPtr, so tests that later call PurchaseSucceded or waiting keep
// their own pointer of the concrete type and ignore the result.
TransactionPtr watched(TransactionPtr t, Counts& c) {
  t->Success.add([&c](ITransaction&) { ++c.success; });
  t->Fail.add([&c](ITransaction&) { ++c.fail; });
  return t;
}

// One purchase case. The loop sets the coins, then runs arrange, make, the purchase and check in
// that order, so make builds the transaction from the state arrange left. arrange and check may be
// empty.
struct Row {
  const char* name;
  float coins;
  std::function<void(Store&)> arrange;
  std::function<TransactionPtr(Store&)> make;
  // The value Excecute returns, kept apart from the event counts because they can disagree: an
  // in-app purchase that has started returns true with no event yet, and one with an empty product
  // id returns false without raising Fail.
  bool result;
  int success, fail;
  float coinsAfter;
  std::function<void(Store&)> check;
};

std::shared_ptr<TicketCar> car(Store& s, int n) { return s.FindCarTicket(n); }
// The second argument is fixed at 0, so every upgrade case works on the same upgrade of car n.
std::shared_ptr<TicketCarUpgrade> engineUpgrade(Store& s, int n) { return s.FindUpgradeTicket(n, 0); }

TEST(Transactions, RulesOfEveryKind) {
  // Built once and captured by reference in the pack rows, unlike the store, which is new for each
  // case. A row that grants this pack would leave its quantity changed for the rows after it.
  auto pack = std::make_shared<TicketPack>("pack", "", "", "", 0, std::vector<PackItem>{{"C1", 2}, {"nothing", 9}});
  const std::vector<Row> rows = {
      {"car at 500 with 499 coins", 499, {}, [](Store& s) { return std::make_shared<TransactionCar>(car(s, 1), s.FindCoin()); },
       false, 0, 1, 499, [](Store& s) { EXPECT_EQ(car(s, 1)->Quantity(), 0); }},
      {"car at 500 with 500 coins", 500, {}, [](Store& s) { return std::make_shared<TransactionCar>(car(s, 1), s.FindCoin()); },
       true, 1, 0, 0, [](Store& s) { EXPECT_EQ(car(s, 1)->Quantity(), 1); }},
      {"car owned already: buy once", 5000, {},
       [](Store& s) { return std::make_shared<TransactionCar>(car(s, 0), s.FindCoin()); }, false, 0, 1, 5000,
       [](Store& s) { EXPECT_EQ(car(s, 0)->Quantity(), 1); }},
      {"car paid with no currency", 5000, {}, [](Store& s) { return std::make_shared<TransactionCar>(car(s, 1), nullptr); },
       false, 0, 1, 5000, {}},
      {"upgrade priced at the level it had", 1000,
       [](Store& s) {
         // At level 2 the price is the third entry, 300, so 1000 coins become 700. After the
         // purchase the level is 3 and the next price is 400.
         engineUpgrade(s, 0)->setPrices({100, 200, 300, 400});
         engineUpgrade(s, 0)->setUpgradeLevel(2);
       },
       [](Store& s) {
         auto t = std::make_shared<TransactionUpgrade>(engineUpgrade(s, 0), s.FindCoin());
         engineUpgrade(s, 0)->setUpgradeLevel(0);  // the price was taken when it was built
         engineUpgrade(s, 0)->setUpgradeLevel(2);
         // Success is raised before the level goes up: the handler still sees 2, while the check
         // after the purchase sees 3. The cast holds because this transaction was built on an
         // upgrade ticket.
         t->Success.add([](ITransaction& x) { EXPECT_EQ(std::static_pointer_cast<TicketCarUpgrade>(x.Ticket())->upgradeLevel(), 2); });
         return t;
       },
       true, 1, 0, 700,
       [](Store& s) {
         EXPECT_EQ(engineUpgrade(s, 0)->upgradeLevel(), 3);
         EXPECT_EQ(engineUpgrade(s, 0)->actualPrice(), 400);
       }},
      {"upgrade at the top level", 1000, [](Store& s) { engineUpgrade(s, 0)->setUpgradeLevel(3); },
       [](Store& s) { return std::make_shared<TransactionUpgrade>(engineUpgrade(s, 0), s.FindCoin()); }, false, 0, 1, 1000,
       [](Store& s) { EXPECT_EQ(engineUpgrade(s, 0)->upgradeLevel(), 3); }},
      {"upgrade short of coins keeps its level", 250, [](Store& s) { engineUpgrade(s, 0)->setUpgradeLevel(2); },
       [](Store& s) { return std::make_shared<TransactionUpgrade>(engineUpgrade(s, 0), s.FindCoin()); }, false, 0, 1, 250,
       [](Store& s) { EXPECT_EQ(engineUpgrade(s, 0)->upgradeLevel(), 2); }},
      {"virtual purchase of quantity 0 is refused by the store", 1000, {},
       [](Store& s) { return std::make_shared<TransactionVirtual>(10, 0, s.FindTicket("coins1"), s.FindCoin(), false); },
       false, 0, 1, 1000, {}},
      {"virtual purchase of 3 at 10", 1000, {},
       [](Store& s) { return std::make_shared<TransactionVirtual>(10, 3, s.FindTicket("coins1"), s.FindCoin(), false); },
       true, 1, 0, 970, [](Store& s) { EXPECT_EQ(s.FindTicket("coins1")->Quantity(), 3); }},
      {"gift", 1000, {}, [](Store& s) { return std::make_shared<TransactionGift>(2, s.FindTicket("coins1"), true); }, true, 1,
       0, 1000, [](Store& s) { EXPECT_EQ(s.FindTicket("coins1")->Quantity(), 2); }},
      {"gift bought once already", 1000, {}, [](Store& s) { return std::make_shared<TransactionGift>(1, s.FindTicket("C0"), true); },
       false, 0, 1, 1000, [](Store& s) { EXPECT_EQ(s.FindTicket("C0")->Quantity(), 1); }},
      {"pack with no currency", 250, {},
       [&pack](Store&) { return std::make_shared<TransactionVirtualPack>(100, 3, pack, nullptr, false); }, false, 0, 1, 250,
       {}},
      {"pack of none succeeds at once", 250, {},
       [&pack](Store& s) { return std::make_shared<TransactionVirtualPack>(100, 0, pack, s.FindCoin(), false); }, true, 1, 0,
       250, {}},
      {"in-app purchase with an empty product id", 1000, {},
       [](Store&) { return std::make_shared<TransactionIAP>(std::make_shared<Ticket>("plain", "", "", "", 0), 1, false); }, false, 0, 0, 1000, {}},
      {"in-app purchase bought once already", 1000, [](Store& s) { s.FindTicket("removeads")->setQuantity(1); },
       [](Store& s) { return std::make_shared<TransactionRemoveAds>(s.FindTicket("removeads"), true); }, false, 0, 1, 1000,
       {}},
      {"in-app purchase starts and waits", 1000, {},
       [](Store& s) { return std::make_shared<TransactionRemoveAds>(s.FindTicket("removeads"), true); }, true, 0, 0, 1000,
       [](Store& s) { EXPECT_EQ(s.FindTicket("removeads")->Quantity(), 0); }},
      {"multiple: one part fails", 550, {},
       [](Store& s) {
         // Parts run in order and are not rolled back. The car takes 500 of the 550 coins, the
         // remaining 50 do not cover the upgrade, and the group fails although the car stays
         // bought.
         return std::make_shared<TransactionMultiple>(std::vector<TransactionPtr>{
             std::make_shared<TransactionCar>(car(s, 1), s.FindCoin()),
             std::make_shared<TransactionUpgrade>(engineUpgrade(s, 1), s.FindCoin())});
       },
       false, 0, 1, 50, [](Store& s) { EXPECT_EQ(car(s, 1)->Quantity(), 1); }},
      {"multiple: every part succeeds", 700, {},
       [](Store& s) {
         // The same parts with enough money: 700 - 500 for the car - 100 for the upgrade leaves
         // 100. Two parts succeed, but the group raises Success once.
         return std::make_shared<TransactionMultiple>(std::vector<TransactionPtr>{
             std::make_shared<TransactionCar>(car(s, 1), s.FindCoin()),
             std::make_shared<TransactionUpgrade>(engineUpgrade(s, 1), s.FindCoin())});
       },
       true, 1, 0, 100, [](Store& s) { EXPECT_EQ(engineUpgrade(s, 1)->upgradeLevel(), 1); }},
  };
  for (const Row& row : rows) {
    // Adds the case name to any failure below, since all rows share the same assertion lines.
    SCOPED_TRACE(row.name);
    Economy eco("rules");  // a fresh inventory for each case
    Store& s = *eco.store;
    s.setCoins(row.coins);
    // Calling an empty std::function throws, so the optional steps are tested first.
    if (row.arrange) row.arrange(s);
    Counts c;
    // The handlers must be in place before Excecute, because most kinds raise their outcome inside
    // that call.
    TransactionPtr t = watched(row.make(s), c);
    EXPECT_EQ(t->Excecute(), row.result);
    EXPECT_EQ(c.success, row.success);
    EXPECT_EQ(c.fail, row.fail);
    // Exact comparison of floats is fine here: the amounts are small whole numbers, which a float
    // holds exactly.
    EXPECT_EQ(s.Coins(), row.coinsAfter);
    if (row.check) row.check(s);
  }
}

TEST(Transactions, PackKeepsThePacksPaidForAndGrantsTheirItems) {
  Economy eco("pack");
  Store& s = *eco.store;
  s.setCoins(250);
  auto pack = std::make_shared<TicketPack>("pack", "", "", "", 0,
                                           std::vector<PackItem>{{"coins1", 2}, {"coin", 5}, {"no-such-item", 9}});
  Counts c;
  auto t = watched(std::make_shared<TransactionVirtualPack>(100, 3, pack, s.FindCoin(), false), c);
  // The pack is not in the catalogue: the store gives it like any ticket it is handed.
  EXPECT_FALSE(t->Excecute());
  // One failure for the whole order of three, even though two packs went through.
  EXPECT_EQ(c.fail, 1);
  EXPECT_EQ(c.success, 0);
  // 250 + 5 - 100 = 155, + 5 - 100 = 60: two packs; the third cannot be paid.
  EXPECT_EQ(s.Coins(), 60);
  // Packs already paid for are kept when a later one fails. Two packs of 2 give 4 coins1, and the
  // item id that matches no ticket is passed over without stopping the purchase.
  EXPECT_EQ(pack->Quantity(), 2);
  EXPECT_EQ(s.FindTicket("coins1")->Quantity(), 4);
}

TEST(Transactions, MultipleReportsEachFailingPartAndSucceedsOnce) {
  Economy eco("multiple");
  Store& s = *eco.store;
  // With no coins the car and the upgrade both fail, while the gift costs nothing and still goes
  // through.
  s.setCoins(0);
  Counts c;
  auto t = watched(std::make_shared<TransactionMultiple>(std::vector<TransactionPtr>{
                       std::make_shared<TransactionCar>(car(s, 1), s.FindCoin()),
                       std::make_shared<TransactionUpgrade>(engineUpgrade(s, 1), s.FindCoin()),
                       std::make_shared<TransactionGift>(1, s.FindTicket("coins1"), false)}),
                   c);
  EXPECT_FALSE(t->Excecute());
  // The group raises Fail once per failing part, but Success only when no part fails, so the
  // gift's own success does not show in the counts.
  EXPECT_EQ(c.fail, 2);  // every part ran, the gift too
  EXPECT_EQ(c.success, 0);
  EXPECT_EQ(s.FindTicket("coins1")->Quantity(), 1);
}

TEST(Transactions, APartFinishingAfterItsGroupIsGoneTellsNobody) {
  Economy eco("multiple_gone");
  Store& s = *eco.store;
  // Held outside the inner scope so that the part outlives its group.
  auto late = std::make_shared<TransactionRemoveAds>(s.FindTicket("removeads"), true);
  {
    auto group = std::make_shared<TransactionMultiple>(std::vector<TransactionPtr>{late});
    // A part that has only started counts as true for the group, which then goes away with its
    // part still waiting.
    EXPECT_TRUE(group->Excecute());
  }
  late->PurchaseSucceded();  // the group's handler must not run on a dead group
  // Losing the group does not cancel the purchase: the part still grants its ticket.
  EXPECT_EQ(s.FindTicket("removeads")->Quantity(), 1);
}

// ---- platform-store kinds: the outcome comes later ----

TEST(PlatformTransactions, SucceedingTwiceCreditsOnce) {
  Economy eco("iap_twice");
  Store& s = *eco.store;
  s.setCoins(0);
  Counts c;
  auto t = std::make_shared<TransactionGiveCoins>(s.FindTicket("coins1"), s.FindCoin(), 50000);
  watched(t, c);
  // Nothing below means anything unless the purchase has started, hence ASSERT.
  ASSERT_TRUE(t->Excecute());
  EXPECT_TRUE(t->waiting());
  // Stands in for the store's answer. The first call settles the purchase; the second must add no
  // coins, ticket or event.
  t->PurchaseSucceded();
  t->PurchaseSucceded();
  EXPECT_EQ(s.Coins(), 50000);
  EXPECT_EQ(s.FindTicket("coins1")->Quantity(), 1);
  EXPECT_EQ(c.success, 1);
  // Settled: a failure raised afterwards for another purchase does not reach it.
  IAPListener::Instance().Billing_PurchaseFailed(1, "someone else's purchase");
  EXPECT_EQ(c.fail, 0);
  // And ads went off in the plugin.
  auto calls = device::desktopBridge()->callsOf("SetAdsEnabled");
  // ASSERT guards the calls[0] below, and the exact size shows that the repeated success did not
  // send the call again.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<bool>(calls[0].args.at(0)), false);
}

TEST(PlatformTransactions, FailureReportsReachTheWaitingOnesOnceAndUnsubscribe) {
  Economy eco("iap_fail");
  Store& s = *eco.store;
  IAPListener& l = IAPListener::Instance();
  // The listener is one shared instance, so handler counts are compared with this starting value
  // instead of zero.
  const int before = l.PurchaseFailed.count();
  Counts a, b;
  auto removeAds = watched(std::make_shared<TransactionRemoveAds>(s.FindTicket("removeads"), true), a);
  auto unlock = watched(std::make_shared<TransactionUnlockAll>(s.FindTicket("unlockall"), true), b);
  ASSERT_TRUE(removeAds->Excecute());
  ASSERT_TRUE(unlock->Excecute());
  // Each Excecute that starts a purchase adds one handler to the listener.
  EXPECT_EQ(l.PurchaseFailed.count(), before + 2);
  // The report carries a code and a text but no product, so every waiting purchase takes it as its
  // own failure.
  l.Billing_PurchaseFailed(7, "declined");
  EXPECT_EQ(a.fail, 1);
  EXPECT_EQ(b.fail, 1);
  // Both handlers were removed while the failure was being reported, which leaves the listener as
  // it was found.
  EXPECT_EQ(l.PurchaseFailed.count(), before);
  // A different kind of failure report, sent after both have settled; the count of 1 must not
  // move.
  l.Billing_NotSupported("no billing");
  EXPECT_EQ(a.fail, 1);
  // A failed purchase grants nothing.
  EXPECT_EQ(s.FindTicket("removeads")->Quantity(), 0);
}

TEST(PlatformTransactions, IapPackGrantsItsTicketAndRunsItsItemsOnce) {
  Economy eco("iap_pack");
  Store& s = *eco.store;
  s.setCoins(0);
  Counts c;
  // The ticket's own item list is empty. What this purchase hands out comes from the transactions
  // passed along with the pack.
  auto pack = std::make_shared<TicketPack>("starter", "p.starter", "", "", 0, std::vector<PackItem>{});
  auto t = std::make_shared<TransactionIAPPack>(
      pack, std::vector<TransactionPtr>{std::make_shared<TransactionGift>(1, s.FindCarTicket(1), true)}, true);
  watched(t, c);
  EXPECT_TRUE(t->Excecute());
  t->PurchaseSucceded();
  t->PurchaseSucceded();
  // A second run would have made this 2. The car alone would not prove it, since a bought-once
  // gift is refused when the ticket is already owned.
  EXPECT_EQ(pack->Quantity(), 1);
  EXPECT_EQ(s.FindCarTicket(1)->Quantity(), 1);
  EXPECT_EQ(c.success, 1);
  // Bought once: a second one fails at once.
  Counts d;
  // Uses the same pack object, whose quantity is already 1. The refusal comes from within
  // Excecute, with no wait for the store.
  auto again = watched(std::make_shared<TransactionIAPPack>(pack, std::vector<TransactionPtr>{}, true), d);
  EXPECT_FALSE(again->Excecute());
  EXPECT_EQ(d.fail, 1);
}

}  // namespace
}  // namespace sk::test
