#pragma once
// Splits a quadrature Doppler signal by flow direction into two real signals: flow towards the
// probe (positive frequencies) and flow away from it (negative frequencies), each at the Doppler
// frequency itself. A Hilbert transformer on Q turns I ∓ H{Q} into the two sides; the filter
// runs across block edges, so consecutive blocks join without a seam.
#include <array>
#include <cstdint>

namespace orv {

class DirectionSplit {
 public:
  // Half length of the Hilbert transformer: the outputs lag the inputs by this many samples.
  static constexpr int32_t half_taps = 255;
  static constexpr int32_t max_chunk = 8192;  // longer inputs are split into chunks

  DirectionSplit();

  // Sets the corner of the DC blocker in front of the split (a wall filter against the thump
  // of a standing echo) and clears the history.
  void configure(double sample_rate_hz, double dc_corner_hz = 30.0);
  void reset();

  // n samples: i[k], q[k] in, towards[k] and away[k] out (same unit as the input).
  void process(const double* i, const double* q, int32_t n, float* towards, float* away);

 private:
  void process_chunk(const double* i, const double* q, int32_t n, float* towards, float* away);

  static constexpr int32_t history = 2 * half_taps;
  std::array<float, half_taps / 2 + 1> odd_coef_{};  // h[1], h[3], ..., h[half_taps]
  // The last `history` samples of the previous input, then the current chunk.
  std::array<float, history + max_chunk> q_buf_{};
  std::array<float, history + max_chunk> i_buf_{};
  std::array<float, max_chunk> hq_{};
  double dc_r_ = 0.0;
  double i_prev_in_ = 0.0, i_prev_out_ = 0.0;
  double q_prev_in_ = 0.0, q_prev_out_ = 0.0;
};

}  // namespace orv
