#include "analysis/line_fit.h"

#include <cmath>

namespace orv {

MeanSd mean_sd(const double* values, int32_t count) {
  MeanSd r;
  double sum = 0;
  for (int32_t i = 0; i < count; ++i)
    if (std::isfinite(values[i])) {
      sum += values[i];
      ++r.n;
    }
  if (r.n == 0) return r;
  r.mean = sum / r.n;
  double ss = 0;
  for (int32_t i = 0; i < count; ++i)
    if (std::isfinite(values[i])) ss += (values[i] - r.mean) * (values[i] - r.mean);
  r.sd = r.n > 1 ? std::sqrt(ss / (r.n - 1)) : 0.0;
  return r;
}

LineFit fit_line(const double* x, const double* y, int32_t count, bool through_origin) {
  LineFit f;
  f.through_origin = through_origin;
  const auto used = [&](int32_t i) { return std::isfinite(x[i]) && std::isfinite(y[i]); };
  double sx = 0, sy = 0;
  for (int32_t i = 0; i < count; ++i)
    if (used(i)) {
      sx += x[i];
      sy += y[i];
      ++f.n;
    }
  const int32_t params = through_origin ? 1 : 2;
  if (f.n < params) return f;
  // Centred sums (about 0 through the origin) keep the precision for large offsets.
  const double mx = through_origin ? 0.0 : sx / f.n, my = through_origin ? 0.0 : sy / f.n;
  double sxx = 0, sxy = 0, syy = 0;
  for (int32_t i = 0; i < count; ++i)
    if (used(i)) {
      sxx += (x[i] - mx) * (x[i] - mx);
      sxy += (x[i] - mx) * (y[i] - my);
      syy += (y[i] - my) * (y[i] - my);
    }
  if (!(sxx > 0)) return f;
  f.valid = true;
  f.slope = sxy / sxx;
  f.intercept = through_origin ? 0.0 : my - f.slope * mx;
  double ss_res = 0;
  for (int32_t i = 0; i < count; ++i)
    if (used(i)) {
      const double r = y[i] - (f.slope * x[i] + f.intercept);
      ss_res += r * r;
    }
  if (f.n > params) {
    const double s2 = ss_res / (f.n - params);
    f.slope_se = std::sqrt(s2 / sxx);
    f.intercept_se = through_origin ? 0.0 : std::sqrt(s2 * (1.0 / f.n + mx * mx / sxx));
  } else if (through_origin) {
    f.intercept_se = 0.0;
  }
  if (syy > 0) f.r2 = 1.0 - ss_res / syy;
  return f;
}

}  // namespace orv
