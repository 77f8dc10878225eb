#include "windows/common/caliper_rules.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(CaliperRules, ClicksSetAThenBThenStartAgain) {
  CaliperState c;
  EXPECT_EQ(caliper_text(c, 1, false, '.'), "");
  caliper_click(c, 500);
  EXPECT_EQ(caliper_text(c, 1, false, '.'), "A: 500 Hz");
  caliper_click(c, 1512.4);
  EXPECT_EQ(caliper_text(c, 1, false, '.'), "A: 500 Hz   B: 1512 Hz   \u0394f: 1012 Hz");
  caliper_click(c, -300);
  EXPECT_TRUE(c.a_set);
  EXPECT_FALSE(c.b_set);
  EXPECT_EQ(c.a_hz, -300);
  caliper_clear(c);
  EXPECT_FALSE(c.a_set);
}

TEST(CaliperRules, VelocityUnitsAndDecimalSeparator) {
  struct Case {
    double a_hz, b_hz, per_hz;
    bool velocity;
    char sep;
    const char* text;
  } cases[] = {
      {1000, 400, 0.25, true, ',', "A: 250,0 cm/s   B: 100,0 cm/s   \u0394v: -150,0 cm/s"},
      {-0.2, 0.2, 1, false, '.', "A: 0 Hz   B: 0 Hz   \u0394f: 0 Hz"},
      {100, 300, 0.1846, true, '.', "A: 18.5 cm/s   B: 55.4 cm/s   \u0394v: 36.9 cm/s"},
      // The difference is that of the numbers shown, not of the positions behind them.
      {980.6, 1983.4, 1, false, '.', "A: 981 Hz   B: 1983 Hz   \u0394f: 1002 Hz"},
      {1983.4, 980.6, 1, false, '.', "A: 1983 Hz   B: 981 Hz   \u0394f: -1002 Hz"},
      {100.4, 200.4, 1, false, '.', "A: 100 Hz   B: 200 Hz   \u0394f: 100 Hz"},
      {184.64, 214.16, 1, true, ',', "A: 184,6 cm/s   B: 214,2 cm/s   \u0394v: 29,6 cm/s"},
  };
  for (const Case& k : cases) {
    CaliperState c;
    caliper_click(c, k.a_hz);
    caliper_click(c, k.b_hz);
    EXPECT_EQ(caliper_text(c, k.per_hz, k.velocity, k.sep), k.text);
  }
}

TEST(CaliperRules, NumbersRoundToTheirDecimalsAndDropTheSignOfZero) {
  struct Case {
    double v;
    int decimals;
    char sep;
    const char* text;
  } cases[] = {
      {-0.2, 0, '.', "0"},       {-0.04, 1, ',', "0,0"}, {-0.004, 2, '.', "0.00"},
      {-0.006, 2, ',', "-0,01"}, {-10.4, 0, '.', "-10"}, {1512.46, 1, ',', "1512,5"},
      {-0.0, 2, '.', "0.00"},
  };
  for (const Case& k : cases) EXPECT_EQ(caliper_number(k.v, k.decimals, k.sep), k.text) << k.v;
}

}  // namespace
}  // namespace orv
