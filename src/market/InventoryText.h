// Number, date and yes/no text of the inventory file, the same whatever the device's locale.
// Dates are written month/day/year hours:minutes:seconds (the invariant general form) and read
// in that form (also with AM/PM), as ISO 8601, and in the general forms other locales write
// (day.month.year, day/month/year, day-month-year, year/month/day).
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sk::Market::text {

using DateTime = std::chrono::sys_seconds;

// Shortest text that reads back the same float, never an exponent ("500", "0.25").
std::string formatNumber(float v);
// Decimal text with an optional sign, fraction and exponent; a lone comma is taken as the
// decimal mark of a comma locale. Blanks around are allowed. Not a number (or infinite): nullopt.
std::optional<double> parseNumber(std::string_view s);
// Whole-number text (an optional sign, digits, blanks around), exactly; nullopt for anything else
// or a value beyond 64 bits.
std::optional<int64_t> parseInteger(std::string_view s);
std::string formatDate(DateTime t);
std::optional<DateTime> parseDate(std::string_view s);
// "True"/"False" in any letter case, blanks around allowed.
std::optional<bool> parseBool(std::string_view s);
std::string_view trim(std::string_view s);

}  // namespace sk::Market::text
