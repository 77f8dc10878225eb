// A block's trace points appended at once must leave the time course exactly as appending them
// one by one does: the same series and, bit for bit, the same beat-analysis values, also where
// the analysis of the newest series leaves a value unset and an earlier one within the block
// set it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "analysis/time_course.h"

namespace orv {
namespace {

// A pulsatile curve of 150 points per cycle with a little deterministic ripple.
double pulsatile(int32_t i) {
  const double phase = (i % 150) / 150.0;
  const double ripple = 40 * std::sin(i * 2.7) * std::sin(i * 0.61);
  double f = 800 + 250 * (1 - phase);
  if (phase < 0.2) f += 1500 * std::sin(std::numbers::pi * phase / 0.2);
  return f + ripple;
}

bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void expect_same(const TimeCourseHistory& a, const TimeCourseHistory& b) {
  ASSERT_EQ(a.count, b.count);
  EXPECT_TRUE(a.fmax_series == b.fmax_series);  // the zero tail past count included
  EXPECT_TRUE(a.fmean_series == b.fmean_series);
  EXPECT_TRUE(same_bits(a.f_sys, b.f_sys)) << a.f_sys << " " << b.f_sys;
  EXPECT_TRUE(same_bits(a.f_dia, b.f_dia)) << a.f_dia << " " << b.f_dia;
  EXPECT_TRUE(same_bits(a.fmax_cycle_mean, b.fmax_cycle_mean));
  EXPECT_TRUE(same_bits(a.pi, b.pi)) << a.pi << " " << b.pi;
  EXPECT_TRUE(same_bits(a.ri, b.ri)) << a.ri << " " << b.ri;
}

struct Case {
  const char* name;
  double crossing_band;
  int32_t points;
  int32_t signal_until;   // points from here on are 0 (the signal is lost)
  int32_t shrink_at;      // before the block holding this point the axis shrinks; -1: never
  double constant_after;  // with signal_until: the level after it instead of 0
};

TEST(TimeCoursePoints, BlockAtOnceEqualsPointByPoint) {
  const Case cases[] = {
      {"steady pulsatile curve", 0.5, 3000, 3000, -1, 0},
      // 10 s after the loss the last pulsatile points slide out within a block: the newest
      // series is constant, RI and PI come from an earlier series of that block.
      {"signal lost, zeros slide in", 0.5, 2600, 1400, -1, 0},
      {"signal lost, a constant level", 0.5, 2600, 1400, -1, 300},
      {"axis shrinks: many points dropped at once", 0.5, 2500, 2500, 1300, 0},
      {"without a crossing band (per-block series)", 0, 1200, 1200, -1, 0},
  };
  const int32_t chunks[] = {1, 7, 32, 29};  // points per block, in turn
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto single = std::make_unique<TimeCourseHistory>();
    auto batch = std::make_unique<TimeCourseHistory>();
    // The points only (time_course_append_series): the same series, the indices untouched.
    auto series = std::make_unique<TimeCourseHistory>();
    for (TimeCourseHistory* tc : {single.get(), batch.get(), series.get()}) {
      time_course_reset(*tc, 5.12, 5);  // capacity 977
      tc->crossing_band = c.crossing_band;
    }
    series->f_sys = series->f_dia = series->ri = series->pi = series->fmax_cycle_mean = -1;
    std::vector<double> fmax(c.points), fmean(c.points);
    for (int32_t i = 0; i < c.points; ++i) {
      fmax[i] = i < c.signal_until ? pulsatile(i) : c.constant_after;
      fmean[i] = fmax[i] / 2;
    }
    int32_t i = 0, block = 0;
    while (i < c.points) {
      const int32_t n = std::min(chunks[block++ % 4], c.points - i);
      if (c.shrink_at >= 0 && i <= c.shrink_at && c.shrink_at < i + n) {
        time_course_fit_axis(*single, 5.12, 2);
        time_course_fit_axis(*batch, 5.12, 2);
        time_course_fit_axis(*series, 5.12, 2);
      }
      for (int32_t j = i; j < i + n; ++j) time_course_append(*single, fmean[j], fmax[j]);
      time_course_append_points(*batch, fmean.data() + i, fmax.data() + i, n);
      time_course_append_series(*series, fmean.data() + i, fmax.data() + i, n);
      i += n;
      expect_same(*single, *batch);
      ASSERT_EQ(series->count, single->count);
      EXPECT_TRUE(series->fmax_series == single->fmax_series);
      EXPECT_TRUE(series->fmean_series == single->fmean_series);
      for (double v :
           {series->f_sys, series->f_dia, series->ri, series->pi, series->fmax_cycle_mean})
        EXPECT_EQ(v, -1);
      if (testing::Test::HasFailure()) return;
    }
    EXPECT_NE(single->ri, 0.0);  // the beat analysis ran
  }
}

// More points at once than the arrays hold past the history: still the series of the appends
// one by one (they go in one at a time).
TEST(TimeCoursePoints, SeriesOfMorePointsThanTheArraysHoldAtOnce) {
  auto single = std::make_unique<TimeCourseHistory>();
  auto series = std::make_unique<TimeCourseHistory>();
  for (TimeCourseHistory* tc : {single.get(), series.get()}) time_course_reset(*tc, 5.12, 5);
  const int32_t n = spec_array_size + 100;
  std::vector<double> fmax(n), fmean(n);
  for (int32_t i = 0; i < n; ++i) fmax[i] = pulsatile(i), fmean[i] = fmax[i] / 2;
  for (int32_t start : {0, 300}) {
    const int32_t count = start == 0 ? 300 : n - 300;
    for (int32_t j = start; j < start + count; ++j) time_course_append(*single, fmean[j], fmax[j]);
    time_course_append_series(*series, fmean.data() + start, fmax.data() + start, count);
    ASSERT_EQ(series->count, single->count);
    EXPECT_TRUE(series->fmax_series == single->fmax_series);
    EXPECT_TRUE(series->fmean_series == single->fmean_series);
  }
}

}  // namespace
}  // namespace orv
