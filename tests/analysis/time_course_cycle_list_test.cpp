// The heart cycles of a course one by one, for the report's per-cycle table.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "analysis/time_course.h"

namespace orv {
namespace {

TEST(TimeCourseCycleList, EachCycleOfAKnownWaveform) {
  struct Case {
    double period_s, mean_hz, swing_hz, blocktime_ms;
  } cases[] = {
      {1.0, 1200, 600, 80},   // 75/min, the program's block time
      {0.75, 900, 300, 40},   // 80/min, shorter blocks
      {1.4, -1000, 400, 80},  // flow away from the probe: negative frequencies
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period_s);
    auto tc = std::make_unique<TimeCourseHistory>();
    time_course_reset(*tc, c.blocktime_ms, 10);
    const double dt = c.blocktime_ms / 1000;
    const int n = static_cast<int>(10 / dt);
    for (int i = 0; i < n; ++i) {
      const double f =
          c.mean_hz + c.swing_hz * std::cos(2 * std::numbers::pi * i * dt / c.period_s);
      time_course_append(*tc, f / 2, f);
    }
    const std::vector<CycleValues> cycles = time_course_cycle_list(*tc);
    // Ten seconds hold 10 / period cycles; the ones cut by the ends are left out.
    const int whole = static_cast<int>(10 / c.period_s);
    EXPECT_GE(static_cast<int>(cycles.size()), whole - 2);
    EXPECT_LE(static_cast<int>(cycles.size()), whole);
    // Sampling the cosine every dt misses its peak by at most this much.
    const double miss = c.swing_hz * (1 - std::cos(std::numbers::pi * dt / c.period_s)) + 1e-9;
    const double sys = c.mean_hz + c.swing_hz, dia = c.mean_hz - c.swing_hz;
    for (const CycleValues& v : cycles) {
      EXPECT_NEAR(v.f_sys_hz, sys, miss);
      EXPECT_NEAR(v.f_dia_hz, dia, miss);
      EXPECT_NEAR(v.length_s, c.period_s, dt + 1e-9);
      EXPECT_NEAR(v.mean_hz, c.mean_hz, std::abs(c.swing_hz) * dt / c.period_s * 2);
      EXPECT_NEAR(v.ri, std::abs((v.f_sys_hz - v.f_dia_hz) / v.f_sys_hz), 1e-12);
      EXPECT_NEAR(v.pi, std::abs((v.f_sys_hz - v.f_dia_hz) / v.mean_hz), 1e-12);
    }
  }
}

TEST(TimeCourseCycleList, ANoiseSplitCycleIsLeftOut) {
  // Six cycles of 1 s at 80 ms; in the diastole of the third the course wiggles across the mean.
  auto tc = std::make_unique<TimeCourseHistory>();
  time_course_reset(*tc, 80, 10);
  const double dt = 0.08;
  for (int i = 0; i < 125; ++i) {
    double f = 1200 + 600 * std::cos(2 * std::numbers::pi * i * dt);
    if (i == 31 || i == 32) f = 1300;  // 2.48 s and 2.56 s: just above the mean of 1200
    time_course_append(*tc, f / 2, f);
  }
  const std::vector<CycleValues> cycles = time_course_cycle_list(*tc);
  ASSERT_FALSE(cycles.empty());
  for (const CycleValues& c : cycles) EXPECT_GT(c.length_s, 0.5) << c.length_s;
}

TEST(TimeCourseCycleList, NoCyclesInAFlatOrShortCourse) {
  auto tc = std::make_unique<TimeCourseHistory>();
  time_course_reset(*tc, 80, 10);
  for (int i = 0; i < 100; ++i) time_course_append(*tc, 500, 1000);
  EXPECT_TRUE(time_course_cycle_list(*tc).empty());
  time_course_reset(*tc, 80, 10);
  for (double f : {1000.0, 2000.0, 1000.0}) time_course_append(*tc, f / 2, f);
  EXPECT_TRUE(time_course_cycle_list(*tc).empty());
}

}  // namespace
}  // namespace orv
