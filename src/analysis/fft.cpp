#include "analysis/fft.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// The work buffer: the points in bit-reversed order, real and imaginary parts apart so that each
// stage's inner loop is a straight walk the compiler can vectorise. One fixed buffer for the
// whole program (512 KB would not belong on the stack, and nothing is allocated per call).
double g_work_re[fft_max_points];
double g_work_im[fft_max_points];

// Twiddle factors of every stage, computed once: the stage whose butterflies span h points
// (h = 1, 2, 4, ..., 16384) uses cos and sin of -pi j / h, j = 0..h-1, stored contiguously
// from index h - 1. A table instead of a trigonometric recurrence keeps each factor exact to
// the last bit; the quarter turn is set exactly (cos 0, sin -1).
struct TwiddleTable {
  double cos_[fft_max_points];
  double sin_[fft_max_points];
  TwiddleTable() {
    constexpr long double pi = 3.141592653589793238462643383279502884L;
    for (int32_t h = 1; h <= fft_max_points / 2; h *= 2) {
      for (int32_t j = 0; j < h; ++j) {
        const long double phase = -pi * j / h;
        cos_[h - 1 + j] = static_cast<double>(std::cos(phase));
        sin_[h - 1 + j] = static_cast<double>(std::sin(phase));
      }
      if (h >= 2) {
        cos_[h - 1 + h / 2] = 0.0;
        sin_[h - 1 + h / 2] = -1.0;
      }
    }
  }
};

const TwiddleTable& twiddles() {
  static const TwiddleTable table;
  return table;
}

// The bit reversal of every 15-bit index; for nn = 2^b points, p goes to rev15[p] >> (15 - b).
struct ReversalTable {
  uint16_t rev15[fft_max_points];
  ReversalTable() {
    for (int32_t p = 0; p < fft_max_points; ++p) {
      int32_t r = 0;
      for (int32_t bit = 0; bit < 15; ++bit) r |= ((p >> bit) & 1) << (14 - bit);
      rev15[p] = static_cast<uint16_t>(r);
    }
  }
};

const ReversalTable& reversals() {
  static const ReversalTable table;
  return table;
}

// One radix-2 butterfly: t = w b, b = a - t, a = a + t. With Inverse the factor is conjugated.
template <bool Inverse>
inline void butterfly(double& ar, double& ai, double& br, double& bi, double wr, double wi) {
  if (Inverse) wi = -wi;
  const double tr = wr * br - wi * bi;
  const double ti = wr * bi + wi * br;
  br = ar - tr;
  bi = ai - ti;
  ar += tr;
  ai += ti;
}

// Two consecutive stages (spans h and 2h) over one block of 4h points, done together so every
// point is loaded and stored once for both: the same radix-2 butterflies, in the same order for
// each point, as two separate passes. In place, or (the last pass) into the caller's arrays o.
template <bool Inverse, bool ToOutput>
inline void two_stages(double* __restrict r0, double* __restrict i0, double* __restrict r1,
                       double* __restrict i1, double* __restrict r2, double* __restrict i2,
                       double* __restrict r3, double* __restrict i3, double* __restrict or0,
                       double* __restrict oi0, double* __restrict or1, double* __restrict oi1,
                       double* __restrict or2, double* __restrict oi2, double* __restrict or3,
                       double* __restrict oi3, int32_t h, const double* __restrict wr1,
                       const double* __restrict wi1, const double* __restrict wr2,
                       const double* __restrict wi2, const double* __restrict wr3,
                       const double* __restrict wi3) {
  for (int32_t q = 0; q < h; ++q) {
    double a0 = r0[q], b0 = i0[q], a1 = r1[q], b1 = i1[q];
    double a2 = r2[q], b2 = i2[q], a3 = r3[q], b3 = i3[q];
    butterfly<Inverse>(a0, b0, a1, b1, wr1[q], wi1[q]);
    butterfly<Inverse>(a2, b2, a3, b3, wr1[q], wi1[q]);
    butterfly<Inverse>(a0, b0, a2, b2, wr2[q], wi2[q]);
    butterfly<Inverse>(a1, b1, a3, b3, wr3[q], wi3[q]);
    if (ToOutput) {
      or0[q] = a0, oi0[q] = b0, or1[q] = a1, oi1[q] = b1;
      or2[q] = a2, oi2[q] = b2, or3[q] = a3, oi3[q] = b3;
    } else {
      r0[q] = a0, i0[q] = b0, r1[q] = a1, i1[q] = b1;
      r2[q] = a2, i2[q] = b2, r3[q] = a3, i3[q] = b3;
    }
  }
}

