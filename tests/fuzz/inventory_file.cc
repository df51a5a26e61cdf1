// The inventory file is outside input the player's money depends on: any text is either used
// (every value within its bounds, and what is written back reads back the same) or refused
// with the catalogue state untouched. Never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "market/Inventory.h"
#include "market/TicketCarUpgrade.h"
#include "platform/Log.h"

namespace {
using namespace sk::Market;

struct State {
  std::vector<CurrencyPtr> currencies{std::make_shared<Currency>("coin", 1000)};
  std::vector<TicketPtr> tickets{std::make_shared<Ticket>("removeads", "p.removeads", "", "", 0),
                                 std::make_shared<TicketCarUpgrade>(0, 0, 1, std::vector<int>{1, 2, 3}),
                                 std::make_shared<TicketCarUpgrade>(0, 1, 0, std::vector<int>{1, 2, 3}),
                                 std::make_shared<TicketCar>(0, 500, 1.f), std::make_shared<TicketCar>(1, 500, 0.f)};
  InventoryState state{text::DateTime{std::chrono::seconds(1700000000)}, {}, {}};
  std::string dump() const { return Inventory::write("k", state, currencies, tickets); }
};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool inBounds(const State& s) {
  for (auto& c : s.currencies)
    if (c->Stock() < 0 || c->Stock() > kMaxStock) return false;
  for (auto& t : s.tickets) {
    if (!std::isfinite(t->Quantity()) || t->Quantity() < 0 || t->Quantity() > kMaxQuantity) return false;
    if (t->Equipped() && !(t->Quantity() > 0)) return false;
    if (auto u = std::dynamic_pointer_cast<TicketCarUpgrade>(t))
      if (u->upgradeLevel() < 0 || u->upgradeLevel() > kMaxUpgrade) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (sk::log::setQuiet(true), true);
  (void)quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  State s;
  const std::string before = s.dump();
  auto r = Inventory::read(input, "k", s.currencies, s.tickets, s.state);
  if (!r.usable()) {
    check(s.dump() == before);  // refused: nothing changed
    return 0;
  }
  check(inBounds(s));
  // What the game writes back reads back the same, cleanly.
  const std::string written = s.dump();
  State again;
  auto r2 = Inventory::read(written, "k", again.currencies, again.tickets, again.state);
  check(r2.status == InventoryReadResult::Status::Used);
  check(again.dump() == written);
  return 0;
}
