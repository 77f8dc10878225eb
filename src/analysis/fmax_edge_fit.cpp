#include "analysis/fmax_edge_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/vector_clones.h"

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

// For the edge positions j = jlo..jhi: a[j - jlo] = sum of u^2 and r[j - jlo] = sum of u y over
// i = 0..n-1, u = the model at bin i for edge j = rtab[top - 2 i + j] (the model reversed,
// so that four neighbouring positions read four neighbouring entries). Four positions at a time
// in vector lanes, each lane summing in the order of i as one position alone would.
ORV_VECTOR_CLONES void fit_sums(const double* __restrict rtab, int32_t top,
                                const double* __restrict y, int32_t n, int32_t jlo, int32_t jhi,
                                double* __restrict a, double* __restrict r) {
  int32_t j = jlo;
  for (; j + 3 <= jhi; j += 4) {
    v4d va = {0, 0, 0, 0}, vr = {0, 0, 0, 0};
    for (int32_t i = 0; i < n; ++i) {
      v4d u;
      __builtin_memcpy(&u, rtab + top - 2 * i + j, sizeof u);
      va += u * u;
      vr += u * y[i];
    }
    __builtin_memcpy(a + (j - jlo), &va, sizeof va);
    __builtin_memcpy(r + (j - jlo), &vr, sizeof vr);
  }
  for (; j <= jhi; ++j) {
    double sa = 0, sr = 0;
    for (int32_t i = 0; i < n; ++i) {
      const double u = rtab[top - 2 * i + j];
      sa += u * u;
      sr += u * y[i];
    }
    a[j - jlo] = sa;
    r[j - jlo] = sr;
  }
}

// tab[k] = sum of mass[q] gauss[k + q] over the cells q = q0[k]..q1[k], for k = 0..count-1
// (k = m - mlo). Four positions at a time in vector lanes over the union of their ranges, each
// lane adding +0 for the cells outside its own: the terms are not negative, so no partial sum
// is -0 and adding +0 leaves it as it is. Each lane thus sums what its position alone would, in
// the same order.
ORV_VECTOR_CLONES void model_sums(const double* __restrict mass, const double* __restrict gauss,
                                  const int32_t* __restrict q0, const int32_t* __restrict q1,
                                  int32_t count, double* __restrict tab) {
  int32_t k = 0;
  const v4d zero = {0, 0, 0, 0};
  for (; k + 4 <= count; k += 4) {
    const int32_t qa = std::min({q0[k], q0[k + 1], q0[k + 2], q0[k + 3]});
    const int32_t qb = std::max({q1[k], q1[k + 1], q1[k + 2], q1[k + 3]});
    const v4i from = {q0[k], q0[k + 1], q0[k + 2], q0[k + 3]};
    const v4i to = {q1[k], q1[k + 1], q1[k + 2], q1[k + 3]};
    v4d v = zero;
    for (int32_t q = qa; q <= qb; ++q) {
      v4d g;
      __builtin_memcpy(&g, gauss + k + q, sizeof g);
      const v4i at = {q, q, q, q};
      const v4d term = mass[q] * g;
      v += (at >= from) & (at <= to) ? term : zero;
    }
    __builtin_memcpy(tab + k, &v, sizeof v);
  }
  for (; k < count; ++k) {
    double v = 0;
    for (int32_t q = q0[k]; q <= q1[k]; ++q) v += mass[q] * gauss[k + q];
    tab[k] = v;
  }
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

  // The spectrum over the noise at the fit's bins.
  std::array<double, max_fit_positions> y;
  double syy = 0;
  for (int32_t i = 0; i < n; ++i) {
    y[i] = sm[lo + i] - pn;
    syy += y[i] * y[i];
  }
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
  std::array<double, max_fit_positions> tab, rtab;
  std::array<double, max_fit_positions> sum_uu, sum_uy;
  std::array<int32_t, max_fit_positions> first_cell, last_cell;
  double best_sse = syy, best_edge = e0;
  for (int32_t k = 0; k < blur_steps; ++k) {
    const double sigma = width / std::sqrt(12.0) * (1 + blur_step * k);
    // The Gaussian at t = m + q is read for the cells within its reach only:
    // (m + q) / 2 + c + 1/4 in +-reach sigma. Those entries are computed, the others are 0
    // (the sums' vector lanes read a few of them and leave them out).
    int32_t used_lo = mhi + cells, used_hi = mlo;
    for (int32_t m = mlo; m <= mhi; ++m) {
      const double first = -2 * (blur_reach * sigma + c + 0.25) - m;
      const double last = 2 * (blur_reach * sigma - c - 0.25) - m;
      const int32_t q0 = std::max(0, static_cast<int32_t>(std::ceil(first)));
      const int32_t q1 = std::min(cells - 1, static_cast<int32_t>(std::floor(last)));
      first_cell[m - mlo] = q0;
      last_cell[m - mlo] = q1;
      if (q0 <= q1) {
        used_lo = std::min(used_lo, m + q0);
        used_hi = std::max(used_hi, m + q1);
      }
    }
    std::fill(gauss.begin(), gauss.begin() + (mhi + cells - mlo + 1), 0.0);
    for (int32_t t = used_lo; t <= used_hi; ++t) {
      const double x = t / 2.0 + c + 0.25;
      gauss[t - mlo] = std::exp(-x * x / (2 * sigma * sigma));
    }
    model_sums(mass.data(), gauss.data(), first_cell.data(), last_cell.data(), mhi - mlo + 1,
               tab.data());
    // Least-squares height for each edge position; the parabola through the three around an
    // interior minimum places the edge between the half bins. The model reversed for fit_sums:
    // rtab[mhi - m] is the model at position m, so tab[2 i - j - mlo] = rtab[mhi - 2 i + j].
    const int32_t top = mhi - mlo;
    for (int32_t k = 0; k <= top; ++k) rtab[k] = tab[top - k];
    fit_sums(rtab.data(), mhi, y.data(), n, jlo, jhi, sum_uu.data(), sum_uy.data());
    double sse2 = 0, sse1 = 0;
    for (int32_t j = jlo; j <= jhi; ++j) {
      const double a = sum_uu[j - jlo], r = sum_uy[j - jlo];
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
