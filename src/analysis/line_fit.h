#pragma once
// The statistics of a measurement series: mean and standard deviation of a set of values, and
// the least-squares straight line y = slope * x + intercept (or y = slope * x through the
// origin) with the standard errors of its parameters and the coefficient of determination.
#include <cstdint>
#include <limits>

namespace orv {

constexpr double not_a_value = std::numeric_limits<double>::quiet_NaN();

// Mean and sample standard deviation (divisor n - 1; 0 for one value). Values that are not
// finite are left out; n counts the values used. No values: mean and sd not a number.
struct MeanSd {
  double mean = not_a_value, sd = not_a_value;
  int32_t n = 0;
};
MeanSd mean_sd(const double* values, int32_t count);

struct LineFit {
  bool valid = false;           // at least two points (one through the origin) and x spread
  bool through_origin = false;  // intercept fixed at 0
  int32_t n = 0;                // points used (both coordinates finite)
  double slope = not_a_value, intercept = not_a_value;
  // Standard errors from the residuals: s^2 = SSres / (n - p), p the parameters fitted (2, or 1
  // through the origin); not a number when n <= p. The intercept's is 0 through the origin.
  double slope_se = not_a_value, intercept_se = not_a_value;
  // 1 - SSres / SStot; SStot about the mean of y, or through the origin about 0 (the usual
  // convention for a line without intercept). Not a number when SStot is 0.
  double r2 = not_a_value;
};
// Points whose x or y is not finite are left out.
LineFit fit_line(const double* x, const double* y, int32_t count, bool through_origin);

}  // namespace orv
