#include "recording/analytic_signal.h"

#include <cmath>
#include <numbers>

#include "analysis/fft.h"

namespace orv {

namespace {
// The window's outer part that is faded in and out, so the transform sees no jump where the
// window wraps round.
constexpr int32_t taper_length = AnalyticSignal::margin / 2;
}  // namespace

AnalyticSignal::AnalyticSignal()
    : fft_(std::make_unique<FftWorkspace>()), re_(window), im_(window), taper_(window, 1.0) {
  for (int32_t n = 0; n < taper_length; ++n) {
    const double w = 0.5 - 0.5 * std::cos(std::numbers::pi * (n + 0.5) / taper_length);
    taper_[n] = w;
    taper_[window - 1 - n] = w;
  }
}

AnalyticSignal::~AnalyticSignal() = default;

void AnalyticSignal::transform(const double* towards, const double* away, double* i, double* q) {
  // Both real signals in one complex transform: z = towards + j away.
  for (int32_t n = 0; n < window; ++n) {
    re_[n] = towards[n] * taper_[n];
    im_[n] = away ? away[n] * taper_[n] : 0.0;
  }
  fft_complex(re_.data(), im_.data(), window, +1, *fft_);
  // With Z[k] the transform of z: T[k] = (Z[k] + conj Z[-k]) / 2 is that of towards and
  // A[k] = (Z[k] - conj Z[-k]) / 2j that of away. The result keeps 2 T[k] at the positive
  // frequencies and 2 conj A[k] at the negative ones, T + A at 0 Hz and at half the rate.
  constexpr int32_t half = window / 2;
  for (int32_t k = 1; k < half; ++k) {
    const int32_t m = window - k;
    const double zr = re_[k], zi = im_[k], wr = re_[m], wi = im_[m];
    // 2 T[k] = Z[k] + conj Z[m]
    re_[k] = zr + wr;
    im_[k] = zi - wi;
    // 2 conj A[k] = j (conj Z[k] - Z[m])
    const double dr = zr - wr, di = -zi - wi;
    re_[m] = -di;
    im_[m] = dr;
  }
  for (const int32_t k : {0, half}) {
    // Both signals are real: T[k] = Re Z[k], A[k] = Im Z[k].
    re_[k] = re_[k] + im_[k];
    im_[k] = 0.0;
  }
  fft_complex(re_.data(), im_.data(), window, -1, *fft_);
  constexpr double scale = 1.0 / window;
  for (int32_t n = 0; n < span; ++n) {
    i[n] = re_[margin + n] * scale;
    q[n] = im_[margin + n] * scale;
  }
}

}  // namespace orv
