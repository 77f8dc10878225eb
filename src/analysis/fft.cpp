#include "analysis/fft.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orv {

namespace {

constexpr double two_pi = 6.28318530717958647692528676655900577;

// The interleaved work buffer, 1-based: d[2m-1] = re[m-1], d[2m] = im[m-1]. One fixed buffer
// for the whole program (1 MB would not belong on the stack, and nothing is allocated per call).
double g_work[2 * fft_max_points + 2];

}  // namespace

void fft_complex(double* re, double* im, int32_t nn, int32_t isign) {
  if (nn < 2 || nn > fft_max_points || (nn & (nn - 1)) != 0) {
    return;  // one point is its own transform; anything else is not a transform size
  }
  double* const d = g_work;
  const int32_t n = 2 * nn;
  for (int32_t m = 1; m <= nn; ++m) {
    d[2 * m - 1] = re[m - 1];
    d[2 * m] = im[m - 1];
  }

  // Bit-reversal permutation of the complex pairs.
  int32_t j = 1;
  for (int32_t i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d[j], d[i]);
      std::swap(d[j + 1], d[i + 1]);
    }
    int32_t m = n / 2;
    while (m >= 2 && j > m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }

  // Danielson-Lanczos butterflies; the twiddle factors come from a trigonometric recurrence,
  // two sines per stage.
  int32_t mmax = 2;
  while (n > mmax) {
    const int32_t istep = 2 * mmax;
    const double theta = -two_pi / ((isign < 0 ? -1 : 1) * mmax);
    const double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    double wr = 1.0;
    double wi = 0.0;
    for (int32_t m = 1; m < mmax; m += 2) {
      for (int32_t i = m; i <= n; i += istep) {
        const int32_t k = i + mmax;
        const double tr = wr * d[k] - wi * d[k + 1];
        const double ti = wr * d[k + 1] + wi * d[k];
        d[k] = d[i] - tr;
        d[k + 1] = d[i + 1] - ti;
        d[i] += tr;
        d[i + 1] += ti;
      }
      const double wt = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + wt * wpi + wi;
    }
    mmax = istep;
  }

  for (int32_t m = 1; m <= nn; ++m) {
    re[m - 1] = d[2 * m - 1];
    im[m - 1] = d[2 * m];
  }
}

int32_t amp_spectrum(const TSpecArray& src, int32_t count, int32_t a, int32_t b, TSpecArray& out) {
  if (count <= 0) return 0;
  int32_t q = 1;
  while (q < count) q *= 2;
  // The working arrays hold spec_array_size values: 2q must not exceed 16384.
  if (2 * q > spec_array_size - 1) return 0;

  static TSpecArray re;
  static TSpecArray im;
  re.fill(0.0);
  im.fill(0.0);
  const int32_t lo = std::min(a, b);
  const int32_t hi = std::max(a, b);
  const int32_t offset = q - (hi - lo) / 2;
  for (int32_t p = lo; p <= hi; ++p) {
    const int32_t dst = offset + (p - lo);
    // Values outside src read as 0; the part of a segment longer than the transform falls off.
    if (dst < 0 || dst >= 2 * q) continue;
    re[dst] = (p >= 0 && p < spec_array_size) ? src[p] : 0.0;
  }

  fft_complex(re.data(), im.data(), 2 * q, 1);

  for (int32_t k = 0; k < q; ++k)
    out[k] = 2.0 * std::sqrt(re[k] * re[k] + im[k] * im[k]) / (2.0 * q);
  return q;
}

}  // namespace orv
