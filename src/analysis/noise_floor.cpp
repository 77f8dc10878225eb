#include "analysis/noise_floor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/vector_clones.h"

namespace orv {

namespace {

constexpr int32_t max_minimum_values = 2 * noise_floor_sub_windows;
// The table of expected minima: looks 2^(i / 4) for i = 0..table_points - 1 (1 .. 4096).
constexpr int32_t table_points = 49;
constexpr double table_steps_per_octave = 4;
// Above this shape the gamma distribution is computed by the Wilson-Hilferty cube root.
constexpr double exact_gamma_below = 64;

// Upper regularized incomplete gamma Q(a, x) = 1 - P(a, x): series below a + 1, continued
// fraction above (the usual pair); the Wilson-Hilferty normal cube root for large a.
double upper_gamma_q(double a, double x) {
  if (x <= 0) return 1;
  if (a >= exact_gamma_below) {
    const double s = 1 / (9 * a);
    const double z = (std::cbrt(x / a) - (1 - s)) / std::sqrt(s);
    return 0.5 * std::erfc(z / std::sqrt(2.0));
  }
  const double log_front = -x + a * std::log(x) - std::lgamma(a);
  if (x < a + 1) {
    double term = 1 / a, sum = term;
    for (int32_t n = 1; n < 1000 && std::fabs(term) > std::fabs(sum) * 1e-15; ++n) {
      term *= x / (a + n);
      sum += term;
    }
    return std::max(0.0, 1 - sum * std::exp(log_front));
  }
  constexpr double tiny = 1e-300;
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int32_t i = 1; i < 1000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < 1e-15) break;
  }
  return std::min(1.0, std::exp(log_front) * h);
}

// Mean and relative standard deviation of the minimum, by values (1..16) and looks.
struct MinimumTable {
  std::array<std::array<double, table_points>, max_minimum_values> mean;
  std::array<std::array<double, table_points>, max_minimum_values> rel_sdev;
};

// For the minimum M of K gamma(a) values with mean 1 (survival Q(a, a m)^K):
// E[M] = integral of Q^K dm and E[M^2] = integral of 2 m Q^K dm, by Simpson's rule over 0 .. 1
// (where the minima lie) and 1 .. 1 + (12 sqrt(a) + 30) / a (the tail one value still has),
// for K = 1..16 at once.
MinimumTable make_minimum_table() {
  MinimumTable t{};
  constexpr int32_t intervals = 300;  // per part, even
  for (int32_t i = 0; i < table_points; ++i) {
    const double a = std::exp2(i / table_steps_per_octave);
    std::array<double, max_minimum_values> m1{}, m2{};
    const double parts[2][2] = {{0, 1}, {1, 1 + (12 * std::sqrt(a) + 30) / a}};
    for (const auto& part : parts) {
      const double h = (part[1] - part[0]) / intervals;
      for (int32_t k = 0; k <= intervals; ++k) {
        const double m = part[0] + k * h;
        const double q = upper_gamma_q(a, a * m);
        const double w = ((k == 0 || k == intervals) ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0)) * h / 3;
        double qk = 1;
        for (int32_t v = 0; v < max_minimum_values; ++v) {
          qk *= q;
          m1[v] += w * qk;
          m2[v] += w * 2 * m * qk;
        }
      }
    }
    for (int32_t v = 0; v < max_minimum_values; ++v) {
      t.mean[v][i] = m1[v];
      t.rel_sdev[v][i] = std::sqrt(std::max(0.0, m2[v] - m1[v] * m1[v])) / m1[v];
    }
  }
  return t;
}

const MinimumTable& minimum_table() {
  static const MinimumTable table = make_minimum_table();
  return table;
}

// Linear interpolation of one row of the table in log2(looks), looks clamped to 1..4096.
double table_at(const std::array<double, table_points>& row, double looks) {
  const double x = std::max(0.0, std::log2(std::max(looks, 1.0)) * table_steps_per_octave);
  const auto i = std::min(static_cast<int32_t>(x), table_points - 2);
  const double f = std::min(1.0, x - i);
  return row[i] + f * (row[i + 1] - row[i]);
}

double median_in_place(double* v, int32_t n) {
  double* mid = v + n / 2;
  std::nth_element(v, mid, v + n);
  if (n % 2 == 1) return *mid;
  return (*mid + *std::max_element(v, mid)) / 2;
}

