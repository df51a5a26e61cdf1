/*
 * Converts single JSON values of the inventory into numbers, flags and amounts, and notes in a
 * shared `ParseReport` what went wrong. Text that is no number rejects the report through
 * `number`, which `integer` and `amount` fall back on; milder problems only adjust it. The caller
 * must look at the report as well as at the returned value.
 */
#include "market/ItemRecord.h"

#include <cmath>
#include <limits>

#include "market/InventoryText.h"
#include "platform/Log.h"

namespace sk::Market {

void ParseReport::reject(const std::string& why) {
  // The first rejection replaces an earlier adjustment as the reported reason, and later
  // rejections do not replace it.
  if (!rejected) firstProblem = why;
  rejected = true;
}

void ParseReport::adjust(const std::string& why) {
  log::warning("inventory: " + why);
  if (firstProblem.empty()) firstProblem = why;
  adjusted = true;
}

namespace record {

const nlohmann::json* member(const nlohmann::json& node, const char* key) {
  if (!node.is_object()) return nullptr;
  auto it = node.find(key);
  return it == node.end() ? nullptr : &*it;
}

std::optional<double> number(const nlohmann::json& v, ParseReport& r, const std::string& what) {
  std::optional<double> x;
  if (v.is_string()) x = text::parseNumber(v.get_ref<const std::string&>());
  else if (v.is_number()) x = v.get<double>();
  if (!x || !std::isfinite(*x)) {
    r.reject(what + " is not a number");
    return std::nullopt;
  }
  return x;
}

std::optional<int> integer(const nlohmann::json& v, ParseReport& r, const std::string& what) {
  auto x = number(v, r, what);
  if (!x) return std::nullopt;
  // The range is tested while the value is still a double, because converting one that does not
  // fit in an int is undefined.
  if (*x != std::floor(*x) || *x < double(std::numeric_limits<int>::min()) || *x > double(std::numeric_limits<int>::max())) {
    r.adjust(what + " is not a whole number; ignored");
    return std::nullopt;
  }
  return int(*x);
}

std::optional<int64_t> amount(const nlohmann::json& v, ParseReport& r, const std::string& what) {
  std::optional<int64_t> whole;
  if (v.is_string()) whole = text::parseInteger(v.get_ref<const std::string&>());
  else if (v.is_number_integer()) whole = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : v.get<int64_t>();
  // Reached by fractions, exponents and whole numbers too long for 64 bits: "12.6" is logged and
  // becomes 13.
  if (!whole) {
    auto x = number(v, r, what);
    if (!x) return std::nullopt;
    if (*x != std::floor(*x)) r.adjust(what + " is not a whole number; rounded");
    double rounded = std::round(*x);
    // Cut off a little below the 64-bit limit of about 9.22e18, since converting a larger double
    // is undefined. The bounds below then apply.
    whole = rounded >= 9.2e18 ? INT64_MAX : rounded <= -9.2e18 ? INT64_MIN : int64_t(rounded);
  }
  if (*whole < 0) {
    r.adjust(what + " " + std::to_string(*whole) + " is below 0; clamped");
    return 0;
  }
  if (*whole > kMaxStock) {
    r.adjust(what + " is above " + std::to_string(kMaxStock) + "; clamped");
    return kMaxStock;
  }
  return whole;
}

std::optional<bool> boolean(const nlohmann::json& v, ParseReport& r, const std::string& what) {
  std::optional<bool> b;
  if (v.is_string()) b = text::parseBool(v.get_ref<const std::string&>());
  else if (v.is_boolean()) b = v.get<bool>();
  if (!b) r.adjust(what + " is neither True nor False; ignored");
  return b;
}

// Expects a real number: NaN fails both comparisons and would be returned as it is. Values from
// `number` are already finite.
float clamp(double v, float lo, float hi, ParseReport& r, const std::string& what) {
  if (v < lo) {
    r.adjust(what + " " + text::formatNumber(float(v)) + " is below " + text::formatNumber(lo) + "; clamped");
    return lo;
  }
  if (v > hi) {
    r.adjust(what + " is above " + text::formatNumber(hi) + "; clamped");
    return hi;
  }
  return float(v);
}

}  // namespace record
}  // namespace sk::Market
