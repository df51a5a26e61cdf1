#include "ui/NumberFormat.h"

#include <cmath>
#include <cstdint>

namespace sk {

std::string formatNumber(double value, int decimals) {
  decimals = decimals <= 0 ? 0 : 1;
  if (!std::isfinite(value)) value = 0;
  const double scale = decimals ? 10.0 : 1.0;
  // Beyond this a double no longer holds tenths; no figure of the game gets near it.
  constexpr double kLimit = 9.0e17;
  double scaled = std::round(std::fabs(value) * scale);
  if (scaled > kLimit) scaled = kLimit;
  auto units = uint64_t(scaled);
  bool negative = value < 0 && units != 0;  // no "-0"
  uint64_t whole = decimals ? units / 10 : units;
  std::string digits = std::to_string(whole);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 4);
  if (negative) out.push_back('-');
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  if (decimals) {
    out.push_back('.');
    out.push_back(char('0' + units % 10));
  }
  return out;
}

}  // namespace sk
