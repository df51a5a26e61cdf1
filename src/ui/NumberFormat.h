// Numbers as the screens show them: thousands separators, no decimals or one, the same text
// whatever the machine's locale.
#pragma once
#include <string>

namespace sk {

// "1,234,568" with decimals 0, "1,234,567.8" with decimals 1 (halves round away from zero;
// other counts are taken as 1). A value that is not a finite number shows as 0.
std::string formatNumber(double value, int decimals = 0);

}  // namespace sk
