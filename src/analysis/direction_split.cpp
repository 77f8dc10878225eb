#include "analysis/direction_split.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {
constexpr double pi = 3.14159265358979323846;
}

DirectionSplit::DirectionSplit() {
  // Ideal discrete Hilbert transformer 2/(pi k) at odd k, under a Blackman window: the mirror
  // side stays more than 60 dB down from about 1.5 % of the sample rate upwards.
  constexpr int32_t taps = 2 * half_taps + 1;
  for (int32_t j = 0; j <= half_taps / 2; ++j) {
    const int32_t k = 2 * j + 1;
    const double x = static_cast<double>(k + half_taps) / (taps - 1);
    const double w = 0.42 - 0.5 * std::cos(2 * pi * x) + 0.08 * std::cos(4 * pi * x);
    odd_coef_[j] = static_cast<float>(2.0 / (pi * k) * w);
  }
  configure(25000.0);
}

void DirectionSplit::configure(double sample_rate_hz, double dc_corner_hz) {
  dc_r_ = sample_rate_hz > 0 ? std::exp(-2 * pi * dc_corner_hz / sample_rate_hz) : 0.0;
  reset();
}

void DirectionSplit::reset() {
  q_buf_.fill(0.0f);
  i_buf_.fill(0.0f);
  i_prev_in_ = i_prev_out_ = q_prev_in_ = q_prev_out_ = 0.0;
}

void DirectionSplit::process(const double* i, const double* q, int32_t n, float* towards,
                             float* away) {
  for (int32_t done = 0; done < n;) {
    const int32_t m = std::min(max_chunk, n - done);
    process_chunk(i + done, q + done, m, towards + done, away + done);
    done += m;
  }
}

void DirectionSplit::process_chunk(const double* i, const double* q, int32_t n, float* towards,
                                   float* away) {
  float* qb = q_buf_.data();
  float* ib = i_buf_.data();
  for (int32_t s = 0; s < n; ++s) {
    // DC blocker on both parts alike: a real filter keeps the two directions apart.
    // A decayed rest flushes to zero: denormal numbers would slow every later step.
    double iv = i[s] - i_prev_in_ + dc_r_ * i_prev_out_;
    if (std::abs(iv) < 1e-20) iv = 0.0;
    i_prev_in_ = i[s];
    i_prev_out_ = iv;
    double qv = q[s] - q_prev_in_ + dc_r_ * q_prev_out_;
    if (std::abs(qv) < 1e-20) qv = 0.0;
    q_prev_in_ = q[s];
    q_prev_out_ = qv;
    ib[history + s] = static_cast<float>(iv);
    qb[history + s] = static_cast<float>(qv);
  }
  // Output s belongs to buffer position s + half_taps. Eight outputs at a time keep their
  // sums in registers while the taps run.
  float* hq = hq_.data();
  constexpr int32_t lanes = 8;
  const int32_t whole = n - n % lanes;
  for (int32_t s0 = 0; s0 < n; s0 += lanes) {
    // The last group overlaps the one before it (or, for a chunk shorter than a group, reads
    // the rest of the buffer and stores past n into the scratch array).
    const int32_t base = s0 < whole ? s0 : std::max(0, n - lanes);
    float acc[lanes] = {};
    for (int32_t j = 0; j <= half_taps / 2; ++j) {
      const int32_t k = 2 * j + 1;
      const float c = odd_coef_[j];
      const float* before = qb + base + half_taps - k;
      const float* after = qb + base + half_taps + k;
      for (int32_t t = 0; t < lanes; ++t) acc[t] += c * (before[t] - after[t]);
    }
    for (int32_t t = 0; t < lanes; ++t) hq[base + t] = acc[t];
  }
  for (int32_t s = 0; s < n; ++s) {
    const float ic = ib[half_taps + s];
    towards[s] = 0.5f * (ic - hq[s]);
    away[s] = 0.5f * (ic + hq[s]);
  }
  std::copy(qb + n, qb + n + history, qb);
  std::copy(ib + n, ib + n + history, ib);
}

}  // namespace orv
