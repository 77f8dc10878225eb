#include "analysis/fmax_edge.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/doppler_spectrum.h"
#include "analysis/exact_select.h"
#include "analysis/fmax_edge_fit.h"
#include "analysis/rounding.h"
#include "analysis/vector_clones.h"

namespace orv {

namespace {

// The excess over this multiple of the noise power counts as signal.
constexpr double signal_factor = 2.0;
// Smoothing of the block spectrum: about this width in Hz on each side, at least two bins.
constexpr double block_smooth_hz = 30.0;
// Where between noise and band level the edge lies: half way, where a symmetric blur of a step
// leaves it.
constexpr double edge_height = 0.5;
// A narrow band's level: this share of its peak.
constexpr double narrow_band_share = 1.0 / 3.0;
// The outer quarter's level sits this much higher in its quantiles: there the band's power is
// closest to what it is at the edge.
constexpr double outer_quantile_step = 0.15;

// A bin's step of the walk against a floor: its excess over the threshold (signal_factor times
// the floor) in units of its own floor, so that the loud low bins of coloured noise weigh no
// more than the quiet bins a band's edge lies in. A bin of floor 0 counts one step either way.
double whitened_excess(double excess, double floor) {
  if (floor > 0) return excess / floor - (signal_factor - 1);
  return excess > 0 ? 1.0 : -1.0;
}

// sm[d] = (prefix[d + h + 1] - prefix[d - h]) / width for d = from..to: the smoothing where its
// window lies whole inside the range. Groups of four written out, so that the compiler makes
// vector operations of them (the same operations, lane by lane).
ORV_VECTOR_CLONES void smooth_whole_windows(const double* __restrict prefix, double* __restrict sm,
                                            int32_t from, int32_t to, int32_t h, double width) {
  auto one = [&](int32_t d) { sm[d] = (prefix[d + h + 1] - prefix[d - h]) / width; };
  int32_t d = from;
  for (; d + 4 <= to + 1; d += 4)
    for (int32_t l = 0; l < 4; ++l) one(d + l);
  for (; d <= to; ++d) one(d);
}

// Against a floor, for d = from..to: sm[d] becomes the excess over the floor, and step[d] the
// walk's step of that bin (whitened_excess). Four bins at a time in vectors: each lane does
// what whitened_excess does (the quotient of a lane whose floor is not above 0 is not used).
ORV_VECTOR_CLONES void excess_steps(double* __restrict sm, const double* __restrict floor,
                                    double* __restrict step, int32_t from, int32_t to) {
  int32_t d = from;
  const v4d one = {1, 1, 1, 1}, zero = {0, 0, 0, 0};
  for (; d + 4 <= to + 1; d += 4) {
    v4d e, f;
    __builtin_memcpy(&e, sm + d, sizeof e);
    __builtin_memcpy(&f, floor + d, sizeof f);
    e -= f;
    const v4d q = e / f - (signal_factor - 1);
    const v4d sign = e > zero ? one : -one;
    const v4d w = f > zero ? q : sign;
    __builtin_memcpy(sm + d, &e, sizeof e);
    __builtin_memcpy(step + d, &w, sizeof w);
  }
  for (; d <= to; ++d) {
    sm[d] -= floor[d];
    step[d] = whitened_excess(sm[d], floor[d]);
  }
}

// Median of values[0..n-1] (reorders them); 0 for n = 0.
double median_in_place(double* values, int32_t n) {
  if (n <= 0) return 0;
  double* mid = values + n / 2;
  select_nth(values, n, n / 2);
  if (n % 2 == 1) return *mid;
  const double upper = *mid;
  const double lower = *std::max_element(values, mid);
  return (lower + upper) / 2;
}

// The fractional distance, searching inward from `from`, where the smoothed power sm first
// reaches half way from the noise pn to the level of sm[lo..hi] (its given quantile, or a third
// of its peak when that is more).
double half_height_edge(const double* sm, double* tmp, int32_t lo, int32_t hi, int32_t from,
                        int32_t cut, int32_t lim, double pn, double quantile) {
  int32_t nb = 0;
  double peak = 0;
  for (int32_t i = lo; i <= hi; ++i) {
    tmp[nb++] = sm[i];
    peak = std::max(peak, sm[i]);
  }
  if (nb == 0) return hi;
  double* q = tmp + std::clamp(static_cast<int32_t>(nb * quantile), 0, nb - 1);
  select_nth(tmp, nb, static_cast<int32_t>(q - tmp));
  // A narrow band (plug flow, a tone) fills too little of the range for its quartile: then a
  // share of its peak stands for its level.
  const double level = std::max(*q, peak * narrow_band_share);
  const double half = pn + edge_height * (level - pn);
  int32_t d = from;
  while (d > cut + 1 && sm[d] < half) --d;
  double edge = d;
  if (d < lim && sm[d] > sm[d + 1])
    edge += std::clamp((sm[d] - half) / (sm[d] - sm[d + 1]), 0.0, 1.0);
  return edge;
}

// The room on the flow side; with same_reach (or a floor) the nearer side's.
int32_t lim_room(const EdgeSpectrum& s) {
  const int32_t dir = s.dir >= 0 ? 1 : -1;
  const int32_t room_flow = dir > 0 ? s.bins - 1 - s.zero : s.zero;
  const int32_t room_opp = dir > 0 ? s.zero : s.bins - 1 - s.zero;
  return s.same_reach || s.floor ? std::min(room_flow, room_opp) : room_flow;
}

// The last distance the estimator reads on the flow side.
int32_t edge_reach(const EdgeSpectrum& s) {
  return std::min({s.limit, lim_room(s), fmax_edge_max_bins - 1});
}

}  // namespace

EdgeResult fmax_edge(const EdgeSpectrum& s, EdgeScratch& scratch) {
  EdgeResult res;
  if (!s.power || s.bins <= 0 || s.zero < 0 || s.zero >= s.bins) return res;
  const int32_t dir = s.dir >= 0 ? 1 : -1;
  const int32_t room_opp = dir > 0 ? s.zero : s.bins - 1 - s.zero;
  const int32_t cut = std::max(0, s.cut);
  const bool alike = s.same_reach || s.floor;
  const int32_t lim = edge_reach(s);
  const int32_t lim_opp =
      std::min({s.limit, alike ? lim_room(s) : room_opp, fmax_edge_max_bins - 1});
  if (lim <= cut + 1) return res;
  auto flow_at = [&](int32_t d) { return s.power[s.zero + dir * d]; };
  auto opp_at = [&](int32_t d) { return s.power[s.zero - dir * d]; };
  double* tmp = scratch.a.data();

  // 1. Noise power from medians (with a floor: none, the floor is subtracted below).
  double pn = 0;
  if (!s.floor) {
    int32_t m = 0;
    for (int32_t d = cut + 1; d <= lim_opp; ++d) tmp[m++] = opp_at(d);
    const double opp_median = median_in_place(tmp, m);
    int32_t k = 0;
    for (int32_t d = std::max(cut + 1, lim - lim / 4); d <= lim; ++d) tmp[k++] = flow_at(d);
    const double outer_median = median_in_place(tmp, k);
    double med = m > 0 ? opp_median : outer_median;
    if (m > 0 && k > 0) med = std::min(opp_median, outer_median);
    pn = med / std::numbers::ln2;
    res.noise_power = pn;
  }

  // 2. Smoothed power of the flow side by distance from zero (window shrinking at the ends).
  const int32_t h = std::max(0, s.smooth_half);
  double* sm = scratch.b.data();
  {
    double* prefix = scratch.a.data();  // prefix[d] = sum of flow power over cut+1..d-1
    prefix[cut + 1] = 0;
    for (int32_t d = cut + 1; d <= lim; ++d) prefix[d + 1] = prefix[d] + flow_at(d);
    auto shrunk = [&](int32_t d) {
      const int32_t lo = std::max(cut + 1, d - h), hi = std::min(lim, d + h);
      sm[d] = (prefix[hi + 1] - prefix[lo]) / (hi - lo + 1);
    };
    // The whole windows cut + 1 + h .. lim - h, the shrunk ones at both ends.
    const int32_t whole_from = cut + 1 + h, whole_to = lim - h;
    if (whole_from <= whole_to) {
      for (int32_t d = cut + 1; d < whole_from; ++d) shrunk(d);
      smooth_whole_windows(prefix, sm, whole_from, whole_to, h, 2 * h + 1);
      for (int32_t d = whole_to + 1; d <= lim; ++d) shrunk(d);
    } else {
      for (int32_t d = cut + 1; d <= lim; ++d) shrunk(d);
    }
  }

  // Coarse edge: where the summed excess over the threshold is largest. With a floor, sm
  // becomes the excess over it (the later steps see noise 0 everywhere) and each bin's step is
  // whitened; the steps go into scratch.a (the prefix sums are done with).
  const double threshold = signal_factor * pn;
  double acc = 0, best = 0;
  int32_t coarse = -1;
  if (s.floor) {
    double* step = scratch.a.data();
    excess_steps(sm, s.floor, step, cut + 1, lim);
    for (int32_t d = cut + 1; d <= lim; ++d) {
      acc += step[d];
      if (acc > best) {
        best = acc;
        coarse = d;
      }
    }
  } else {
    for (int32_t d = cut + 1; d <= lim; ++d) {
      acc += sm[d] - threshold;
      if (acc > best) {
        best = acc;
        coarse = d;
      }
    }
  }
  if (coarse < 0 || !std::isfinite(best)) return res;

  // 3. Half height between the band's level and the noise. The level is a quantile of the band
  // up to the coarse edge (the upper quartile for a block): the flat part of a parabolic
  // spectrum, the upper part of a blunt one, and far above the skirt that a strong signal
  // spreads beyond its edge. A second pass takes the level from the outer quarter of the band
  // found so, where a blunt profile piles its power up against the edge.
  const int32_t from = std::min(lim, coarse + 2 * (2 * h + 1));
  double edge = half_height_edge(sm, tmp, cut + 1, coarse, from, cut, lim, pn, s.level_quantile);
  const int32_t outer = cut + 1 + static_cast<int32_t>((edge - cut - 1) * 0.75);
  if (outer < static_cast<int32_t>(edge) - 2 * h)
    edge = half_height_edge(sm, tmp, outer, static_cast<int32_t>(edge), from, cut, lim, pn,
                            std::min(0.9, s.level_quantile + outer_quantile_step));
  if (s.fit_edge && std::isfinite(edge)) edge = fitted_band_edge(sm, cut, lim, pn, edge, 2 * h + 1);
  if (!std::isfinite(edge)) return res;
  if (s.floor) res.noise_power = s.floor[std::clamp(static_cast<int32_t>(edge), cut + 1, lim)];
  res.signal = true;
  res.edge_bin = edge;
  res.fmax_hz = dir * edge * s.fres_hz;
  return res;
}

EdgeResult fmax_edge_fitted(const EdgeSpectrum& s, const EdgeResult& r,
                            const EdgeScratch& scratch) {
  if (!r.signal) return r;
  const int32_t h = std::max(0, s.smooth_half);
  const double pn = s.floor ? 0.0 : r.noise_power;
  const double edge = fitted_band_edge(scratch.b.data(), std::max(0, s.cut), edge_reach(s), pn,
                                       r.edge_bin, 2 * h + 1);
  if (!std::isfinite(edge)) return EdgeResult{};
  EdgeResult out = r;
  out.edge_bin = edge;
  out.fmax_hz = (s.dir >= 0 ? 1 : -1) * edge * s.fres_hz;
  return out;
}

bool block_edge_spectrum(BlockAnalysis& st, const SpectrumBins& bins, EdgeSpectrum& s) {
  std::array<double, fmax_edge_max_bins>& power = st.spectrum_work.edge_power;
  const int32_t n = std::min(st.blocklen, fmax_edge_max_bins);
  const double fres = store_bin_scale(st);
  const int32_t z = st.zero_bin;
  double total = 0;
  for (int32_t i = 0; i < n; ++i) {
    power[i] = st.spec_raw[i] * st.spec_raw[i];
    if (bins.dir > 0 ? i > z : i < z) total += power[i];
  }
  s = EdgeSpectrum{};
  s.power = power.data();
  s.bins = n;
  s.zero = z;
  s.fres_hz = fres;
  s.dir = bins.dir;
  s.limit = static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{st.fend_bin} - z), n));
  s.cut = std::max(0, bins.band_hi - z);
  s.smooth_half = std::max(2, round_even_i32(block_smooth_hz / fres));
  s.fit_edge = true;
  return total > 0 && std::isfinite(total);
}

double fmax_edge_block(BlockAnalysis& st, const SpectrumBins& bins, bool& ok) {
  EdgeSpectrum s;
  ok = block_edge_spectrum(st, bins, s);
  if (!ok) return 0;
  const EdgeResult r = fmax_edge(s, st.spectrum_work.edge);
  return r.signal ? r.fmax_hz : 0.0;
}

}  // namespace orv
