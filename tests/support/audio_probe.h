#pragma once
// Measurements on interleaved stereo PCM for the audio tests: one channel as doubles, the
// frequency from zero crossings, and the least-squares fit of a sine at a known frequency.
#include <cmath>
#include <cstdint>
#include <vector>

namespace orv::test {

inline std::vector<double> channel(const std::vector<int16_t>& pcm, int c, size_t from = 0) {
  std::vector<double> out;
  for (size_t k = 2 * from + c; k < pcm.size(); k += 2) out.push_back(pcm[k] / 32767.0);
  return out;
}

inline double rms(const std::vector<double>& x) {
  double s = 0;
  for (double v : x) s += v * v;
  return x.empty() ? 0 : std::sqrt(s / x.size());
}

// Frequency from the interpolated rising zero crossings.
inline double zero_cross_hz(const std::vector<double>& x, double rate) {
  double first = -1, last = -1;
  int count = 0;
  for (size_t k = 1; k < x.size(); ++k) {
    if (x[k - 1] < 0 && x[k] >= 0) {
      const double t = (k - 1) + x[k - 1] / (x[k - 1] - x[k]);
      if (first < 0) first = t;
      last = t;
      ++count;
    }
  }
  return count > 1 ? (count - 1) * rate / (last - first) : 0;
}

struct SineFit {
  double amplitude = 0;
  double residual_rms = 0;  // what the sine does not explain (noise and distortion)
};

// Least-squares a*cos + b*sin + c at f_hz.
inline SineFit fit_sine(const std::vector<double>& x, double rate, double f_hz) {
  double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0, sc = 0, sn = 0, sx = 0;
  const double w = 2 * 3.14159265358979323846 * f_hz / rate;
  const double n = static_cast<double>(x.size());
  for (size_t k = 0; k < x.size(); ++k) {
    const double c = std::cos(w * k), s = std::sin(w * k);
    cc += c * c, ss += s * s, cs += c * s, xc += x[k] * c, xs += x[k] * s;
    sc += c, sn += s, sx += x[k];
  }
  // 3x3 normal equations, Cramer's rule.
  const double m[3][3] = {{cc, cs, sc}, {cs, ss, sn}, {sc, sn, n}};
  const double r[3] = {xc, xs, sx};
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  double sol[3];
  for (int j = 0; j < 3; ++j) {
    double t[3][3];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) t[a][b] = b == j ? r[a] : m[a][b];
    sol[j] = det(t) / d;
  }
  double res = 0;
  for (size_t k = 0; k < x.size(); ++k) {
    const double e = x[k] - sol[0] * std::cos(w * k) - sol[1] * std::sin(w * k) - sol[2];
    res += e * e;
  }
  return {std::hypot(sol[0], sol[1]), std::sqrt(res / n)};
}

inline double db(double ratio) {
  return 20 * std::log10(ratio);
}

}  // namespace orv::test
