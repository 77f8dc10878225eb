#include "analysis/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace orv {
namespace {

constexpr double two_pi = 6.28318530717958647692528676655900577;

// Direct O(N^2) transform in extended precision with exact twiddles: a table of the n roots
// of unity, indexed by the phase index reduced modulo n.
std::vector<std::complex<long double>> direct_dft(const std::vector<double>& re,
                                                  const std::vector<double>& im, int sign) {
  const size_t n = re.size();
  std::vector<long double> c(n), s(n);
  for (size_t j = 0; j < n; ++j) {
    const long double phase = -sign * 6.283185307179586476925286766559L * j / n;
    c[j] = std::cos(phase);
    s[j] = std::sin(phase);
  }
  std::vector<std::complex<long double>> out(n);
  for (size_t k = 0; k < n; ++k) {
    long double sr = 0, si = 0;
    size_t j = 0;  // k * t mod n
    for (size_t t = 0; t < n; ++t) {
      sr += re[t] * c[j] - im[t] * s[j];
      si += re[t] * s[j] + im[t] * c[j];
      j += k;
      if (j >= n) j -= n;
    }
    out[k] = {sr, si};
  }
  return out;
}

double relative_error(const std::vector<double>& re, const std::vector<double>& im,
                      const std::vector<std::complex<long double>>& ref) {
  long double err = 0, norm = 0;
  for (size_t k = 0; k < ref.size(); ++k) {
    err += std::norm(std::complex<long double>(re[k], im[k]) - ref[k]);
    norm += std::norm(ref[k]);
  }
  return static_cast<double>(std::sqrt(err / norm));
}

TEST(FftComplex, MatchesDirectTransformOnRandomInput) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> u(-1000.0, 1000.0);
  for (int n : {2, 4, 8, 64, 256, 1024, 2048, 4096}) {
    for (int sign : {1, -1}) {
      std::vector<double> re(n), im(n);
      for (int i = 0; i < n; ++i) {
        re[i] = u(rng);
        im[i] = u(rng);
      }
      const auto ref = direct_dft(re, im, sign);
      fft_complex(re.data(), im.data(), n, sign);
      EXPECT_LE(relative_error(re, im, ref), 1e-9) << "n=" << n << " sign=" << sign;
      // Every single bin, not only the total, must be right.
      long double peak = 0;
      for (const auto& z : ref) peak = std::max(peak, std::abs(z));
      for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(re[k], static_cast<double>(ref[k].real()), 1e-9 * peak) << n << " " << k;
        ASSERT_NEAR(im[k], static_cast<double>(ref[k].imag()), 1e-9 * peak) << n << " " << k;
      }
    }
  }
}

// The builds for the instruction sets take different passes over the points but the same
// butterflies: every size and direction must come out bit for bit as on the plain build (a
// fused multiply-add or a wrong pass would move the last bits).
TEST(FftComplex, EveryInstructionSetBuildGivesTheSameBits) {
  auto ws = std::make_unique<FftWorkspace>();
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-1000.0, 1000.0);
  for (FftBuild build : {FftBuild::avx2, FftBuild::avx512}) {
    if (!fft_build_available(build)) {
      std::printf("build %d not on this processor: not compared\n", static_cast<int>(build));
      continue;
    }
    for (int n = 4; n <= fft_max_points; n *= 2) {
      for (int sign : {1, -1}) {
        std::vector<double> re(n), im(n);
        for (int i = 0; i < n; ++i) re[i] = u(rng), im[i] = u(rng);
        std::vector<double> re_plain = re, im_plain = im;
        fft_complex_on(build, re.data(), im.data(), n, sign, *ws);
        fft_complex_on(FftBuild::plain, re_plain.data(), im_plain.data(), n, sign, *ws);
        ASSERT_EQ(std::memcmp(re.data(), re_plain.data(), n * sizeof(double)), 0)
            << "build " << static_cast<int>(build) << " n=" << n << " sign=" << sign;
        ASSERT_EQ(std::memcmp(im.data(), im_plain.data(), n * sizeof(double)), 0)
            << "build " << static_cast<int>(build) << " n=" << n << " sign=" << sign;
      }
    }
  }
}

