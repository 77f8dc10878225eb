#include "windows/measurement/time_caliper_rules.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(TimeCaliperRules, ClicksKeepTimeAndFrequencyOfEachCursor) {
  TimeCaliperState c;
  EXPECT_EQ(time_caliper_text(c, 1, false, '.'), "");
  time_caliper_click(c, 1.2, 500);
  EXPECT_EQ(time_caliper_text(c, 1, false, '.'), "A: 500 Hz\nA: 1.20 s");
  time_caliper_click(c, 3.456, 1512.4);
  EXPECT_EQ(time_caliper_text(c, 1, false, '.'),
            "A: 500 Hz   B: 1512 Hz   \u0394f: 1012 Hz\nA: 1.20 s   B: 3.46 s   \u0394t: 2.26 s");
  // A third click starts again at A; B's time is not shown any more.
  time_caliper_click(c, 0.5, -300);
  EXPECT_FALSE(c.f.b_set);
  EXPECT_EQ(c.a_s, 0.5);
  EXPECT_EQ(c.f.a_hz, -300);
  EXPECT_EQ(c.b_s, 3.456);
  EXPECT_EQ(time_caliper_text(c, 1, false, ','), "A: -300 Hz\nA: 0,50 s");
}

TEST(TimeCaliperRules, VelocityUnitsAndDecimalSeparator) {
  struct Case {
    double a_s, a_hz, b_s, b_hz, per_hz;
    bool velocity;
    char sep;
    const char* text;
  } cases[] = {
      {2, 1000, 1, 400, 0.25, true, ',',
       "A: 250,0 cm/s   B: 100,0 cm/s   \u0394v: -150,0 cm/s\n"
       "A: 2,00 s   B: 1,00 s   \u0394t: -1,00 s"},
      {0.001, 100, 0.004, 300, 0.1846, true, '.',
       "A: 18.5 cm/s   B: 55.4 cm/s   \u0394v: 36.9 cm/s\nA: 0.00 s   B: 0.00 s   \u0394t: 0.00 s"},
      // Differences of the numbers shown: 3.50 - 1.41 is 2.09 (2.082 between the positions).
      {1.414, 980.6, 3.496, 1983.4, 1, false, '.',
       "A: 981 Hz   B: 1983 Hz   \u0394f: 1002 Hz\nA: 1.41 s   B: 3.50 s   \u0394t: 2.09 s"},
  };
  for (const Case& k : cases) {
    TimeCaliperState c;
    time_caliper_click(c, k.a_s, k.a_hz);
    time_caliper_click(c, k.b_s, k.b_hz);
    EXPECT_EQ(time_caliper_text(c, k.per_hz, k.velocity, k.sep), k.text);
  }
}

}  // namespace
}  // namespace orv
