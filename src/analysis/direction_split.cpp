#include "analysis/direction_split.h"

#include <cmath>

namespace orv {

namespace {
constexpr double pi = 3.14159265358979323846;
}

DirectionSplit::DirectionSplit() {
  // Ideal discrete Hilbert transformer 2/(pi k) at odd k, under a Blackman window: the mirror
  // side stays more than 60 dB down from about 1.5 % of the sample rate upwards.
  for (int32_t j = 0; j <= half_taps / 2; ++j) {
    const int32_t k = 2 * j + 1;
    const double x = static_cast<double>(k + half_taps) / (taps - 1);
    const double w = 0.42 - 0.5 * std::cos(2 * pi * x) + 0.08 * std::cos(4 * pi * x);
    odd_coef_[j] = 2.0 / (pi * k) * w;
  }
  configure(25000.0);
}

void DirectionSplit::configure(double sample_rate_hz, double dc_corner_hz) {
  dc_r_ = sample_rate_hz > 0 ? std::exp(-2 * pi * dc_corner_hz / sample_rate_hz) : 0.0;
  reset();
}

void DirectionSplit::reset() {
  q_hist_.fill(0.0);
  i_hist_.fill(0.0);
  pos_ = 0;
  i_prev_in_ = i_prev_out_ = q_prev_in_ = q_prev_out_ = 0.0;
}

void DirectionSplit::process(const double* i, const double* q, int32_t n, float* towards,
                             float* away) {
  for (int32_t s = 0; s < n; ++s) {
    // DC blocker on both parts alike: a real filter keeps the two directions apart.
    const double iv = i[s] - i_prev_in_ + dc_r_ * i_prev_out_;
    i_prev_in_ = i[s];
    i_prev_out_ = iv;
    const double qv = q[s] - q_prev_in_ + dc_r_ * q_prev_out_;
    q_prev_in_ = q[s];
    q_prev_out_ = qv;

    q_hist_[pos_] = q_hist_[pos_ + taps] = qv;
    i_hist_[pos_] = i_hist_[pos_ + taps] = iv;
    // Window of the last `taps` samples, oldest first: w[0] .. w[taps-1] (newest).
    const double* w = &q_hist_[pos_ + 1];
    const int32_t c = half_taps;  // the centre sample, half_taps behind the newest
    double hq = 0.0;
    for (int32_t j = 0; j <= half_taps / 2; ++j) {
      const int32_t k = 2 * j + 1;
      hq += odd_coef_[j] * (w[c - k] - w[c + k]);
    }
    const double ic = i_hist_[pos_ + 1 + c];
    towards[s] = static_cast<float>(0.5 * (ic - hq));
    away[s] = static_cast<float>(0.5 * (ic + hq));
    if (++pos_ == taps) pos_ = 0;
  }
}

}  // namespace orv