// The textbook radix-2 decimation in time, one stage after the other over the bit-reversed
// points, with the butterflies the transform is built from: factors 1 and -i (conjugated for
// the inverse) without products in the spans 1, 2 and 4, e^(-i pi/4) and e^(-i 3pi/4) there
// multiplied, and every factor multiplied from the span 8 on (the quarter turn exactly 0, -1);
// the two-point transform multiplies by 1. The order in which the transform takes its
// butterflies (passes of several stages, blocks, strips) must not change a single bit.
void reference_fft(std::vector<double>& re, std::vector<double>& im, int sign) {
  const int n = static_cast<int>(re.size());
  const bool inverse = sign < 0;
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  std::vector<double> xr(n), xi(n);
  for (int p = 0; p < n; ++p) {
    int r = 0;
    for (int b = 0; b < bits; ++b) r |= ((p >> b) & 1) << (bits - 1 - b);
    xr[p] = re[r], xi[p] = im[r];
  }
  constexpr long double pi = 3.141592653589793238462643383279502884L;
  auto factor = [&](int h, int j, double& wr, double& wi) {
    const long double phase = -pi * j / h;
    wr = static_cast<double>(std::cos(phase));
    wi = static_cast<double>(std::sin(phase));
    if (h >= 2 && j == h / 2) wr = 0.0, wi = -1.0;
  };
  for (int h = 1; h < n; h *= 2) {
    for (int g = 0; g < n; g += 2 * h) {
      for (int j = 0; j < h; ++j) {
        double& ar = xr[g + j];
        double& ai = xi[g + j];
        double& br = xr[g + j + h];
        double& bi = xi[g + j + h];
        double tr, ti;
        const bool exact = n > 2 && h <= 4 && (j == 0 || 2 * j == h);
        if (exact && j == 0) {
          tr = br, ti = bi;
        } else if (exact) {
          tr = inverse ? -bi : bi;
          ti = inverse ? br : -br;
        } else {
          double wr, wi;
          factor(h, j, wr, wi);
          if (inverse) wi = -wi;
          tr = wr * br - wi * bi;
          ti = wr * bi + wi * br;
        }
        br = ar - tr;
        bi = ai - ti;
        ar += tr;
        ai += ti;
      }
    }
  }
  re = xr;
  im = xi;
}

TEST(FftComplex, EveryBuildAndSizeGivesTheBitsOfTheStageByStageTransform) {
  auto ws = std::make_unique<FftWorkspace>();
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> u(-1000.0, 1000.0);
  for (int n = 2; n <= fft_max_points; n *= 2) {
    for (int sign : {1, -1}) {
      std::vector<double> re0(n), im0(n);
      for (int i = 0; i < n; ++i) re0[i] = u(rng), im0[i] = u(rng);
      std::vector<double> want_re = re0, want_im = im0;
      reference_fft(want_re, want_im, sign);
      for (FftBuild build : {FftBuild::plain, FftBuild::avx2, FftBuild::avx512}) {
        if (!fft_build_available(build)) continue;
        std::vector<double> re = re0, im = im0;
        fft_complex_on(build, re.data(), im.data(), n, sign, *ws);
        ASSERT_EQ(std::memcmp(re.data(), want_re.data(), n * sizeof(double)), 0)
            << "build " << static_cast<int>(build) << " n=" << n << " sign=" << sign;
        ASSERT_EQ(std::memcmp(im.data(), want_im.data(), n * sizeof(double)), 0)
            << "build " << static_cast<int>(build) << " n=" << n << " sign=" << sign;
      }
    }
  }
}

