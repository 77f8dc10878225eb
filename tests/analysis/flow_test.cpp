#include "analysis/flow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orv {
namespace {

TEST(DopplerAngle, RefractionIntoWaterAtTheDialogDefaults) {
  struct Case {
    double incident, expected;
  };
  for (const Case c : {Case{15, 81.84}, Case{30, 74.09}, Case{60, 61.66}}) {
    const double theta = doppler_angle(2700, 1480, c.incident);
    EXPECT_NEAR(theta, c.expected, 0.005) << c.incident;
  }
  EXPECT_NEAR(doppler_angle(2700, 1480, 15),
              90.0 - std::asin(1480.0 / 2700 * std::sin(M_PI / 12)) * 180 / M_PI, 1e-12);
}

TEST(DopplerAngle, PerpendicularBeamAndTotalReflection) {
  EXPECT_DOUBLE_EQ(doppler_angle(2700, 1480, 0), 90.0);
  // A liquid faster than the delay line at a steep angle: the refracted sine exceeds 1.
  EXPECT_DOUBLE_EQ(doppler_angle(1480, 2700, 60), 0.0);
  EXPECT_DOUBLE_EQ(doppler_angle(1480, 2700, -60), 0.0);
  // Just below the limit the arcsine is still defined.
  EXPECT_GT(doppler_angle(1480, 2700, 33), 0.0);
}

TEST(Speed, WorkedExampleSpeedAndFlow) {
  const double v = speed_water(1000, 60, 1480, 2000000);
  EXPECT_NEAR(v, 740.0, 1e-9);
  EXPECT_NEAR(v / 10, 74.0, 1e-10);  // cm/s
  const double q = flow_lmin(v, 10);
  EXPECT_NEAR(q, M_PI / 4 * 100 * 740 * 60 / 1e6, 1e-12);
  EXPECT_NEAR(q, 3.487, 0.0005);
  EXPECT_NEAR(cross_section_mm2(6.35), 31.67, 0.005);
}

TEST(Speed, NinetyDegreesGivesZeroAndZeroDegreesTheFullShift) {
  EXPECT_EQ(speed_water(1000, doppler_angle(2700, 1480, 0), 1480, 2000000), 0.0);
  EXPECT_EQ(flow_lmin(0.0, 6.35), 0.0);
  EXPECT_EQ(speed_acryl(1000, 0, 2700, 2000000), 0.0);
  // Doppler angle 0: v = f c / (2 f0).
  EXPECT_NEAR(speed_water(1000, doppler_angle(1480, 2700, 60), 2700, 2000000),
              1000.0 * 2700 / (2 * 2e6) * 1000, 1e-9);
}

TEST(Speed, NegativeShiftGivesNegativeSpeedAndFlow) {
  const double v = speed_water(-1000, 60, 1480, 2000000);
  EXPECT_NEAR(v, -740.0, 1e-9);
  EXPECT_LT(flow_lmin(v, 10), 0.0);
}

TEST(Speed, DelayLineSideAgreesWhereRefractionIsDefined) {
  for (double incident : {5.0, 15.0, 30.0, 45.0, 60.0, 80.0}) {
    const double theta = doppler_angle(2700, 1480, incident);
    const double v = speed_water(1234.5, theta, 1480, 2000000);
    const double u = speed_acryl(1234.5, incident, 2700, 2000000);
    EXPECT_NEAR(u, v, 1e-9 * std::fabs(v)) << incident;
  }
}

TEST(SpreadAndRatio, OnlyForNonZeroMean) {
  const SpreadAndRatio r = spread_and_ratio(-500, 25, -1500);
  EXPECT_TRUE(r.valid);
  EXPECT_DOUBLE_EQ(r.sdev_percent, 5.0);
  EXPECT_DOUBLE_EQ(r.ratio, 3.0);  // same sign: positive
  EXPECT_FALSE(spread_and_ratio(0, 25, 1500).valid);

  EXPECT_DOUBLE_EQ(fmax_spread_percent(2000, 50), 2.5);
  EXPECT_EQ(fmax_spread_percent(0, 50), 0.0);
  EXPECT_EQ(fmax_spread_percent(-2000, 50), 0.0);
}

}  // namespace
}  // namespace orv
