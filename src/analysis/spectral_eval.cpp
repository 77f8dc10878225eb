#include "analysis/spectral_eval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/block_flow.h"
#include "analysis/fmax_edge.h"
#include "analysis/mathlib.h"
#include "analysis/rounding.h"
#include "analysis/stats.h"
#include "analysis/vector_clones.h"

namespace orv {

namespace {

constexpr int32_t last_bin = spec_array_size - 1;

// A signal-line range longer than this (about 12 MHz at 25 kHz) comes from a near-parallel
// pair of lines. Its bins past the array read as 0 and enter the fit as closed-form sums
// instead of millions of single points; shorter ranges are walked point by point.
constexpr int64_t max_signal_line_walk = int64_t{1} << 20;

// Adds the points (fres * k, 0) for k = a..b (a <= b) to a line fit at once: y = 0 adds
// nothing to sy, syy and sxy. The sums of k and k^2 are exact for any sign of a and b.
void add_zero_points(LinearRegression& reg, double fres, int64_t a, int64_t b) {
  using i128 = __int128;
  auto sum_k = [](i128 m) { return m * (m + 1) / 2; };
  auto sum_k2 = [](i128 m) { return m * (m + 1) * (2 * m + 1) / 6; };
  const i128 s1 = sum_k(b) - sum_k(a - 1);
  const i128 s2 = sum_k2(b) - sum_k2(a - 1);
  reg.count += static_cast<int32_t>(b - a + 1);
  reg.sx += fres * static_cast<double>(s1);
  reg.sxx += fres * fres * static_cast<double>(s2);
}

inline double at_or_zero(const SpecArray& a, int64_t i) {
  return i < 0 || i > last_bin ? 0.0 : a[static_cast<size_t>(i)];
}

inline double finite_or_zero(double x) {
  return std::isfinite(x) ? x : 0.0;
}

inline uint16_t to_u16_bin(int32_t i) {
  return static_cast<uint16_t>(std::clamp(i, 0, last_bin));
}

// data[0..count-1] /= t. Groups of four written out, so that the compiler makes vector
// divisions of them (it leaves a loop of unknown length scalar at -O2): the same quotients.
ORV_VECTOR_CLONES void divide_all(double* __restrict data, int32_t count, double t) {
  constexpr int32_t lanes = 4;
  int32_t i = 0;
  for (; i + lanes <= count; i += lanes)
    for (int32_t l = 0; l < lanes; ++l) data[i + l] /= t;
  for (; i < count; ++i) data[i] /= t;
}

}  // namespace

int32_t centroid_bin(int32_t a, int32_t b, const SpecArray& s, int32_t zero_bin) {
  const int32_t lo = std::max(std::min(a, b), 0);
  const int32_t hi = std::min(std::max(a, b), last_bin);
  double p = 0, m = 0;
  for (int32_t i = lo; i <= hi; ++i) {
    const double w = s[i] * s[i];
    p += w;
    m += i * w;
  }
  if (p == 0 || !std::isfinite(p) || !std::isfinite(m)) return zero_bin;
  const double c = m / p;
  if (!std::isfinite(c)) return zero_bin;
  return static_cast<int32_t>(round_even(c));
}

double calc_fmax_two_lines(BlockAnalysis& st, const SpectrumBins& bins, bool& ok) {
  ok = false;
  const int32_t n = st.blocklen;
  const double fres = store_bin_scale(st);
  const int32_t z = st.zero_bin;
  const int64_t dir = bins.dir;
  auto f = [fres, z](int64_t i) { return fres * static_cast<double>(i - z); };

  // Every block rewrites the lines, also when it ends early.
  st.noise_slope = st.noise_icpt = st.sig_slope = st.sig_icpt = 0;
  st.sigline_bin = z;

  // 1. Normalise the integral to its largest value.
  const int32_t imax = argmax_range(0, to_u16_bin(n), st.spec_cum);
  const double t = st.spec_cum[imax];
  if (!(t > 0) || !std::isfinite(t)) return 0;  // no power on the flow side
  divide_all(st.spec_cum.data(), std::min(n + 1, spec_array_size), t);
  note_spectra_written(st, n);

  // 2. Mean frequency on the flow side, as a distance in bins.
  const int64_t d =
      std::abs(static_cast<int64_t>(centroid_bin(st.fend_bin, z, st.spec_raw, z)) - z);

  // 3. Noise line over the plateau beyond twice the mean frequency.
  LinearRegression reg;
  double origin = 0;
  {
    reg.reset();
    const int64_t e = z + 2 * d * dir;
    const int64_t lo = std::min<int64_t>(e, st.fend_bin), hi = std::max<int64_t>(e, st.fend_bin);
    for (int64_t i = lo; i <= hi; ++i) reg.add_point(f(i), at_or_zero(st.spec_cum, i));
    reg.get_line(st.noise_slope, st.noise_icpt, origin);
  }

  // 4. Steepest chord from the origin over 0 .. twice the mean frequency.
  double s_star = 0;
  {
    const int64_t e = z + 2 * d * dir;
    const int64_t lo = std::min<int64_t>(e, z), hi = std::max<int64_t>(e, z);
    const double fz = f(z);
    for (int64_t i = lo; i <= hi; ++i) {
      const double df = f(i) - fz;
      const double s = df == 0 ? 0.0 : at_or_zero(st.spec_cum, i) / df;
      if (std::fabs(s) > std::fabs(s_star)) s_star = s;
    }
  }

  // 5. Where the chord meets the noise line; parallel lines: the flow side's mean frequency.
  double f1;
  if (st.noise_slope == s_star)
    f1 = f(z + dir * d);
  else
    f1 = -st.noise_icpt / (st.noise_slope - s_star);
  if (!std::isfinite(f1)) return 0;

  // 6./7. Signal line over the rising part, 0 Hz up to that crossing.
  const int64_t d1 = std::abs(static_cast<int64_t>(freq_to_bin(bin_scale(st), f1)) - z);
  {
    const int64_t e = z + dir * d1;
    const int64_t lo = std::min<int64_t>(e, z), hi = std::max<int64_t>(e, z);
    st.sigline_bin = static_cast<int32_t>(hi);
    reg.reset();
    if (hi - lo <= max_signal_line_walk) {
      for (int64_t i = lo; i <= hi; ++i) reg.add_point(f(i), at_or_zero(st.spec_cum, i));
    } else {
      if (lo < 0) add_zero_points(reg, fres, lo - z, std::min<int64_t>(hi, -1) - z);
      for (int64_t i = std::max<int64_t>(lo, 0); i <= std::min<int64_t>(hi, last_bin); ++i)
        reg.add_point(f(i), st.spec_cum[static_cast<size_t>(i)]);
      if (hi > last_bin)
        add_zero_points(reg, fres, std::max<int64_t>(lo, last_bin + 1) - z, hi - z);
    }
    reg.get_line(st.sig_slope, st.sig_icpt, origin);
  }

  // 8. Where the rising line meets the plateau.
  double fmax = 0;
  if (st.noise_slope != st.sig_slope)
    fmax = (st.noise_icpt - st.sig_icpt) / (st.sig_slope - st.noise_slope);
  if (!std::isfinite(fmax)) return 0;
  ok = true;
  return fmax;
}

void eval_block(BlockAnalysis& st, AnalysisParams& params) {
  eval_block(st, params, block_intensity(st.samples_mv, st.blocklen, st.blocktime_ms));
}

void eval_block(BlockAnalysis& st, AnalysisParams& params, double intensity) {
  // The spectra as if cleared whole: beyond spectra_end they are 0 already.
  const auto end = static_cast<size_t>(std::clamp(st.spectra_end, 0, spec_array_size));
  std::fill_n(st.spec_raw.begin(), end, 0.0);
  std::fill_n(st.spec_smooth.begin(), end, 0.0);
  std::fill_n(st.spec_cum.begin(), end, 0.0);
  st.spectra_end = 0;

  st.intensity = finite_or_zero(intensity);
  median_window_push(st.win_intensity, st.intensity);

  const SpectrumBins b = spectrum_stage_on_cleared(st, params);
  evaluate_spectrum(st, params, b);
}

void evaluate_spectrum(BlockAnalysis& st, AnalysisParams& params, const SpectrumBins& b) {
  const int32_t n = st.blocklen;
  EvalReadout& out = st.eval_readout;
  out.integral_noise = false;
  const int32_t z = st.zero_bin;

  bool fmax_ok = false;
  double fmax_candidate = calc_fmax_two_lines(st, b, fmax_ok);
  // The robust steps: floor per bin, both sides, gating (analysis/block_flow.h).
  bool flow = true;
  if (block_flow_active(params)) {
    const BlockFlow f = evaluate_block_flow(st, params, b, fmax_candidate);
    flow = f.flow;
    if (params.fmax_method == 1) {
      fmax_candidate = f.edge_fmax;
      fmax_ok = f.ok;
    }
  } else if (params.fmax_method == 1) {
    // The band-edge estimator replaces the candidate; the lines stay for the expert plot.
    fmax_candidate = fmax_edge_block(st, b, fmax_ok);
  }
  out.fmax_failed = !fmax_ok;

  st.noise_level = st.noise_mean;
  if (params.auto_fft_noise) params.fft_noise = st.noise_mean;
  out.noise_value = params.fft_noise * params.noise_factor;

  // The black line: smoothed on both sides, the zero band and everything beyond F untouched.
  // The two ranges share at most an end bin, which keeps its value, so both can read the
  // unsmoothed values straight from spec_raw (the same sums as smoothing a copy in place).
  for (int32_t i = 0; i < n; ++i) st.spec_smooth[i] = st.spec_raw[i];
  // The copy, both smoothing ranges and the mirror removal (bins 0..n) reach no further.
  note_spectra_written(st, std::max({int64_t{n}, int64_t{b.i_neg}, int64_t{b.i_pos},
                                     int64_t{b.band_lo}, int64_t{b.band_hi}}));
  const int32_t h = static_cast<int32_t>(round_even(params.smoothing_points));
  smooth_range_into(st.spec_raw, st.spec_smooth, b.i_neg, b.band_lo, h);
  if (b.band_hi >= b.band_lo) {
    smooth_range_into(st.spec_raw, st.spec_smooth, b.band_hi, b.i_pos, h);
  } else {
    // Overlapping ranges (a negative minimal frequency): the second reads the first's result.
    st.spectrum_work.smooth_source = st.spec_smooth;
    smooth_range_into(st.spectrum_work.smooth_source, st.spec_smooth, b.band_hi, b.i_pos, h);
  }

  int32_t i_neg = b.i_neg, i_pos = b.i_pos;
  if (i_neg == i_pos) i_pos = i_neg + 1;

  st.fmax_hz = 0;
  int32_t fmean_bin = z;
  // A block without flow above the noise floor (flow gating) counts as one without signal.
  if (st.intensity >= params.min_intensity && fmax_ok && flow) {
    if (params.delete_mirror) {
      // Mirror removal on the flow side; bin n reads as 0 (and on the positive side takes the
      // value of bin 0, as every other bin takes its difference to its mirror).
      auto at = [&](int32_t i) { return i >= n ? 0.0 : st.spec_smooth[i]; };
      for (int32_t k = 0; k <= n / 2; ++k) {
        if (b.dir > 0) {
          st.spec_smooth[z + k] = std::fabs(at(z + k) - at(z - k));
        } else {
          st.spec_smooth[z - k] = std::fabs(at(z - k) - at(z + k));
        }
      }
    }
    st.fmax_hz = fmax_candidate;
    const int32_t bmax = freq_to_bin(bin_scale(st), st.fmax_hz);
    switch (params.fmean_method) {
      case 0:
        fmean_bin = centroid_bin(i_neg, i_pos, st.spec_raw, z);
        break;
      case 2:
        fmean_bin = argmax_range(to_u16_bin(i_neg), to_u16_bin(i_pos), st.spec_smooth);
        break;
      default:
        fmean_bin = centroid_bin(bmax, z, st.spec_smooth, z);
        out.integral_noise = true;
        out.integral_mean = st.noise_mean;
        out.integral_sdev = st.noise_sdev;
        break;
    }
  }

  st.fmean_hz = finite_or_zero(bin_to_freq(bin_scale(st), fmean_bin));
  median_window_push(st.win_fmean, st.fmean_hz);
  median_window_push(st.win_fmax, st.fmax_hz);
}

}  // namespace orv
