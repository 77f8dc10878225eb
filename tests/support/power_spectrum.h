#pragma once
// Power spectrum of one block of 2048 complex samples (I in 0..2047, Q in 2048..4095), for
// tests that check where a signal's energy lies. Hann-windowed; independent of the program's
// own spectrum code on purpose.
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "analysis/spec_array.h"

namespace orv::test {

// power[k] belongs to the frequency bin_freq(k): k * fs / 2048 for k < 1024, else (k - 2048).
class BlockPowerSpectrum {
 public:
  static constexpr int n = 2048;

  BlockPowerSpectrum(const TSpecArray& samples_mv, double samplerate) : fs_(samplerate) {
    std::vector<std::complex<double>> a(n);
    for (int i = 0; i < n; ++i) {
      double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
      a[i] = {w * samples_mv[i], w * samples_mv[n + i]};
    }
    fft_forward(a);
    power_.resize(n);
    for (int k = 0; k < n; ++k) power_[k] = std::norm(a[k]);
  }

  double bin_freq(int k) const { return (k < n / 2 ? k : k - n) * fs_ / n; }
  double total() const { return energy(-fs_, fs_); }
  // Energy of the bins whose frequency lies in [lo, hi].
  double energy(double lo, double hi) const {
    double e = 0;
    for (int k = 0; k < n; ++k) {
      double f = bin_freq(k);
      if (f >= lo && f <= hi) e += power_[k];
    }
    return e;
  }
  double fraction(double lo, double hi) const { return energy(lo, hi) / total(); }
  // Power-weighted mean frequency of the bins in [lo, hi].
  double centroid(double lo, double hi) const {
    double e = 0, m = 0;
    for (int k = 0; k < n; ++k) {
      double f = bin_freq(k);
      if (f >= lo && f <= hi) e += power_[k], m += power_[k] * f;
    }
    return e > 0 ? m / e : 0;
  }

 private:
  // X[k] = sum x[j] e^(-2 pi i jk / n): a rising phase lands at positive k.
  static void fft_forward(std::vector<std::complex<double>>& a) {
    const size_t size = a.size();
    for (size_t i = 1, j = 0; i < size; ++i) {
      size_t bit = size >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= size; len <<= 1) {
      std::complex<double> wl = std::polar(1.0, -2 * std::numbers::pi / len);
      for (size_t i = 0; i < size; i += len) {
        std::complex<double> w = 1;
        for (size_t k = 0; k < len / 2; ++k, w *= wl) {
          std::complex<double> t = a[i + k + len / 2] * w;
          a[i + k + len / 2] = a[i + k] - t;
          a[i + k] += t;
        }
      }
    }
  }

  double fs_;
  std::vector<double> power_;
};

}  // namespace orv::test
