// The inventory file: one JSON object with "Key", "Reward Date", "Currencies" and "Tickets" in
// that order, every scalar a string. Reading is all or nothing: a file that cannot be used
// (not JSON, another key, a value that is not a number, an unreadable date) changes nothing;
// numbers out of bounds are clamped and the read goes on.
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

  static nlohmann::ordered_json node(const std::string& key, text::DateTime rewardDate,
                                     const std::vector<CurrencyPtr>& currencies, const std::vector<TicketPtr>& tickets);
  static std::string write(const std::string& key, text::DateTime rewardDate, const std::vector<CurrencyPtr>& currencies,
                           const std::vector<TicketPtr>& tickets);
  static InventoryReadResult read(const std::string& fileText, const std::string& key,
                                  const std::vector<CurrencyPtr>& currencies, const std::vector<TicketPtr>& tickets,
                                  text::DateTime& rewardDate);
};

// The store's catalogue from its content file; entries that make no sense are skipped with a
// log line. `error` is set when the file as a whole is unusable.
Catalogue loadCatalogue(const nlohmann::json& j, std::string& error);
Catalogue loadCatalogueFile(const std::string& path);

}  // namespace sk::Market