// acc[d] = std::min(acc[d], x[d]) for d = 0..n-1 (x[d] < acc[d] ? x[d] : acc[d], as std::min
// has it, also for NaN and signed zeros), four at a time in vector lanes.
ORV_VECTOR_CLONES void min_into(double* __restrict acc, const double* __restrict x, int32_t n) {
  int32_t d = 0;
  for (; d + 4 <= n; d += 4) {
    v4d a, b;
    __builtin_memcpy(&a, acc + d, sizeof a);
    __builtin_memcpy(&b, x + d, sizeof b);
    const v4d m = b < a ? b : a;
    __builtin_memcpy(acc + d, &m, sizeof m);
  }
  for (; d < n; ++d) acc[d] = std::min(acc[d], x[d]);
}

// Bins whose relative variance exceeds this multiple of the median hold flow (its power varies
// with the pulse far more than speckle does) and are left out of the pooled value.
constexpr double pooled_outlier_factor = 8;

// The mean relative variance of the bins without flow: the mean of those up to
// pooled_outlier_factor times the median (the median alone lies below the mean of the skewed
// sample variances of a few frames; the mean of the rest is nearly unbiased). Reorders v.
double pooled_relative_variance(double* v, int32_t n) {
  if (n <= 0) return 0;
  const double limit = pooled_outlier_factor * median_in_place(v, n);
  double sum = 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (v[i] <= limit) {
      sum += v[i];
      ++kept;
    }
  }
  return kept > 0 ? sum / kept : 0.0;
}

}  // namespace

double expected_minimum_of_gamma(int32_t values, double looks) {
  if (values <= 1) return 1;
  const MinimumTable& table = minimum_table();
  const int32_t v = std::min(values, max_minimum_values) - 1;
  const double top_looks = std::exp2((table_points - 1) / table_steps_per_octave);
  // The minimum's shortfall below the mean shrinks as 1 / sqrt(looks) for many looks.
  if (looks > top_looks)
    return 1 - (1 - table.mean[v][table_points - 1]) * std::sqrt(top_looks / looks);
  return table_at(table.mean[v], looks);
}

double minimum_relative_sdev(int32_t values, double looks) {
  const MinimumTable& table = minimum_table();
  const int32_t v = std::clamp(values, 1, max_minimum_values) - 1;
  const double top_looks = std::exp2((table_points - 1) / table_steps_per_octave);
  if (looks > top_looks) return table.rel_sdev[v][table_points - 1] * std::sqrt(top_looks / looks);
  return table_at(table.rel_sdev[v], looks);
}

void NoiseFloor::reserve(int32_t max_bins) {
  const auto n = static_cast<size_t>(std::max(8, max_bins) / 2);
  for (auto* v : {&sum_pos_, &sum_neg_, &sq_pos_, &sq_neg_, &floor_, &spread_, &scratch_})
    v->reserve(n + 2);
  slot_pos_.reserve(n * noise_floor_sub_windows);
  slot_neg_.reserve(n * noise_floor_sub_windows);
  slot_rel_var_.reserve(noise_floor_sub_windows);
}

void NoiseFloor::configure(int32_t bins, double frame_s, int32_t smooth_half,
                           double frames_per_look) {
  bins_ = std::max(8, bins);
  frame_s_ = frame_s;
  smooth_half_ = std::clamp(smooth_half, 0, max_smooth_half);
  frames_per_look_ = std::max(1.0, frames_per_look);
  frames_per_sub_ =
      frame_s > 0 ? static_cast<int32_t>(std::lround(noise_floor_sub_window_s / frame_s)) : 2;
  frames_per_sub_ = std::max(2, frames_per_sub_);
  for (int32_t w = 0; w <= max_smooth_half; ++w) inverse_width_[w] = 1.0 / (2 * w + 1);
  const auto n = static_cast<size_t>(reach() + 1);
  for (auto* v : {&sum_pos_, &sum_neg_, &sq_pos_, &sq_neg_, &floor_, &spread_, &scratch_})
    v->resize(n);
  slot_pos_.resize(n * noise_floor_sub_windows);
  slot_neg_.resize(n * noise_floor_sub_windows);
  slot_rel_var_.resize(noise_floor_sub_windows);
  minimum_table();  // made here once (a few ms), not in the first sub-window of a measurement
  reset();
}

