// Reading the scalar members of an inventory record. Every scalar is written as text; a value
// that is not a number is a broken file (rejected), a number out of bounds is clamped (adjusted).
#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/IItemStorageable.h"

namespace sk::Market::record {

// The member `key` of an object node, or null.
const nlohmann::json* member(const nlohmann::json& node, const char* key);
// A number written as text (or, leniently, as a JSON number). Rejects anything else.
std::optional<double> number(const nlohmann::json& v, ParseReport& r, const std::string& what);
// A whole number; a fraction or a value beyond int is adjusted away (nullopt, logged).
std::optional<int> integer(const nlohmann::json& v, ParseReport& r, const std::string& what);
// "True"/"False"; anything else is ignored with a log line.
std::optional<bool> boolean(const nlohmann::json& v, ParseReport& r, const std::string& what);
// An amount of a currency: whole-number text read exactly; a fraction is rounded and a value
// outside [0, kMaxStock] clamped (adjusted, logged).
std::optional<int64_t> amount(const nlohmann::json& v, ParseReport& r, const std::string& what);
// Clamps into [lo, hi], logging when it had to.
float clamp(double v, float lo, float hi, ParseReport& r, const std::string& what);

}  // namespace sk::Market::record
