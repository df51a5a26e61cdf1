// Everything that goes into the inventory file: it writes its state as a JSON object and
// restores it from one. A missing node leaves the item as it is.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace sk::Market {

// What a record problem costs the read: Rejected makes the whole file unusable (it is kept
// aside), Adjusted means a value was clamped or ignored (logged) and the rest stands.
// Bounds of values read from the file: beyond them a value is clamped, with a log line.
constexpr int64_t kMaxStock = 1'000'000'000'000;  // exact as a double, far beyond any play
constexpr float kMaxQuantity = 1e6f;

struct ParseReport {
  bool rejected = false;
  bool adjusted = false;
  std::string firstProblem;
  void reject(const std::string& why);
  void adjust(const std::string& why);
};

class IItemStorageable {
 public:
  virtual ~IItemStorageable() = default;
  virtual nlohmann::ordered_json Node() const = 0;
  // `node` may be null (member absent): nothing changes.
  virtual void Parse(const nlohmann::json* node, ParseReport& report) = 0;
  void Parse(const nlohmann::json* node) {
    ParseReport r;
    Parse(node, r);
  }
};

}  // namespace sk::Market
