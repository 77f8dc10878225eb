#include "analysis/wall_filter.h"

#include <algorithm>
#include <cmath>

#include "analysis/analysis_params.h"

namespace orv {

namespace {

constexpr double pi = 3.14159265358979323846;
// The cut-off stays below this share of the sample rate (the prewarping tangent grows without
// bound towards half the rate); the analysis' rates keep 1000 Hz below a third of it.
constexpr double max_cutoff_share = 0.4;
// Directions of the start state whose eigenvalue of the fit's (scaled) inner products is below
// this share of the largest are not fitted: down there is rounding noise (about 1e-16), and a
// fit along it gives a huge state. At 25 Hz and 100 kHz one real direction lies near 1e-13.
constexpr double fit_eigen_floor = 1e-14;
// A state that has decayed below this many mV is zero: denormal numbers would slow every
// later step down.
constexpr double state_flush_mv = 1e-30;

// Two lanes (GCC vector extension): I and Q through the same operations side by side, lane by
// lane the scalar arithmetic.
typedef double v2d __attribute__((vector_size(16)));

// One sample through the cascade in transposed direct form II; s holds s1, s2 of each section.
// The same code for one part (double) and for I and Q together (v2d), so both give the same.
template <typename V, typename Gain, typename Sections>
[[gnu::always_inline]] inline V cascade_step(const Sections& c, Gain gain, V* s, V x) {
  x = gain * x;
#pragma GCC unroll 8
  for (const auto& sec : c) {
    const V y = x + s[0];
    s[0] = (s[1] - (x + x)) - sec.a1 * y;
    s[1] = x - sec.a2 * y;
    x = y;
    s += 2;
  }
  return x;
}

// sum + err += x with the rounding error of each addition kept in err (Neumaier's summation):
// the small eigenvalues of the fit's inner products need them to about the last digit.
inline void compensated_add(double& sum, double& err, double x) {
  const double t = sum + x;
  err += std::abs(sum) >= std::abs(x) ? (sum - t) + x : (x - t) + sum;
  sum = t;
}

// Eigen decomposition of the symmetric n x n matrix a (destroyed; its diagonal ends as the
// eigenvalues) into the columns of v, by cyclic Jacobi rotations.
template <int N>
void symmetric_eigen(std::array<std::array<double, N>, N>& a,
                     std::array<std::array<double, N>, N>& v) {
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) v[r][c] = r == c ? 1.0 : 0.0;
  for (int sweep = 0; sweep < 64; ++sweep) {
    double off = 0, diag = 0;
    for (int p = 0; p < N; ++p) {
      diag += a[p][p] * a[p][p];
      for (int q = p + 1; q < N; ++q) off += a[p][q] * a[p][q];
    }
    if (off <= 1e-32 * diag) return;
    for (int p = 0; p < N; ++p) {
      for (int q = p + 1; q < N; ++q) {
        if (a[p][q] == 0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t =
            (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1);
        const double s = t * c;
        for (int k = 0; k < N; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < N; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < N; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
}

}  // namespace

double wall_filter_cutoff_hz(double requested_hz, int32_t samplerate) {
  if (!(requested_hz >= wall_filter_min_hz) || samplerate <= 0) return 0;
  return std::min({requested_hz, wall_filter_max_hz, max_cutoff_share * samplerate});
}

double flow_band_cut_hz(const AnalysisParams& params, int32_t samplerate) {
  const double wall = wall_filter_cutoff_hz(params.wall_filter_hz, samplerate);
  return wall > 0 ? std::max(params.min_frequency_hz, wall) : params.min_frequency_hz;
}

void WallFilter::configure(double cutoff_hz, int32_t samplerate) {
  if (cutoff_hz == requested_hz_ && samplerate == requested_rate_) return;
  requested_hz_ = cutoff_hz;
  requested_rate_ = samplerate;
  cutoff_hz_ = wall_filter_cutoff_hz(cutoff_hz, samplerate);
  active_ = cutoff_hz_ > 0;
  reset();
  if (!active_) return;
  const double fs = samplerate;
  // Butterworth low-pass prototype s^2 + 2 zeta s + 1 per pole pair, turned into a high-pass
  // (s -> wc / s) and through the bilinear transform; w = tan(pi fc / fs) is the prewarped
  // cut-off for s = (1 - z^-1) / (1 + z^-1).
  const double w = std::tan(pi * cutoff_hz_ / fs);
  gain_ = 1;
  for (int32_t k = 0; k < sections; ++k) {
    const double zeta = std::sin(pi * (2 * k + 1) / (2.0 * order));
    const double a0 = 1 + 2 * zeta * w + w * w;
    gain_ /= a0;
    sections_[k].a1 = 2 * (w * w - 1) / a0;
    sections_[k].a2 = (1 - 2 * zeta * w + w * w) / a0;
  }
}

void WallFilter::reset() {
  started_ = false;
  state_i_.fill(0.0);
  state_q_.fill(0.0);
}

void WallFilter::process(double* i, double* q, int32_t n) {
  if (!active_ || n <= 0) return;
  if (!started_) start(i, q, n);
  filter(i, q, n);
  for (State* st : {&state_i_, &state_q_}) {
    for (double& s : *st) {
      if (!std::isfinite(s)) started_ = false;  // a broken input: start afresh with the next
      if (std::abs(s) < state_flush_mv) s = 0.0;
    }
  }
}

void WallFilter::filter(double* i, double* q, int32_t n) {
  // The state in locals, I and Q in the two lanes: one chain of operations for both parts.
  std::array<v2d, states> s;
  for (int32_t j = 0; j < states; ++j) s[j] = v2d{state_i_[j], state_q_[j]};
  struct PairSection {
    v2d a1, a2;
  };
  std::array<PairSection, sections> c;  // the coefficients in both lanes, loaded once
  for (int32_t k = 0; k < sections; ++k)
    c[k] = {v2d{sections_[k].a1, sections_[k].a1}, v2d{sections_[k].a2, sections_[k].a2}};
  const v2d gain = {gain_, gain_};
  for (int32_t t = 0; t < n; ++t) {
    const v2d y = cascade_step(c, gain, s.data(), v2d{i[t], q[t]});
    i[t] = y[0];
    q[t] = y[1];
  }
  for (int32_t j = 0; j < states; ++j) {
    state_i_[j] = s[j][0];
    state_q_[j] = s[j][1];
  }
}

void WallFilter::start(const double* i, const double* q, int32_t n) {
  // The output over the first m samples is y = y0 + F s: y0 the response from a zero state, F's
  // column j the response to unit state j without input. The start state minimises |y|^2:
  // s = -(F'F)^+ F' y0, each of I and Q on its own. F'F and F'y0 are summed on the fly.
  const int32_t m = std::min(n, start_fit_samples);
  std::array<State, states> unit{};
  for (int32_t j = 0; j < states; ++j) unit[j][j] = 1.0;
  State zero_i{}, zero_q{};
  std::array<std::array<double, states>, states> g{}, g_err{};
  State hi{}, hq{};
  const auto& c = sections_;
  for (int32_t t = 0; t < m; ++t) {
    State f;
    for (int32_t j = 0; j < states; ++j) f[j] = cascade_step(c, gain_, unit[j].data(), 0.0);
    const double yi = cascade_step(c, gain_, zero_i.data(), i[t]);
    const double yq = cascade_step(c, gain_, zero_q.data(), q[t]);
    for (int32_t j = 0; j < states; ++j) {
      for (int32_t l = 0; l <= j; ++l) compensated_add(g[j][l], g_err[j][l], f[j] * f[l]);
      hi[j] += f[j] * yi;
      hq[j] += f[j] * yq;
    }
  }
  for (int32_t j = 0; j < states; ++j)
    for (int32_t l = 0; l <= j; ++l) g[j][l] += g_err[j][l];
  // Scaled to a unit diagonal, then the pseudo-inverse over the directions the data determine.
  State d{};
  for (int32_t j = 0; j < states; ++j) d[j] = g[j][j] > 0 ? 1 / std::sqrt(g[j][j]) : 0.0;
  std::array<std::array<double, states>, states> a{}, v{};
  for (int32_t j = 0; j < states; ++j)
    for (int32_t l = 0; l <= j; ++l) a[j][l] = a[l][j] = d[j] * g[j][l] * d[l];
  symmetric_eigen<states>(a, v);
  double largest = 0;
  for (int32_t k = 0; k < states; ++k) largest = std::max(largest, a[k][k]);
  state_i_.fill(0.0);
  state_q_.fill(0.0);
  for (int32_t k = 0; k < states; ++k) {
    const double lambda = a[k][k];
    if (!(lambda > fit_eigen_floor * largest)) continue;
    double along_i = 0, along_q = 0;  // the scaled right-hand sides along eigenvector k
    for (int32_t j = 0; j < states; ++j) {
      along_i += v[j][k] * d[j] * hi[j];
      along_q += v[j][k] * d[j] * hq[j];
    }
    for (int32_t j = 0; j < states; ++j) {
      state_i_[j] -= d[j] * v[j][k] * along_i / lambda;
      state_q_[j] -= d[j] * v[j][k] * along_q / lambda;
    }
  }
  started_ = true;
}

}  // namespace orv
