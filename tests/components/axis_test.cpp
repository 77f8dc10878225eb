// Axis rules: nice ranges, logarithmic ranges, the setters' clamps, normalise, tick texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "components/axis.h"

namespace orv {
namespace {

struct NiceCase {
  double a, b, newmin, newmax;
  int ticks, decimals;
};

TEST(AxisRules, WorkedNiceRangesAndTheAxisThatScalesToThem) {
  const NiceCase cases[] = {
      {0.3, 7.6, 0, 8, 7, 0},
      {-2500, 2500, -3000, 3000, 5, 0},
      {0.013, 0.047, 0.01, 0.05, 3, 2},
      {0, 123.4, 0, 140, 6, 0},
      {-0.7, 0.4, -0.8, 0.4, 5, 1},
      {0, 1, 0, 1, 4, 1},
      {1, 1000, 0, 1000, 4, 0},
      {0, 0, 0, 0.2, 0, 1},
      {3, 3, 3, 3.01, 0, 2},
  };
  for (const NiceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " .. " << c.b);
    double lo = 0, hi = 0, code = 0;
    nice_range(c.a, c.b, lo, hi, code);
    EXPECT_NEAR(lo, c.newmin, 1e-9);
    EXPECT_NEAR(hi, c.newmax, 1e-9);
    EXPECT_NEAR(code, c.ticks + c.decimals / 10.0, 1e-9);
    // Reversed arguments give the same range.
    double lo2 = 0, hi2 = 0, code2 = 0;
    nice_range(c.b, c.a, lo2, hi2, code2);
    EXPECT_NEAR(lo2, c.newmin, 1e-9);
    EXPECT_NEAR(hi2, c.newmax, 1e-9);

    Axis ax;
    ax.set_minimum(-77);
    ax.set_maximum(77);
    int notified = 0;
    ax.on_change = [&](Axis* sender) {
      EXPECT_EQ(sender, &ax);
      ++notified;
    };
    EXPECT_TRUE(ax.scale_to(c.a, c.b));
    EXPECT_NEAR(ax.minimum(), c.newmin, 1e-9);
    EXPECT_NEAR(ax.maximum(), c.newmax, 1e-9);
    EXPECT_EQ(ax.tick_count(), c.ticks);
    EXPECT_EQ(ax.decimal_places(), c.decimals);
    EXPECT_EQ(notified, 4);
    EXPECT_FALSE(ax.scale_to(c.a, c.b)) << "same range again changes nothing";
  }
}

TEST(AxisRules, LogarithmicRangeAndAxis) {
  struct {
    double b, newmax, code;
  } cases[] = {{500, 1000, 2}, {1000, 1000, 2}, {0.5, 10, 0},
               {0, 1, -1},     {1, 1, -1},      {99999, 100000, 4}};
  for (const auto& c : cases) {
    double m = 0, code = 0;
    log_range(c.b, m, code);
    EXPECT_DOUBLE_EQ(m, c.newmax) << c.b;
    EXPECT_DOUBLE_EQ(code, c.code) << c.b;
  }
  Axis ax;
  ax.set_minimum(-3);
  ax.set_kind(AxisKind::logarithmic);
  EXPECT_EQ(ax.minimum(), 1.0);
  ax.set_minimum(5);
  EXPECT_EQ(ax.minimum(), 1.0);
  EXPECT_TRUE(ax.scale_to(-100, 500));  // only the upper value counts
  EXPECT_EQ(ax.minimum(), 1.0);
  EXPECT_EQ(ax.maximum(), 1000.0);
  EXPECT_EQ(ax.tick_count(), 2);
  ax.scale_to(0, 0);
  EXPECT_EQ(ax.maximum(), 1.0);
  EXPECT_EQ(ax.tick_count(), 0) << "code -1 is clamped by the setter";
  EXPECT_NEAR(pow10(2.0), 100.0, 1e-6);
  EXPECT_NEAR(pow10(-1.0), 0.1, 1e-9);
}

TEST(AxisRules, BoundsWithoutANiceRangeLeaveTheAxis) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    bool log;
    double a, b;
  } cases[] = {{false, 0, inf}, {false, -inf, 10}, {false, nan, 10}, {false, 0, nan},
               {true, 1, inf},  {true, 1, nan},    {true, 1, -5}};
  for (const auto& c : cases) {
    Axis ax;
    if (c.log) ax.set_kind(AxisKind::logarithmic);
    ax.set_maximum(50);
    ax.set_tick_count(3);
    EXPECT_FALSE(ax.scale_to(c.a, c.b)) << c.a << " " << c.b;
    EXPECT_EQ(ax.maximum(), 50.0);
    EXPECT_EQ(ax.tick_count(), 3);
  }
}

