#include "analysis/direction_split.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/vector_clones.h"

namespace orv {

namespace {
constexpr double pi = 3.14159265358979323846;

// Eight float lanes (GCC vector extension): one AVX2 register, two SSE registers otherwise;
// lane by lane the scalar arithmetic.
typedef float v8f __attribute__((vector_size(32)));

// Through a reference: a vector return value would differ between the two builds' ABIs.
[[gnu::always_inline]] inline void load8(v8f& v, const float* p) {
  std::memcpy(&v, p, sizeof v);
}

// The Hilbert transformer's odd taps on qb for outputs base .. base + 31 into hq: output s is
// the sum over j = 0, 1, .. of c[j] (qb[s + half - k] - qb[s + half + k]), k = 2 j + 1, taken
// in that order for every output. Four groups of eight outputs run side by side, so the taps'
// additions of one group wait less for the previous one.
constexpr int32_t outputs_per_step = 32;
ORV_VECTOR_CLONES void odd_taps_32(const float* __restrict qb, const float* __restrict coef,
                                   int32_t coef_count, int32_t half, float* __restrict hq) {
  v8f acc0 = {}, acc1 = {}, acc2 = {}, acc3 = {};
  for (int32_t j = 0; j < coef_count; ++j) {
    const int32_t k = 2 * j + 1;
    const float c = coef[j];
    const float* before = qb + half - k;
    const float* after = qb + half + k;
    v8f b0, b1, b2, b3, a0, a1, a2, a3;
    load8(b0, before), load8(a0, after);
    load8(b1, before + 8), load8(a1, after + 8);
    load8(b2, before + 16), load8(a2, after + 16);
    load8(b3, before + 24), load8(a3, after + 24);
    acc0 += c * (b0 - a0);
    acc1 += c * (b1 - a1);
    acc2 += c * (b2 - a2);
    acc3 += c * (b3 - a3);
  }
  std::memcpy(hq, &acc0, sizeof acc0);
  std::memcpy(hq + 8, &acc1, sizeof acc1);
  std::memcpy(hq + 16, &acc2, sizeof acc2);
  std::memcpy(hq + 24, &acc3, sizeof acc3);
}
}  // namespace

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
  // Output s belongs to buffer position s + half_taps; 32 outputs at a time keep their sums
  // in registers while the taps run.
  float* hq = hq_.data();
  constexpr int32_t lanes = outputs_per_step;
  const int32_t whole = n - n % lanes;
  for (int32_t s0 = 0; s0 < n; s0 += lanes) {
    // The last group overlaps the one before it (or, for a chunk shorter than a group, reads
    // the rest of the buffer and stores past n into the scratch array).
    const int32_t base = s0 < whole ? s0 : std::max(0, n - lanes);
    odd_taps_32(qb + base, odd_coef_.data(), half_taps / 2 + 1, half_taps, hq + base);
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
