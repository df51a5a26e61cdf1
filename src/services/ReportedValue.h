// Turning a computed figure (a score, a distance, coins) into the whole number a service is
// told. NaN, infinities and figures beyond the target's range are no number at all: the caller
// skips the report instead of sending garbage.
#pragma once
#include <cmath>
#include <cstdint>
#include <optional>

namespace sk {

// Nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
inline std::optional<int64_t> roundHalfEven(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  double r = std::nearbyint(v);  // the default rounding mode rounds halves to even
  if (std::fabs(r - v) == 0.5) r = 2.0 * std::round(v / 2.0);
  // 2^63 itself is out of range; anything below it converts exactly.
  if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) return std::nullopt;
  return int64_t(r);
}

inline std::optional<int32_t> roundHalfEven32(double v) {
  auto r = roundHalfEven(v);
  if (!r || *r > INT32_MAX || *r < INT32_MIN) return std::nullopt;
  return int32_t(*r);
}

}  // namespace sk