// The tapered transform makes its products while the first pass loads the points: on every
// build and size it must give exactly the bits of the products made first and then transformed
// (a product rounded differently, a point loaded from the wrong place or a source that is
// written would show), and leave its inputs as they were.
TEST(FftComplex, TaperedTransformGivesTheBitsOfProductsThenTransform) {
  auto ws = std::make_unique<FftWorkspace>();
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-1000.0, 1000.0);
  std::uniform_real_distribution<double> w01(0.0, 1.0);
  for (FftBuild build : {FftBuild::plain, FftBuild::avx2, FftBuild::avx512}) {
    if (!fft_build_available(build)) continue;
    for (int n = 2; n <= 4096; n *= 2) {
      std::vector<double> taper(n), in_re(n), in_im(n);
      for (int i = 0; i < n; ++i) taper[i] = w01(rng), in_re[i] = u(rng), in_im[i] = u(rng);
      const std::vector<double> taper0 = taper, in_re0 = in_re, in_im0 = in_im;
      std::vector<double> want_re(n), want_im(n);
      for (int i = 0; i < n; ++i)
        want_re[i] = taper[i] * in_re[i], want_im[i] = taper[i] * in_im[i];
      fft_complex_on(build, want_re.data(), want_im.data(), n, +1, *ws);
      std::vector<double> re(n, 7.0), im(n, 7.0);
      fft_complex_tapered_on(build, taper.data(), in_re.data(), in_im.data(), re.data(), im.data(),
                             n, *ws);
      const auto where = [&] {
        return "build " + std::to_string(static_cast<int>(build)) + " n=" + std::to_string(n);
      };
      ASSERT_EQ(std::memcmp(re.data(), want_re.data(), n * sizeof(double)), 0) << where();
      ASSERT_EQ(std::memcmp(im.data(), want_im.data(), n * sizeof(double)), 0) << where();
      ASSERT_EQ(taper, taper0) << where();
      ASSERT_EQ(in_re, in_re0) << where();
      ASSERT_EQ(in_im, in_im0) << where();
    }
  }
}

TEST(FftComplex, ForwardThenInverseRoundTripsAtLargestSize) {
  constexpr int n = 32768;
  std::mt19937_64 rng(7);
  std::normal_distribution<double> g(0.0, 100.0);
  std::vector<double> re(n), im(n);
  for (int i = 0; i < n; ++i) {
    re[i] = g(rng);
    im[i] = g(rng);
  }
  const auto re0 = re, im0 = im;
  fft_complex(re.data(), im.data(), n, 1);
  fft_complex(re.data(), im.data(), n, -1);
  // The inverse is unscaled: the round trip gives n times the input.
  double err = 0, norm = 0;
  for (int i = 0; i < n; ++i) {
    err += std::pow(re[i] / n - re0[i], 2) + std::pow(im[i] / n - im0[i], 2);
    norm += re0[i] * re0[i] + im0[i] * im0[i];
  }
  EXPECT_LE(std::sqrt(err / norm), 1e-9);
}

TEST(FftComplex, ImpulseGivesFlatSpectrum) {
  for (int n : {16, 2048}) {
    std::vector<double> re(n, 0.0), im(n, 0.0);
    re[0] = 1;
    fft_complex(re.data(), im.data(), n, 1);
    for (int k = 0; k < n; ++k) {
      ASSERT_DOUBLE_EQ(re[k], 1.0);
      ASSERT_DOUBLE_EQ(im[k], 0.0);
    }
  }
}

TEST(FftComplex, SignConventionPutsPositiveToneAtPositiveBin) {
  constexpr int n = 1024;
  std::vector<double> re(n), im(n);
  for (int t = 0; t < n; ++t) {
    re[t] = std::cos(two_pi * t * 4 / n);
    im[t] = std::sin(two_pi * t * 4 / n);
  }
  auto re2 = re, im2 = im;
  fft_complex(re.data(), im.data(), n, 1);
  for (int k = 0; k < n; ++k) {
    const double mag = std::hypot(re[k], im[k]);
    if (k == 4) {
      EXPECT_NEAR(re[k], n, 1e-9 * n);
      EXPECT_NEAR(im[k], 0, 1e-9 * n);
    } else {
      ASSERT_NEAR(mag, 0, 1e-9 * n) << k;
    }
  }
  // The inverse direction sees the same tone as a negative frequency, unscaled: bin n - 4.
  fft_complex(re2.data(), im2.data(), n, -1);
  EXPECT_NEAR(re2[n - 4], n, 1e-9 * n);
  EXPECT_NEAR(std::hypot(re2[4], im2[4]), 0, 1e-9 * n);
}

TEST(FftComplex, InverseHasNoScaling) {
  constexpr int n = 8;
  std::vector<double> re(n, 0.0), im(n, 0.0);
  for (int k = 0; k < n; ++k) re[k] = 1;  // a flat spectrum goes back to an impulse of height n
  fft_complex(re.data(), im.data(), n, -1);
  EXPECT_DOUBLE_EQ(re[0], n);
  for (int k = 1; k < n; ++k) EXPECT_NEAR(re[k], 0, 1e-12);
}