TEST(AxisRules, SetterClampsNotificationsAndNormalise) {
  Axis ax;
  EXPECT_EQ(ax.minimum(), 0.0);
  EXPECT_EQ(ax.maximum(), 5.0);
  EXPECT_EQ(ax.tick_count(), 4);
  EXPECT_EQ(ax.tick_length(), 5);
  EXPECT_EQ(ax.tick_width(), 2);
  EXPECT_EQ(ax.line_width(), 2);
  EXPECT_TRUE(ax.grid_lines());
  EXPECT_TRUE(ax.show_numbers());
  int notified = 0;
  ax.on_change = [&](Axis*) { ++notified; };
  ax.set_tick_count(40);
  EXPECT_EQ(ax.tick_count(), 28);
  ax.set_tick_count(-2);
  EXPECT_EQ(ax.tick_count(), 0);
  ax.set_decimal_places(7);
  EXPECT_EQ(ax.decimal_places(), 4);
  ax.set_tick_length(30);
  EXPECT_EQ(ax.tick_length(), 20);
  ax.set_tick_width(9);
  EXPECT_EQ(ax.tick_width(), 4);
  ax.set_line_width(6);
  EXPECT_EQ(ax.line_width(), 5);
  ax.set_minor_ticks(-1);
  EXPECT_EQ(ax.minor_ticks(), 0);
  EXPECT_EQ(notified, 7);
  ax.set_show_numbers(false);
  EXPECT_EQ(notified, 7) << "show_numbers is stored without a notification";

  ax.set_minimum(7);
  ax.set_maximum(2);
  notified = 0;
  ax.normalise();
  EXPECT_EQ(ax.minimum(), 2.0);
  EXPECT_EQ(ax.maximum(), 7.0);
  ax.set_minimum(4);
  ax.set_maximum(4);
  ax.normalise();
  EXPECT_EQ(ax.minimum(), 4.0);
  EXPECT_DOUBLE_EQ(ax.maximum(), 4.01);
  EXPECT_EQ(notified, 2) << "normalise itself does not notify";
}

TEST(AxisRules, TickTextsWithPointAndDecimalComma) {
  EXPECT_EQ(format_x_number(-0.05, 2), "-0.05");
  EXPECT_EQ(format_x_number(1234.5, 1), "1234.5");
  EXPECT_EQ(format_x_number(250, 0), "250");
  EXPECT_EQ(format_x_number(-1e-17, 2), "0.00") << "no minus sign on a rounded zero";

  // yexp 5: a Maximum of 200000 makes every y number scientific, 99999 keeps them fixed.
  EXPECT_TRUE(y_exp_numbers(200000, 5));
  EXPECT_FALSE(y_exp_numbers(99999, 5));
  EXPECT_EQ(format_y_number(1500, 2, 5, true, true, ','), " 1,5E+03");
  EXPECT_EQ(format_y_number(200000, 3, 5, true, true, ','), " 2,00E+05");
  EXPECT_EQ(format_y_number(-0.25, 2, 5, false, true, ','), " -0,25");
  EXPECT_EQ(format_y_number(99999, 0, 5, false, true, ','), " 99999");
  EXPECT_EQ(format_y_number(2.5, 1, 5, false, true, '.'), " 2.5");
  // More integer digits than yexp: scientific instead of fixed.
  EXPECT_NE(format_y_number(1234567, 0, 5, false, true, ',').find('E'), std::string::npos);
  EXPECT_EQ(format_y_number(1500, 2, 5, false, false, ','), "") << "numbers hidden";
  EXPECT_EQ(format_sci(1500, 2, '.'), "1.5E+03");
  EXPECT_EQ(format_sci(0.00123, 3, ','), "1,23E-03");
}

TEST(AxisRules, NiceStepAndTickCount) {
  double lo = 0.3;
  bool straddles = true;
  EXPECT_DOUBLE_EQ(nice_step(lo, 7.6, straddles), 1.0);
  EXPECT_EQ(lo, 0.0);
  EXPECT_FALSE(straddles);
  lo = -2500;
  EXPECT_DOUBLE_EQ(nice_step(lo, 2500, straddles), 1000.0);
  EXPECT_EQ(lo, -3000.0);
  EXPECT_TRUE(straddles);
  int32_t ticks = -5, decimals = -5;
  EXPECT_FALSE(ticks_for_step(0, 1, 0, ticks, decimals));
  EXPECT_EQ(ticks, -5) << "step 0 sets nothing";
  EXPECT_TRUE(ticks_for_step(0, 1, 0.000001, ticks, decimals));
  EXPECT_EQ(decimals, 5) << "decimals stop at 5";
  double step = 0;
  lo = 0;
  EXPECT_TRUE(nice_ticks_from(lo, 400, step, ticks, decimals));
  EXPECT_DOUBLE_EQ(step, 100);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(decimals, 0);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Fixed bounds get ticks on round numbers: the band of the spectrum (5000 Hz: not -3333, -1667),
// 0 ... 100 (not 14, 29, 43), a zoomed range; none where no nice step divides the range.
TEST(AxisRules, TicksForAFixedRangeLieOnRoundNumbers) {
  const struct {
    double lo, hi;
    int32_t preferred, decimals, ticks;
  } cases[] = {
      {-5000, 5000, 5, 0, 3},   // -2500, 0, 2500 (nearer to 5 than the nine of a 1000 step)
      {-5000, 5000, 8, 0, 9},   // every 1000
      {-8000, 8000, 7, 0, 7},   // every 2000, as before
      {0, 100, 6, 0, 4},        // every 20
      {0, 100, 2, 0, 3},        // every 25
      {-6000, 6000, 5, 0, 5},   // every 2000
      {0, 1, 6, 1, 4},          // every 0.2 with one decimal
      {0, 1, 6, 0, -1},         // no step the axis can print without decimals
      {0, 10, 2, 0, 4},         // every 2 (2.5 needs a decimal)
      {-3333, 3333, 5, 0, -1},  // no nice step divides it
      {5, 5, 3, 0, -1},         // empty range
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi << " preferred " << c.preferred);
    EXPECT_EQ(nice_ticks_for_range(c.lo, c.hi, c.preferred, c.decimals), c.ticks);
  }
}

}  // namespace
}  // namespace orv
