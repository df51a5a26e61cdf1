#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/NumberFormat.h"

namespace sk {
namespace {

TEST(NumberFormat, ThousandsSeparatorsWithNoOrOneDecimal) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0, 0, "0"},
      {999, 0, "999"},
      {1000, 0, "1,000"},
      {1234567.4, 0, "1,234,567"},
      {1234567.5, 0, "1,234,568"},  // halves away from zero
      {150, 1, "150.0"},
      {1234.56, 1, "1,234.6"},
      {999.96, 1, "1,000.0"},  // the carry reaches the thousands
      {0.05, 1, "0.1"},
      {-20, 1, "-20.0"},
      {-1234567.25, 1, "-1,234,567.3"},
      {-0.04, 1, "0.0"},  // no minus on a zero
      {-0.4, 0, "0"},
      {12.3, 7, "12.3"},  // more decimals than one are not offered
  };
  for (const Case& c : cases) EXPECT_EQ(formatNumber(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
}

TEST(NumberFormat, ValuesThatAreNotNumbersShowAsZero) {
  EXPECT_EQ(formatNumber(std::nan(""), 1), "0.0");
  EXPECT_EQ(formatNumber(std::numeric_limits<double>::infinity(), 0), "0");
}

}  // namespace
}  // namespace sk