TEST(FftComplex, SinglePointIsItsOwnTransform) {
  double re = 3, im = -2;
  fft_complex(&re, &im, 1, 1);
  EXPECT_EQ(re, 3);
  EXPECT_EQ(im, -2);
}

class AmpSpectrum : public ::testing::Test {
 protected:
  std::unique_ptr<SpecArray> src = std::make_unique<SpecArray>();
  std::unique_ptr<SpecArray> out = std::make_unique<SpecArray>();
};

TEST_F(AmpSpectrum, PadsToNextPowerOfTwo) {
  src->fill(1.0);
  EXPECT_EQ(amp_spectrum(*src, 1000, 0, 999, *out), 1024);
  EXPECT_EQ(amp_spectrum(*src, 1024, 0, 1023, *out), 1024);
  EXPECT_EQ(amp_spectrum(*src, 1025, 0, 1024, *out), 2048);
  EXPECT_EQ(amp_spectrum(*src, 1, 0, 0, *out), 1);
  EXPECT_EQ(amp_spectrum(*src, 0, 0, 10, *out), 0);
  EXPECT_EQ(amp_spectrum(*src, -5, 0, 10, *out), 0);
  EXPECT_EQ(amp_spectrum(*src, 8192, 0, 8192, *out), 8192);
  // A transform beyond the arrays is refused instead of writing past them.
  EXPECT_EQ(amp_spectrum(*src, 8193, 0, 8192, *out), 0);
}

TEST_F(AmpSpectrum, MatchesCentredZeroPaddedTransform) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-5, 5);
  for (int i = 0; i <= 16384; ++i) (*src)[i] = u(rng);
  for (int k = 0; k <= 16384; ++k) (*out)[k] = -7;           // untouched beyond q
  const int lo = 100, hi = 100 + 999;                        // 1000 samples
  const int32_t q = amp_spectrum(*src, 1000, hi, lo, *out);  // either order
  ASSERT_EQ(q, 1024);

  // The segment sits at 1024 - 999/2 = 525 .. 1524 of a 2048-point buffer.
  std::vector<double> re(2048, 0.0), im(2048, 0.0);
  for (int p = lo; p <= hi; ++p) re[525 + p - lo] = (*src)[p];
  const auto ref = direct_dft(re, im, 1);
  for (int k = 0; k < q; ++k) {
    ASSERT_NEAR((*out)[k], 2.0 * static_cast<double>(std::abs(ref[k])) / 2048.0, 1e-9) << k;
  }
  EXPECT_EQ((*out)[q], -7);
  EXPECT_EQ((*out)[16384], -7);
}

TEST_F(AmpSpectrum, BoxcarHasKnownAmplitudes) {
  // Where the segment sits changes only phases; the amplitudes of a boxcar of 9 samples of
  // height 2 are 2 * |X[k]| / (2q) with the Dirichlet kernel, 2 * 18 / 32 at DC.
  src->fill(0.0);
  for (int p = 0; p <= 8; ++p) (*src)[p] = 2.0;
  const int32_t q = amp_spectrum(*src, 9, 0, 8, *out);
  ASSERT_EQ(q, 16);
  EXPECT_NEAR((*out)[0], 2.0 * 18.0 / 32.0, 1e-12);
  for (int k = 1; k < q; ++k) {
    const double box = std::fabs(std::sin(9 * M_PI * k / 32) / std::sin(M_PI * k / 32));
    EXPECT_NEAR((*out)[k], 2.0 * 2.0 * box / 32.0, 1e-12) << k;
  }
}

TEST_F(AmpSpectrum, LeavesSourceUnchanged) {
  for (int i = 0; i <= 16384; ++i) (*src)[i] = i % 17;
  const auto copy = *src;
  amp_spectrum(*src, 512, 0, 511, *out);
  EXPECT_EQ(*src, copy);
  // Output may be the source array itself.
  const int32_t q = amp_spectrum(*src, 512, 0, 511, *src);
  EXPECT_EQ(q, 512);
  for (int k = 0; k < q; ++k) ASSERT_EQ((*src)[k], (*out)[k]);
}

}  // namespace
}  // namespace orv
