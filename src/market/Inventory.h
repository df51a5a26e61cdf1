// The inventory file: one JSON object with "Key", "Reward Date", "Currencies", "Tickets" and
// "Transactions" in that order, every scalar a string. "Transactions" is the record of the
// platform purchases already credited (transaction id: product id), saved in the same write as
// the credit itself. Reading is all or nothing: a file that cannot be used (not JSON, a key
// twice in one object, another key, a value that is not a number) changes nothing; numbers out
// of bounds are clamped and the read goes on; a date that cannot be read is kept as text.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/Currency.h"
#include "market/InventoryText.h"
#include "market/Ticket.h"

namespace sk::Market {

struct Catalogue;

// What the file holds beside the items.
struct InventoryState {
  text::DateTime rewardDate{};
  std::optional<std::string> rewardDateText;  // a date this game cannot read: written back as it came
  std::vector<std::pair<std::string, std::string>> transactions;  // credited: transaction id, product id
  static constexpr size_t kTransactionsKept = 256;                // far more than can be in flight
};

struct InventoryReadResult {
  enum class Status { Used, Adjusted, Rejected };
  Status status = Status::Used;
  std::string why;  // the first problem met
  bool usable() const { return status != Status::Rejected; }
};

class Inventory {
 public:
  static constexpr size_t kMaxFileBytes = 1 << 20;  // far above any real inventory
  static constexpr int kMaxDepth = 8;               // the format nests three deep

  static nlohmann::ordered_json node(const std::string& key, const InventoryState& state,
                                     const std::vector<CurrencyPtr>& currencies, const std::vector<TicketPtr>& tickets);
  static std::string write(const std::string& key, const InventoryState& state,
                           const std::vector<CurrencyPtr>& currencies, const std::vector<TicketPtr>& tickets);
  static InventoryReadResult read(const std::string& fileText, const std::string& key,
                                  const std::vector<CurrencyPtr>& currencies, const std::vector<TicketPtr>& tickets,
                                  InventoryState& state);
};

// The store's catalogue from its content file; entries that make no sense are skipped with a
// log line. `error` is set when the file as a whole is unusable (not an object, no currency).
Catalogue loadCatalogue(const nlohmann::json& j, std::string& error);
// Nullopt (logged) when the file cannot be read or used: a content error.
std::optional<Catalogue> loadCatalogueFile(const std::string& path);

}  // namespace sk::Market
