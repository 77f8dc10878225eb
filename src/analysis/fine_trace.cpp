#include "analysis/fine_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "analysis/fft.h"
#include "analysis/flow_gate.h"
#include "analysis/mathlib.h"
#include "analysis/rounding.h"
#include "analysis/vector_clones.h"
#include "analysis/wall_filter.h"

namespace orv {

namespace {

constexpr double trace_window_s = 0.0205;
// Frequency smoothing of the averaged window spectra, bins on each side.
constexpr int32_t trace_smooth_half = 1;

// Median of the n <= trace_median_points values (the mean of the middle two for even n).
double median_of(const double* v, int32_t n) {
  std::array<double, trace_median_points> t{};
  // Insertion sort: a handful of values (std::sort's small-range path draws a false bounds
  // warning from GCC for arrays this short).
  for (int32_t i = 0; i < n; ++i) {
    int32_t j = i;
    for (; j > 0 && v[i] < t[j - 1]; --j) t[j] = t[j - 1];
    t[j] = v[i];
  }
  return n % 2 == 1 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
}

constexpr int32_t lanes = 4;

// out[i] += re[i]^2 + im[i]^2 for n points. Groups of four written out, so that the compiler
// makes vector products of them (it leaves a loop of unknown length scalar at -O2).
ORV_VECTOR_CLONES void add_power(const double* __restrict re, const double* __restrict im,
                                 double* __restrict out, int32_t n) {
  auto one = [&](int32_t i) { out[i] += re[i] * re[i] + im[i] * im[i]; };
  int32_t i = 0;
  for (; i + lanes <= n; i += lanes)
    for (int32_t l = 0; l < lanes; ++l) one(i + l);
  for (; i < n; ++i) one(i);
}

// out[i] = re[i]^2 + im[i]^2: the first taper's power, what add_power gives on a cleared out
// (0 + p is p, since p is not -0).
ORV_VECTOR_CLONES void set_power(const double* __restrict re, const double* __restrict im,
                                 double* __restrict out, int32_t n) {
  auto one = [&](int32_t i) { out[i] = re[i] * re[i] + im[i] * im[i]; };
  int32_t i = 0;
  for (; i + lanes <= n; i += lanes)
    for (int32_t l = 0; l < lanes; ++l) one(i + l);
  for (; i < n; ++i) one(i);
}

// avg[i] = (0 + a[i] + b[i]) / 2, summed in that order: the mean of the ring's two spectra.
static_assert(trace_spectra_averaged == 2);
ORV_VECTOR_CLONES void mean_of_two(const double* __restrict a, const double* __restrict b,
                                   double* __restrict avg, int32_t n) {
  auto one = [&](int32_t i) { avg[i] = ((0.0 + a[i]) + b[i]) / trace_spectra_averaged; };
  int32_t i = 0;
  for (; i + lanes <= n; i += lanes)
    for (int32_t l = 0; l < lanes; ++l) one(i + l);
  for (; i < n; ++i) one(i);
}

}  // namespace

// Doubles from trace_min_window while the window stays within 20.5 ms: at 12500 Hz the bound is
// 256.25 samples, so 256 passes and 512 does not. The minimum must be a power of two, since
// fft_complex leaves other lengths untransformed.
int32_t trace_window_length(int32_t samplerate) {
  int32_t len = trace_min_window;
  while (len * 2 <= trace_max_window && len * 2 <= samplerate * trace_window_s) len *= 2;
  return len;
}

double trace_step_ms(int32_t samplerate) {
  return samplerate > 0 ? trace_hop(samplerate) * 1000.0 / samplerate : 0.0;
}

double time_course_step_ms(const BlockAnalysis& st, bool fine_trace) {
  return fine_trace ? trace_step_ms(st.samplerate) : st.blocktime_ms;
}

FineTrace::FineTrace() {
  floor_.reserve(trace_max_window);
}

void FineTrace::reset(int32_t samplerate) {
  samplerate_ = samplerate;
  len_ = trace_window_length(samplerate);
  hop_ = len_ / 4;
  have_ = 0;
  spectra_ = 0;
  ring_pos_ = 0;
  count_ = 0;
  raw_ = 0;
  // Sine tapers sqrt(2 / (L + 1)) sin(pi k (n + 1) / (L + 1)), k = 1..K: orthonormal.
  const double norm = std::sqrt(2.0 / (len_ + 1));
  for (int32_t k = 0; k < trace_tapers; ++k)
    for (int32_t n = 0; n < len_; ++n)
      tapers_[k][n] = norm * std::sin(std::numbers::pi * (k + 1) * (n + 1) / (len_ + 1));
  floor_.configure(len_, samplerate > 0 ? static_cast<double>(hop_) / samplerate : 0.0,
                   trace_floor_smooth_half, trace_frames_per_look);
}

void FineTrace::add_block(const BlockAnalysis& st, const AnalysisParams& params, bool signal) {
  const int32_t n = std::clamp(st.blocklen, 0, trace_max_block);
  add_samples(st.samples_mv.data(), st.samples_mv.data() + n, n, st.samplerate, params, signal);
}

void FineTrace::add_samples(const double* i_mv, const double* q_mv, int32_t n_samples,
                            int32_t samplerate, const AnalysisParams& params, bool signal) {
  count_ = 0;
  if (len_ == 0 || samplerate != samplerate_) reset(samplerate);
  const int32_t n = std::clamp(n_samples, 0, trace_max_block);
  const int32_t keep = len_ - hop_;
  // The stream: the tail of the previous blocks, then this block.
  std::copy(hist_i_.begin(), hist_i_.begin() + keep, buf_i_.begin());
  std::copy(hist_q_.begin(), hist_q_.begin() + keep, buf_q_.begin());
  std::copy(i_mv, i_mv + n, buf_i_.begin() + keep);
  std::copy(q_mv, q_mv + n, buf_q_.begin() + keep);
  const int32_t total = keep + n;
  const int32_t first_valid = keep - std::min(have_, keep);
  for (int32_t start = 0; start + len_ <= total; start += hop_) {
    if (start < first_valid) continue;  // reaches back before the stream began
    run_window(buf_i_.data() + start, buf_q_.data() + start, params, signal);
  }
  std::copy(buf_i_.begin() + total - keep, buf_i_.begin() + total, hist_i_.begin());
  std::copy(buf_q_.begin() + total - keep, buf_q_.begin() + total, hist_q_.begin());
  have_ = std::min(keep, have_ + n);
}

void FineTrace::run_window(const double* re_in, const double* im_in, const AnalysisParams& params,
                           bool signal) {
  const int32_t len = len_, half = len_ / 2;
  // Power with 0 Hz in the middle, averaged over the tapers, into the ring.
  std::array<double, trace_max_window>& slot = ring_[ring_pos_];
  for (int32_t k = 0; k < trace_tapers; ++k) {
    fft_complex_tapered(tapers_[k].data(), re_in, im_in, re_.data(), im_.data(), len, *fft_work_);
    // Negative frequencies (the transform's upper half) first; the first taper's power is
    // written as it stands (the sum from 0 it starts).
    auto power = k == 0 ? set_power : add_power;
    power(re_.data() + half, im_.data() + half, slot.data(), half);
    power(re_.data(), im_.data(), slot.data() + half, half);
  }
  ring_pos_ = (ring_pos_ + 1) % trace_spectra_averaged;
  spectra_ = std::min(spectra_ + 1, trace_spectra_averaged);
  if (spectra_ < trace_spectra_averaged) return;  // not enough windows yet for a point

  double fmax = 0, fmean = 0;
  double side_fmax[2] = {0, 0}, side_snr[2] = {0, 0};
  if (params.noise_floor_per_bin || params.flow_gating) {
    // The floor follows every point, with signal or without.
    average_spectra();
    floor_.add(avg_.data(), band(params).cut);
    if (signal) evaluate_point_sides(params, fmax, fmean, side_fmax, side_snr);
  } else if (signal) {
    average_spectra();
    evaluate_point(params, fmax, fmean);
  }
  push_point(fmax, fmean, side_fmax, side_snr);
}

void FineTrace::average_spectra() {
  mean_of_two(ring_[0].data(), ring_[1].data(), avg_.data(), len_);
}

FineTrace::Band FineTrace::band(const AnalysisParams& params) const {
  Band b;
  const int32_t half = len_ / 2;
  b.fres = static_cast<double>(samplerate_) / len_;
  b.cut = std::clamp(round_even_i32(flow_band_cut_hz(params, samplerate_) / b.fres), 0, half - 2);
  b.limit =
      std::clamp(round_even_i32(static_cast<double>(params.f_upper) / b.fres), b.cut + 2, half - 1);
  return b;
}

EdgeSpectrum FineTrace::edge_view(const Band& b, int32_t dir) const {
  EdgeSpectrum s;
  s.power = avg_.data();
  s.bins = len_;
  s.zero = len_ / 2;
  s.fres_hz = b.fres;
  s.dir = dir;
  s.limit = b.limit;
  s.cut = b.cut;
  s.smooth_half = trace_smooth_half;
  s.level_quantile = 0.5;
  return s;
}

int32_t FineTrace::flow_side(const Band& b) const {
  const int32_t half = len_ / 2;
  double s_neg = 0, s_pos = 0;
  for (int32_t d = b.cut + 1; d <= b.limit; ++d) {
    s_pos += avg_[half + d];
    s_neg += avg_[half - d];
  }
  return s_pos > s_neg ? 1 : -1;
}

void FineTrace::evaluate_point(const AnalysisParams& params, double& fmax, double& fmean) {
  const int32_t half = len_ / 2;
  const Band b = band(params);
  const EdgeSpectrum s = edge_view(b, flow_side(b));
  const EdgeResult r = fmax_edge(s, scratch_);
  if (r.signal && std::isfinite(r.fmax_hz)) {
    fmax = r.fmax_hz;
    // f-mean: centroid of the power above the noise, from the cut band to the edge.
    const int32_t last = std::min(b.limit, static_cast<int32_t>(std::floor(r.edge_bin)));
    double p = 0, m = 0;
    for (int32_t d = b.cut + 1; d <= last; ++d) {
      const double x = std::max(0.0, avg_[half + s.dir * d] - r.noise_power);
      p += x;
      m += d * x;
    }
    if (p > 0) fmean = s.dir * (m / p) * b.fres;
  }
}

void FineTrace::evaluate_point_sides(const AnalysisParams& params, double& fmax, double& fmean,
                                     double (&side_fmax)[2], double (&side_snr)[2]) {
  const int32_t half = len_ / 2;
  const Band b = band(params);
  SideFlow side[2];
  for (int32_t k = 0; k < 2; ++k) {
    side[k] = evaluate_side(edge_view(b, k == 0 ? 1 : -1), floor_, params.noise_floor_per_bin,
                            params.flow_gating, scratch_);
    side_fmax[k] = side[k].fmax_hz;
    side_snr[k] = side[k].snr;
  }
  const int32_t dir = dominant_side(flow_side(b), side[0].flow, side[1].flow);
  const SideFlow& main = side[dir > 0 ? 0 : 1];
  if (!main.flow) return;
  fmax = dir * main.fmax_hz;
  // f-mean: centroid of the power above the noise (the floor per bin, or the flat level).
  const bool per_bin = params.noise_floor_per_bin && floor_.ready();
  const double* fl = floor_.floor();
  const int32_t last = std::min(b.limit, static_cast<int32_t>(std::floor(main.edge_bin)));
  double p = 0, m = 0;
  for (int32_t d = b.cut + 1; d <= last; ++d) {
    const double x = std::max(0.0, avg_[half + dir * d] - (per_bin ? fl[d] : main.noise_power));
    p += x;
    m += d * x;
  }
  if (p > 0) fmean = dir * (m / p) * b.fres;
}

void FineTrace::push_point(double fmax, double fmean, const double (&side_fmax)[2],
                           const double (&side_snr)[2]) {
  const double raw[6] = {fmax, fmean, side_fmax[0], side_fmax[1], side_snr[0], side_snr[1]};
  for (int32_t j = 0; j < 6; ++j) last_[j][raw_ % trace_median_points] = raw[j];
  ++raw_;
  const int32_t m = std::min(raw_, trace_median_points);
  if (count_ < trace_max_points) {
    fmax_[count_] = median_of(last_[0].data(), m);
    fmean_[count_] = median_of(last_[1].data(), m);
    fwd_[count_] = median_of(last_[2].data(), m);
    rev_[count_] = median_of(last_[3].data(), m);
    snr_fwd_[count_] = median_of(last_[4].data(), m);
    snr_rev_[count_] = median_of(last_[5].data(), m);
    ++count_;
  }
}

}  // namespace orv