// The last stage (span h = nn/2) from the work buffer into the caller's arrays.
template <bool Inverse>
inline void last_stage(const double* __restrict r0, const double* __restrict i0,
                       const double* __restrict r1, const double* __restrict i1,
                       double* __restrict or0, double* __restrict oi0, double* __restrict or1,
                       double* __restrict oi1, int32_t h, const double* __restrict wr,
                       const double* __restrict wi) {
  for (int32_t q = 0; q < h; ++q) {
    double a0 = r0[q], b0 = i0[q], a1 = r1[q], b1 = i1[q];
    butterfly<Inverse>(a0, b0, a1, b1, wr[q], wi[q]);
    or0[q] = a0, oi0[q] = b0, or1[q] = a1, oi1[q] = b1;
  }
}

// The radix-2 decimation-in-time transform of re/im (nn >= 4): the first pass gathers the
// points in bit-reversed order into the work buffer xr/xi and does the spans 1 and 2 (factors
// 1, and 1 and -i); then stages with spans h = 4, 8, ..., nn/2 and factors e^(-i pi j / h),
// conjugated for the inverse, two at a time; the last pass writes back into re/im. Built for
// AVX2 where the processor has it: the same operations and results (standard C++ forbids
// fusing them into multiply-adds).
#if defined(__clang__)
#define ORV_AVX2_CLONES  // clang cannot clone function templates; one plain build
#else
#define ORV_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif
template <bool Inverse>
ORV_AVX2_CLONES void transform(double* __restrict re, double* __restrict im, double* __restrict xr,
                               double* __restrict xi, int32_t nn, const TwiddleTable& tw,
                               const uint16_t* __restrict rev, int32_t shift) {
  const int32_t quarter = nn / 4;
  for (int32_t a = 0; a < nn; a += 4) {
    // Bit reversal: a, a+1, a+2, a+3 come from j, j + nn/2, j + nn/4, j + 3nn/4.
    const int32_t j = rev[a] >> shift;
    double a0 = re[j], b0 = im[j];
    double a1 = re[j + 2 * quarter], b1 = im[j + 2 * quarter];
    double a2 = re[j + quarter], b2 = im[j + quarter];
    double a3 = re[j + 3 * quarter], b3 = im[j + 3 * quarter];
    butterfly<Inverse>(a0, b0, a1, b1, 1.0, 0.0);
    butterfly<Inverse>(a2, b2, a3, b3, 1.0, 0.0);
    butterfly<Inverse>(a0, b0, a2, b2, 1.0, 0.0);
    butterfly<Inverse>(a1, b1, a3, b3, 0.0, -1.0);
    xr[a] = a0, xi[a] = b0, xr[a + 1] = a1, xi[a + 1] = b1;
    xr[a + 2] = a2, xi[a + 2] = b2, xr[a + 3] = a3, xi[a + 3] = b3;
  }
  if (nn == 4) {
    for (int32_t p = 0; p < 4; ++p) re[p] = xr[p], im[p] = xi[p];
    return;
  }
  for (int32_t h = 4;; h *= 4) {
    const double* wr1 = tw.cos_ + (h - 1);
    const double* wi1 = tw.sin_ + (h - 1);
    if (2 * h == nn) {
      last_stage<Inverse>(xr, xi, xr + h, xi + h, re, im, re + h, im + h, h, wr1, wi1);
      return;
    }
    const double* wr2 = tw.cos_ + (2 * h - 1);
    const double* wi2 = tw.sin_ + (2 * h - 1);
    for (int32_t block = 0; block < nn; block += 4 * h) {
      double* const r = xr + block;
      double* const i = xi + block;
      if (4 * h == nn) {
        two_stages<Inverse, true>(r, i, r + h, i + h, r + 2 * h, i + 2 * h, r + 3 * h, i + 3 * h,
                                  re, im, re + h, im + h, re + 2 * h, im + 2 * h, re + 3 * h,
                                  im + 3 * h, h, wr1, wi1, wr2, wi2, wr2 + h, wi2 + h);
      } else {
        two_stages<Inverse, false>(r, i, r + h, i + h, r + 2 * h, i + 2 * h, r + 3 * h, i + 3 * h,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, h, wr1, wi1, wr2, wi2, wr2 + h, wi2 + h);
      }
    }
    if (4 * h == nn) return;
  }
}

}  // namespace

void fft_complex(double* re, double* im, int32_t nn, int32_t isign) {
  if (nn < 2 || nn > fft_max_points || (nn & (nn - 1)) != 0) {
    return;  // one point is its own transform; anything else is not a transform size
  }
  if (nn == 2) {
    butterfly<false>(re[0], im[0], re[1], im[1], 1.0, 0.0);
    return;
  }
  int32_t shift = 15;
  for (int32_t m = nn; m > 1; m /= 2) --shift;
  if (isign < 0) {
    transform<true>(re, im, g_work_re, g_work_im, nn, twiddles(), reversals().rev15, shift);
  } else {
    transform<false>(re, im, g_work_re, g_work_im, nn, twiddles(), reversals().rev15, shift);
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
  std::fill(re.begin(), re.begin() + 2 * q, 0.0);
  std::fill(im.begin(), im.begin() + 2 * q, 0.0);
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
