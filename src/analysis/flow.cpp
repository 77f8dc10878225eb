#include "analysis/flow.h"

#include <cmath>
#include <numbers>

#include "analysis/mathlib.h"

namespace orv {

double doppler_angle(double c_acryl, double c_liquid, double incident_deg) {
  const double a = (c_liquid / c_acryl) * std::sin(deg_rad(false, incident_deg));
  // Past total reflection (and for an undefined ratio) the beam counts as along the flow.
  const double theta_w = std::fabs(a) <= 1.0 ? std::asin(a) : std::numbers::pi / 2;
  return 90.0 - deg_rad(true, theta_w);
}

double speed_water(double f_hz, double doppler_angle_deg, double c_liquid, int32_t f0_hz) {
  const double c = std::cos(deg_rad(false, doppler_angle_deg));
  if (std::fabs(c) <= 1e-10) return 0.0;
  return f_hz * c_liquid / (2.0 * f0_hz * c) * 1000.0;
}

double speed_acryl(double f_hz, double incident_deg, double c_acryl, int32_t f0_hz) {
  const double s = std::sin(deg_rad(false, incident_deg));
  if (std::fabs(s) <= 1e-10) return 0.0;
  return f_hz * c_acryl / (2.0 * f0_hz * s) * 1000.0;
}

double flow_lmin(double speed_mm_s, double diameter_mm) {
  return cross_section_mm2(diameter_mm) * speed_mm_s * 60.0 / 1000.0 / 1000.0;
}

double cross_section_mm2(double diameter_mm) {
  return std::numbers::pi / 4.0 * diameter_mm * diameter_mm;
}

SpreadAndRatio spread_and_ratio(double fmean_median, double fmean_sdev, double fmax_median) {
  SpreadAndRatio r;
  if (fmean_median == 0.0) return r;
  r.valid = true;
  r.sdev_percent = std::fabs(fmean_sdev / fmean_median * 100.0);
  r.ratio = fmax_median / fmean_median;
  return r;
}

double fmax_spread_percent(double fmax_median, double fmax_sdev) {
  return fmax_median > 0.0 ? fmax_sdev / fmax_median * 100.0 : 0.0;
}

}  // namespace orv
