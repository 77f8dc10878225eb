#include "analysis/line_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orv {
namespace {

TEST(MeanSd, SampleStatisticsOfTheFiniteValues) {
  const double nan = not_a_value, inf = INFINITY;
  struct Case {
    std::vector<double> values;
    double mean, sd;
    int32_t n;
  } cases[] = {
      {{2, 4, 4, 4, 5, 5, 7, 9}, 5, std::sqrt(32.0 / 7), 8},
      {{2, nan, 4, 4, inf, 4, 5, 5, 7, 9}, 5, std::sqrt(32.0 / 7), 8},  // not finite: left out
      {{3.5}, 3.5, 0, 1},
      {{1e9 + 1, 1e9 + 2, 1e9 + 3}, 1e9 + 2, 1, 3},  // a large offset keeps the spread
  };
  for (const Case& c : cases) {
    const MeanSd r = mean_sd(c.values.data(), static_cast<int32_t>(c.values.size()));
    EXPECT_DOUBLE_EQ(r.mean, c.mean);
    EXPECT_NEAR(r.sd, c.sd, 1e-12 * (1 + c.sd));
    EXPECT_EQ(r.n, c.n);
  }
  const double only_nan[] = {nan, nan};
  const MeanSd none = mean_sd(only_nan, 2);
  EXPECT_EQ(none.n, 0);
  EXPECT_TRUE(std::isnan(none.mean) && std::isnan(none.sd));
}

// The expected values come from the textbook sums (raw, not centred) and Pearson's r, a route
// of its own to the same numbers.
struct Expected {
  double slope, intercept, slope_se, intercept_se, r2;
};
Expected from_raw_sums(const std::vector<double>& x, const std::vector<double>& y, bool origin) {
  const double n = static_cast<double>(x.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
    syy += y[i] * y[i];
  }
  Expected e{};
  if (origin) {
    e.slope = sxy / sxx;
    e.intercept = 0;
    const double ss_res = syy - e.slope * sxy;
    e.slope_se = std::sqrt(ss_res / (n - 1) / sxx);
    e.intercept_se = 0;
    e.r2 = sxy * sxy / (sxx * syy);
    return e;
  }
  const double d = n * sxx - sx * sx;
  e.slope = (n * sxy - sx * sy) / d;
  e.intercept = (sy * sxx - sx * sxy) / d;
  const double r = (n * sxy - sx * sy) / std::sqrt(d * (n * syy - sy * sy));
  e.r2 = r * r;
  double ss_res = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double res = y[i] - e.intercept - e.slope * x[i];
    ss_res += res * res;
  }
  const double s2 = ss_res / (n - 2);
  e.slope_se = std::sqrt(n * s2 / d);
  e.intercept_se = std::sqrt(s2 * sxx / d);
  return e;
}

TEST(LineFit, AgreesWithTheTextbookSumsWithAndWithoutIntercept) {
  struct Case {
    std::vector<double> x, y;
  } cases[] = {
      {{1, 2, 3, 4, 5}, {2.1, 3.9, 6.2, 7.8, 10.1}},
      {{0.5, 1.5, 2.5, 4.0, 6.0, 7.5}, {3.0, 2.2, 2.9, 0.8, -0.4, -1.7}},  // falling
      {{100, 120, 140, 160, 180}, {1.02, 1.19, 1.45, 1.58, 1.83}},         // pump steps
  };
  for (const Case& c : cases)
    for (bool origin : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "first x " << c.x[0] << " origin " << origin);
      const Expected e = from_raw_sums(c.x, c.y, origin);
      const LineFit f = fit_line(c.x.data(), c.y.data(), static_cast<int32_t>(c.x.size()), origin);
      ASSERT_TRUE(f.valid);
      EXPECT_EQ(f.n, static_cast<int32_t>(c.x.size()));
      EXPECT_NEAR(f.slope, e.slope, 1e-9 * std::abs(e.slope));
      EXPECT_NEAR(f.intercept, e.intercept, 1e-9 * (1 + std::abs(e.intercept)));
      EXPECT_NEAR(f.slope_se, e.slope_se, 1e-7 * e.slope_se);
      EXPECT_NEAR(f.intercept_se, e.intercept_se, 1e-7 * (1e-12 + e.intercept_se));
      EXPECT_NEAR(f.r2, e.r2, 1e-9);
    }
}

TEST(LineFit, ExactLinePointsLeftOutAndTooFewPoints) {
  const double nan = not_a_value;
  const double x[] = {1, 2, nan, 3, 4}, y[] = {3, 5, 100, 7, 9};  // y = 2x + 1; one point unusable
  const LineFit f = fit_line(x, y, 5, false);
  ASSERT_TRUE(f.valid);
  EXPECT_EQ(f.n, 4);
  EXPECT_NEAR(f.slope, 2, 1e-12);
  EXPECT_NEAR(f.intercept, 1, 1e-12);
  EXPECT_NEAR(f.slope_se, 0, 1e-12);
  EXPECT_NEAR(f.r2, 1, 1e-12);

  // Two points: a line, but no standard errors; one point through the origin likewise.
  const LineFit two = fit_line(x, y, 2, false);
  EXPECT_TRUE(two.valid);
  EXPECT_TRUE(std::isnan(two.slope_se) && std::isnan(two.intercept_se));
  const LineFit one = fit_line(x + 1, y + 1, 1, true);
  EXPECT_TRUE(one.valid);
  EXPECT_DOUBLE_EQ(one.slope, 2.5);
  EXPECT_TRUE(std::isnan(one.slope_se));
  // No spread in x, or no point at all: no line.
  const double same_x[] = {2, 2, 2}, some_y[] = {1, 2, 3};
  EXPECT_FALSE(fit_line(same_x, some_y, 3, false).valid);
  EXPECT_FALSE(fit_line(x, y, 0, true).valid);
  EXPECT_FALSE(fit_line(x, y, 1, false).valid);
}

}  // namespace
}  // namespace orv
