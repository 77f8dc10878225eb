#include "analysis/fmax_edge_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orv {

namespace {

// Half-bin positions the model is tabulated on (region plus the range of edge positions).
constexpr int32_t max_fit_positions = 1024;
// Blur widths tried: the smoothing's own standard deviation times 1, 1.3, ... 3.1.
constexpr int32_t blur_steps = 8;
constexpr double blur_step = 0.3;
// The model's Gaussian is cut at this many standard deviations.
constexpr double blur_reach = 4.0;
// The exponent's range: from a sharper pile than n = 7 to a band that tapers off at its edge.
constexpr double beta_min = -0.85, beta_max = 0.5;

// The exponent of the power law (e - f)^beta from cut to e whose centroid the band has: its
// mean distance from the edge is (beta + 1) / (beta + 2) of the band's width.
double band_exponent(const double* sm, int32_t cut, double pn, double e0) {
  double p = 0, moment = 0;
  for (int32_t d = cut + 1; d <= static_cast<int32_t>(e0); ++d) {
    p += sm[d] - pn;
    moment += (e0 - d) * (sm[d] - pn);
  }
  if (!(p > 0) || !(e0 > cut)) return 0;
  const double rho = std::clamp(moment / p / (e0 - cut), 0.1, 0.6);
  return std::clamp((2 * rho - 1) / (1 - rho), beta_min, beta_max);
}

}  // namespace

double fitted_band_edge(const double* sm, int32_t cut, int32_t lim, double pn, double e0,
                        double width) {
  const int32_t lo = std::max(cut + 1, static_cast<int32_t>(e0 - 3 * width));
  const int32_t hi = std::min(lim, static_cast<int32_t>(e0 + 2 * width));
  const int32_t n = hi - lo + 1;
  // Edge positions e0 + j / 2 for j in jlo..jhi (half bins): 1.5 widths inward, 1 outward.
  const int32_t jlo = -static_cast<int32_t>(std::lround(3 * width));
  const int32_t jhi = static_cast<int32_t>(std::lround(2 * width));
  // The model at bin lo + i for edge j is tab[2 i - j - mlo].
  const int32_t mlo = -jhi, mhi = 2 * (n - 1) - jlo;
  if (n < 8 || mhi - mlo + 1 > max_fit_positions) return e0;
  const double beta = band_exponent(sm, cut, pn, e0);

  double syy = 0;
  for (int32_t i = 0; i < n; ++i) syy += (sm[lo + i] - pn) * (sm[lo + i] - pn);
  // Half-bin cells inward of the edge, cell q over [-(q + 1) / 2, -q / 2]: its power-law mass.
  const int32_t cells = mhi + 1;
  std::array<double, max_fit_positions + 1> mass;
  double prev = 0;
  for (int32_t q = 0; q < cells; ++q) {
    const double next = std::pow((q + 1) / 2.0, beta + 1);
    mass[q] = (next - prev) / (beta + 1);
    prev = next;
  }
  // The distance from position m to cell q's centre is (m + q) / 2 + c + 1/4.
  const double c = lo - e0;
  std::array<double, 2 * max_fit_positions + 1> gauss;
  std::array<double, max_fit_positions> tab;
  double best_sse = syy, best_edge = e0;
  for (int32_t k = 0; k < blur_steps; ++k) {
    const double sigma = width / std::sqrt(12.0) * (1 + blur_step * k);
    for (int32_t t = mlo; t <= mhi + cells; ++t) {
      const double x = t / 2.0 + c + 0.25;
      gauss[t - mlo] = std::exp(-x * x / (2 * sigma * sigma));
    }
    for (int32_t m = mlo; m <= mhi; ++m) {
      // Only cells within the Gaussian's reach: (m + q) / 2 + c + 1/4 in +-reach sigma.
      const double first = -2 * (blur_reach * sigma + c + 0.25) - m;
      const double last = 2 * (blur_reach * sigma - c - 0.25) - m;
      const int32_t q0 = std::max(0, static_cast<int32_t>(std::ceil(first)));
      const int32_t q1 = std::min(cells - 1, static_cast<int32_t>(std::floor(last)));
      double v = 0;
      for (int32_t q = q0; q <= q1; ++q) v += mass[q] * gauss[m + q - mlo];
      tab[m - mlo] = v;
    }
    // Least-squares height for each edge position; the parabola through the three around an
    // interior minimum places the edge between the half bins.
    double sse2 = 0, sse1 = 0;
    for (int32_t j = jlo; j <= jhi; ++j) {
      double a = 0, r = 0;
      for (int32_t i = 0; i < n; ++i) {
        const double u = tab[2 * i - j - mlo];
        a += u * u;
        r += u * (sm[lo + i] - pn);
      }
      const double sse = a > 0 && r > 0 ? syy - r * r / a : syy;
      if (j >= jlo + 2 && sse1 < best_sse && sse1 <= sse2 && sse1 <= sse) {
        best_sse = sse1;
        const double curv = sse2 - 2 * sse1 + sse;
        const double shift = curv > 0 ? std::clamp(0.5 * (sse2 - sse) / curv, -0.5, 0.5) : 0.0;
        best_edge = e0 + 0.5 * (j - 1 + shift);
      }
      sse2 = sse1;
      sse1 = sse;
    }
  }
  return std::clamp(best_edge, static_cast<double>(lo), static_cast<double>(hi));
}

}  // namespace orv
