#include "run/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orv {
namespace {

struct FormatCase {
  double x;
  int p, d;
  char sep;
  const char* text;
};

TEST(FormatNumber, Table) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const FormatCase cases[] = {
      // Decimals limit the rounding.
      {1234.5678, 8, 2, '.', "1234.57"},
      {1234.5678, 6, 2, '.', "1234.57"},
      // Significant digits limit it; the decimals beyond them are zeros.
      {1234.5678, 5, 2, '.', "1234.60"},
      {1234.5678, 4, 2, '.', "1235.00"},
      {1.23456, 4, 4, '.', "1.2350"},
      {0.000123456, 3, 6, '.', "0.000123"},
      {99.96, 3, 2, '.', "100.00"},
      // Too many integer digits: scientific with p significant digits.
      {12345.678, 4, 2, '.', "1.235E4"},
      {1234567, 6, 0, '.', "1.23457E6"},
      {-1e20, 6, 0, '.', "-1E20"},
      {123456, 6, 0, '.', "123456"},
      {99999.6, 5, 2, '.', "1E5"},
      // Exact halves go to the even neighbour.
      {0.5, 8, 0, '.', "0"},
      {1.5, 8, 0, '.', "2"},
      {2.5, 8, 0, '.', "2"},
      {-2.5, 8, 0, '.', "-2"},
      {-1251.5, 8, 0, '.', "-1252"},
      {0.125, 8, 2, '.', "0.12"},
      {0.375, 8, 2, '.', "0.38"},
      {12.25, 3, 2, '.', "12.20"},
      // Zero and values that round to zero carry no sign.
      {0.0, 6, 0, '.', "0"},
      {0.0, 4, 1, '.', "0.0"},
      {-0.0, 8, 2, '.', "0.00"},
      {-0.004, 8, 2, '.', "0.00"},
      {-0.006, 8, 2, '.', "-0.01"},
      // The locale's separator.
      {3.487, 8, 1, ',', "3,5"},
      {74.0, 8, 1, ',', "74,0"},
      {81.96 / 2048 * 100, 6, 2, ',', "4,00"},
      {1.5e7, 3, 0, ',', "1,5E7"},
      // Values that are no numbers.
      {nan, 8, 2, '.', "NAN"},
      {inf, 8, 2, '.', "INF"},
      {-inf, 6, 0, '.', "-INF"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(format_number(c.x, c.p, c.d, c.sep), c.text)
        << "x=" << c.x << " p=" << c.p << " d=" << c.d;
  }
}

}  // namespace
}  // namespace orv