void NoiseFloor::reset() {
  for (auto* v : {&sum_pos_, &sum_neg_, &sq_pos_, &sq_neg_, &floor_, &spread_, &slot_pos_,
                  &slot_neg_, &slot_rel_var_})
    std::fill(v->begin(), v->end(), 0.0);
  frames_ = 0;
  slot_ = 0;
  filled_ = 0;
  last_cut_ = 0;
  relative_spread_ = 0;
  looks_ = 0;
  floor_error_ = 0;
}

void NoiseFloor::add(const double* power, int32_t cut) {
  if (bins_ == 0 || !power) return;
  const int32_t z = bins_ / 2, r = reach();
  const int32_t c = std::clamp(cut, 0, r - 1);
  last_cut_ = c;
  // The smoothing window, 2 w + 1 bins about each distance, shrinks symmetrically at both ends of
  // c + 1 .. r (a one-sided window would read a floor that falls steeply away from 0 Hz low next
  // to the cleared band): w = min(h, d - c - 1, r - d).
  const int32_t h = std::min(smooth_half_, (r - c - 1) / 2);
  // Both sides in the same loops: each side's running sum is a chain of additions that must
  // stay in its order, and two chains side by side take the time of one.
  const double* p = power + z;
  double* sum_p = sum_pos_.data();
  double* sq_p = sq_pos_.data();
  double* sum_n = sum_neg_.data();
  double* sq_n = sq_neg_.data();
  auto pos = [p](int32_t d) { return p[d]; };
  auto neg = [p](int32_t d) { return p[-d]; };
  auto accumulate = [&](int32_t d, double vp, double vn) {
    sum_p[d] += vp;
    sq_p[d] += vp * vp;
    sum_n[d] += vn;
    sq_n[d] += vn * vn;
  };
  if (h == 0) {
    for (int32_t d = c + 1; d <= r; ++d) accumulate(d, pos(d), neg(d));
  } else {
    // Rising end: c + 1 + w over c + 1 .. c + 1 + 2 w.
    double wp = pos(c + 1), wn = neg(c + 1);
    accumulate(c + 1, wp, wn);
    for (int32_t w = 1; w < h; ++w) {
      wp += pos(c + 2 * w) + pos(c + 2 * w + 1);
      wn += neg(c + 2 * w) + neg(c + 2 * w + 1);
      accumulate(c + 1 + w, wp * inverse_width_[w], wn * inverse_width_[w]);
    }
    // The middle, c + 1 + h .. r - h: a running sum over 2 h + 1 bins.
    double run_p = 0, run_n = 0;
    for (int32_t d = c + 1; d <= c + 1 + 2 * h; ++d) {
      run_p += pos(d);
      run_n += neg(d);
    }
    const double inv = inverse_width_[h];
    accumulate(c + 1 + h, run_p * inv, run_n * inv);
    for (int32_t d = c + 2 + h; d <= r - h; ++d) {
      run_p += pos(d + h) - pos(d - h - 1);
      run_n += neg(d + h) - neg(d - h - 1);
      accumulate(d, run_p * inv, run_n * inv);
    }
    // Falling end: r - w over r - 2 w .. r.
    wp = pos(r);
    wn = neg(r);
    accumulate(r, wp, wn);
    for (int32_t w = 1; w < h; ++w) {
      wp += pos(r - 2 * w) + pos(r - 2 * w + 1);
      wn += neg(r - 2 * w) + neg(r - 2 * w + 1);
      accumulate(r - w, wp * inverse_width_[w], wn * inverse_width_[w]);
    }
  }
  if (++frames_ >= frames_per_sub_) close_sub_window();
}

