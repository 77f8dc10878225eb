#pragma once
// Splits a quadrature Doppler signal by flow direction into two real signals: flow towards the
// probe (positive frequencies) and flow away from it (negative frequencies), each at the Doppler
// frequency itself. A Hilbert transformer on Q turns I ± H{Q} into the two sides; the filter
// runs across block edges, so consecutive blocks join without a seam.
#include <array>
#include <cstdint>

namespace orv {

class DirectionSplit {
 public:
  // Half length of the Hilbert transformer: the outputs lag the inputs by this many samples.
  static constexpr int32_t half_taps = 255;

  DirectionSplit();

  // Sets the corner of the DC blocker in front of the split (a wall filter against the thump
  // of a standing echo) and clears the history.
  void configure(double sample_rate_hz, double dc_corner_hz = 30.0);
  void reset();

  // n samples: i[k], q[k] in, towards[k] and away[k] out (same unit as the input).
  void process(const double* i, const double* q, int32_t n, float* towards, float* away);

 private:
  static constexpr int32_t taps = 2 * half_taps + 1;
  std::array<double, half_taps / 2 + 1> odd_coef_{};  // h[1], h[3], ..., h[half_taps]
  std::array<double, 2 * taps> q_hist_{};             // doubled ring: a window never wraps
  std::array<double, 2 * taps> i_hist_{};
  int32_t pos_ = 0;
  double dc_r_ = 0.0;
  double i_prev_in_ = 0.0, i_prev_out_ = 0.0;
  double q_prev_in_ = 0.0, q_prev_out_ = 0.0;
};

}  // namespace orv