void NoiseFloor::close_sub_window() {
  const int32_t r = reach(), frames = frames_;
  const size_t at = static_cast<size_t>(slot_) * (r + 1);
  double* pos = slot_pos_.data() + at;
  double* neg = slot_neg_.data() + at;
  int32_t pooled = 0;
  for (int32_t d = 0; d <= r; ++d) {
    const double mp = sum_pos_[d] / frames, mn = sum_neg_[d] / frames;
    pos[d] = mp;
    neg[d] = mn;
    if (d <= last_cut_) continue;
    // The relative variance of the quieter side (on a tie the steadier one, so that a mirrored
    // stream chooses alike).
    const double vp = std::max(0.0, (sq_pos_[d] - sum_pos_[d] * mp) / (frames - 1));
    const double vn = std::max(0.0, (sq_neg_[d] - sum_neg_[d] * mn) / (frames - 1));
    double m = mp, v = vp;
    if (mn < mp || (mn == mp && vn < vp)) {
      m = mn;
      v = vn;
    }
    if (m > 0) scratch_[pooled++] = v / (m * m);
  }
  // The cleared band takes the values of the first distance beyond it.
  for (int32_t d = 0; d <= last_cut_; ++d) {
    pos[d] = pos[last_cut_ + 1];
    neg[d] = neg[last_cut_ + 1];
  }
  slot_rel_var_[slot_] = pooled_relative_variance(scratch_.data(), pooled);
  for (auto* v : {&sum_pos_, &sum_neg_, &sq_pos_, &sq_neg_}) std::fill(v->begin(), v->end(), 0.0);
  frames_ = 0;
  slot_ = (slot_ + 1) % noise_floor_sub_windows;
  filled_ = std::min(filled_ + 1, noise_floor_sub_windows);
  update_floor();
}

void NoiseFloor::update_floor() {
  const int32_t r = reach();
  // The pooled relative variance of a frame: the median over the sub-windows kept.
  std::array<double, noise_floor_sub_windows> rel{};
  int32_t n = 0;
  for (int32_t j = 0; j < noise_floor_sub_windows; ++j)
    if (slot_rel_var_[j] > 0) rel[n++] = slot_rel_var_[j];
  const double frames_independent = std::max(1.0, frames_per_sub_ / frames_per_look_);
  // A frame's relative variance measured over few frames, s^2 / mean^2, reads low by about
  // 1 / (looks of the sub-window's mean) for gamma-distributed power: corrected.
  double rel_var = n > 0 ? median_in_place(rel.data(), n) : 0.0;
  rel_var /= std::max(0.5, 1 - rel_var / frames_independent);
  // Looks of a sub-window's mean.
  looks_ = rel_var > 0 ? frames_independent / rel_var : 1e9;
  floor_error_ = minimum_relative_sdev(2 * filled_, looks_);
  relative_spread_ = std::sqrt((2 * smooth_half_ + 1) * rel_var);
  // The bias of the minimum: of 2 values per sub-window where both sides are quiet, of one where
  // one side never is. Near the ends the smoothing is narrower (2 w + 1 bins): fewer looks, a
  // deeper minimum; the looks are taken in proportion to the width (neighbouring bins that
  // windows correlate hold fewer: those ends then err high, on the safe side).
  const int32_t h = smooth_half_, c = last_cut_;
  std::array<double, max_smooth_half + 1> both{}, one{}, one_error{};
  for (int32_t w = 0; w <= h; ++w) {
    const double looks = looks_ * (2 * w + 1) / (2 * h + 1);
    both[w] = 1 / expected_minimum_of_gamma(2 * filled_, looks);
    one[w] = 1 / expected_minimum_of_gamma(filled_, looks);
    one_error[w] = minimum_relative_sdev(filled_, looks);
  }
  // Each side's minimum over the slots 0..filled_ - 1 (the completed sub-windows; all of them
  // once the ring is full), in slot order, into floor_ (above 0 Hz) and spread_ (below) first.
  const auto bins = static_cast<size_t>(r + 1);
  double* min_pos = floor_.data();
  double* min_neg = spread_.data();
  std::copy_n(slot_pos_.begin(), bins, min_pos);
  std::copy_n(slot_neg_.begin(), bins, min_neg);
  for (int32_t j = 1; j < filled_; ++j) {
    min_into(min_pos, slot_pos_.data() + j * bins, r + 1);
    min_into(min_neg, slot_neg_.data() + j * bins, r + 1);
  }
  for (int32_t d = 0; d <= r; ++d) {
    const int32_t w = std::clamp(std::min(d - c - 1, r - d), 0, h);
    const double mp = min_pos[d], mn = min_neg[d];
    const double lo = std::min(mp, mn), hi = std::max(mp, mn);
    // Two quiet sides have minima that differ by their scatter; flow that never pauses on one
    // side lifts its minimum far above the other's.
    const bool one_side = hi > lo * (1 + 3 * one_error[w]);
    floor_[d] = (one_side ? one[w] : both[w]) * lo;
    spread_[d] = relative_spread_ * floor_[d];
  }
}

}  // namespace orv
