#include "analysis/fft.h"
#include "analysis/vector_clones.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace orv {

namespace {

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
// V is double or a vector of doubles (then lane by lane the same arithmetic).
template <bool Inverse, class V>
[[gnu::always_inline]] inline void butterfly_lanes(V& ar, V& ai, V& br, V& bi, V wr, V wi) {
  if (Inverse) wi = -wi;
  const V tr = wr * br - wi * bi;
  const V ti = wr * bi + wi * br;
  br = ar - tr;
  bi = ai - ti;
  ar += tr;
  ai += ti;
}

template <bool Inverse>
[[gnu::always_inline]] inline void butterfly(double& ar, double& ai, double& br, double& bi,
                                             double wr, double wi) {
  butterfly_lanes<Inverse, double>(ar, ai, br, bi, wr, wi);
}

// Butterflies whose factor is 1 or -i (conjugated for the inverse): the products with 0 and 1
// are left out, which gives the same values as multiplying (the factors are exact).
[[gnu::always_inline]] inline void butterfly_one(double& ar, double& ai, double& br, double& bi) {
  const double tr = br, ti = bi;
  br = ar - tr;
  bi = ai - ti;
  ar += tr;
  ai += ti;
}
template <bool Inverse>
[[gnu::always_inline]] inline void butterfly_minus_i(double& ar, double& ai, double& br,
                                                     double& bi) {
  const double tr = Inverse ? -bi : bi;
  const double ti = Inverse ? br : -br;
  br = ar - tr;
  bi = ai - ti;
  ar += tr;
  ai += ti;
}

// (The helpers are always inlined, so that they are built for the processor of the transform
// that calls them.)

// The first pass for nn >= 8: every group of 8 points gathered in bit-reversed order (point
// a + t comes from rev(a) + rev(t) nn/8) and taken through the spans 1, 2 and 4 in registers.
template <bool Inverse>
[[gnu::always_inline]] inline void first_three_stages(const double* __restrict re,
                                                      const double* __restrict im,
                                                      double* __restrict xr, double* __restrict xi,
                                                      int32_t nn, const TwiddleTable& tw,
                                                      const uint16_t* __restrict rev,
                                                      int32_t shift) {
  const int32_t e = nn / 8;
  const double w1r = tw.cos_[4], w1i = tw.sin_[4];  // e^(-i pi/4)
  const double w3r = tw.cos_[6], w3i = tw.sin_[6];  // e^(-i 3pi/4)
  for (int32_t a = 0; a < nn; a += 8) {
    const int32_t j = rev[a] >> shift;
    double r0 = re[j], i0 = im[j], r1 = re[j + 4 * e], i1 = im[j + 4 * e];
    double r2 = re[j + 2 * e], i2 = im[j + 2 * e], r3 = re[j + 6 * e], i3 = im[j + 6 * e];
    double r4 = re[j + e], i4 = im[j + e], r5 = re[j + 5 * e], i5 = im[j + 5 * e];
    double r6 = re[j + 3 * e], i6 = im[j + 3 * e], r7 = re[j + 7 * e], i7 = im[j + 7 * e];
    // Span 1.
    butterfly_one(r0, i0, r1, i1);
    butterfly_one(r2, i2, r3, i3);
    butterfly_one(r4, i4, r5, i5);
    butterfly_one(r6, i6, r7, i7);
    // Span 2: factors 1 and -i.
    butterfly_one(r0, i0, r2, i2);
    butterfly_minus_i<Inverse>(r1, i1, r3, i3);
    butterfly_one(r4, i4, r6, i6);
    butterfly_minus_i<Inverse>(r5, i5, r7, i7);
    // Span 4: factors 1, e^(-i pi/4), -i, e^(-i 3pi/4).
    butterfly_one(r0, i0, r4, i4);
    butterfly<Inverse>(r1, i1, r5, i5, w1r, w1i);
    butterfly_minus_i<Inverse>(r2, i2, r6, i6);
    butterfly<Inverse>(r3, i3, r7, i7, w3r, w3i);
    xr[a] = r0, xi[a] = i0, xr[a + 1] = r1, xi[a + 1] = i1;
    xr[a + 2] = r2, xi[a + 2] = i2, xr[a + 3] = r3, xi[a + 3] = i3;
    xr[a + 4] = r4, xi[a + 4] = i4, xr[a + 5] = r5, xi[a + 5] = i5;
    xr[a + 6] = r6, xi[a + 6] = i6, xr[a + 7] = r7, xi[a + 7] = i7;
  }
}

// v4d (vector_clones.h): AVX2 registers in the AVX2 build, pairs of SSE2 registers otherwise.
#if defined(__clang__)
#define ORV_SHUFFLE(a, b, i0, i1, i2, i3) __builtin_shufflevector(a, b, i0, i1, i2, i3)
#else
#define ORV_SHUFFLE(a, b, i0, i1, i2, i3) __builtin_shuffle(a, b, v4i{i0, i1, i2, i3})
#endif

// Two lanes: the SSE2 registers of a plain x86-64, where the pairs of v4d would not fit.
typedef double v2d __attribute__((vector_size(16)));

template <class V>
[[gnu::always_inline]] inline void load4(V& v, const double* p) {
  __builtin_memcpy(&v, p, sizeof v);
}
template <class V>
[[gnu::always_inline]] inline void store4(double* p, V v) {
  __builtin_memcpy(p, &v, sizeof v);
}

// Lane l of a, b, c, d side by side, for each lane l: a 4 x 4 transposition.
[[gnu::always_inline]] inline void transpose4(v4d& a, v4d& b, v4d& c, v4d& d) {
  const v4d t0 = ORV_SHUFFLE(a, b, 0, 4, 2, 6);
  const v4d t1 = ORV_SHUFFLE(a, b, 1, 5, 3, 7);
  const v4d t2 = ORV_SHUFFLE(c, d, 0, 4, 2, 6);
  const v4d t3 = ORV_SHUFFLE(c, d, 1, 5, 3, 7);
  a = ORV_SHUFFLE(t0, t2, 0, 1, 4, 5);
  b = ORV_SHUFFLE(t1, t3, 0, 1, 4, 5);
  c = ORV_SHUFFLE(t0, t2, 2, 3, 6, 7);
  d = ORV_SHUFFLE(t1, t3, 2, 3, 6, 7);
}

// The same first pass for nn >= 32, four groups at a time: the groups whose sources start at
// j, j+1, j+2, j+3 (j < nn/8; group j lands at rev(j)) load their points as whole vectors,
// go through the same butterflies lane by lane, and are transposed back into groups of 8.
// With Tapered each point is taken times taper[p] as it is loaded (the product a pass of its
// own would make).
template <bool Inverse, bool Tapered>
[[gnu::always_inline]] inline void first_three_stages_x4(
    const double* __restrict re, const double* __restrict im, const double* __restrict taper,
    double* __restrict xr, double* __restrict xi, int32_t nn, const TwiddleTable& tw,
    const uint16_t* __restrict rev, int32_t shift) {
  const int32_t e = nn / 8;
  const double w1r = tw.cos_[4], w1i = Inverse ? -tw.sin_[4] : tw.sin_[4];
  const double w3r = tw.cos_[6], w3i = Inverse ? -tw.sin_[6] : tw.sin_[6];
  auto one = [](v4d& ar, v4d& ai, v4d& br, v4d& bi) {
    const v4d tr = br, ti = bi;
    br = ar - tr;
    bi = ai - ti;
    ar += tr;
    ai += ti;
  };
  auto minus_i = [](v4d& ar, v4d& ai, v4d& br, v4d& bi) {
    const v4d tr = Inverse ? -bi : bi;
    const v4d ti = Inverse ? br : -br;
    br = ar - tr;
    bi = ai - ti;
    ar += tr;
    ai += ti;
  };
  auto twiddled = [](v4d& ar, v4d& ai, v4d& br, v4d& bi, double wr, double wi) {
    const v4d tr = wr * br - wi * bi;
    const v4d ti = wr * bi + wi * br;
    br = ar - tr;
    bi = ai - ti;
    ar += tr;
    ai += ti;
  };
  for (int32_t j = 0; j < e; j += 4) {
    v4d r0, i0, r1, i1, r2, i2, r3, i3, r4, i4, r5, i5, r6, i6, r7, i7;
    auto load = [&](v4d& r, v4d& i, int32_t p) {
      load4(r, re + p), load4(i, im + p);
      if (Tapered) {
        v4d w;
        load4(w, taper + p);
        r = w * r;
        i = w * i;
      }
    };
    load(r0, i0, j);
    load(r1, i1, j + 4 * e);
    load(r2, i2, j + 2 * e);
    load(r3, i3, j + 6 * e);
    load(r4, i4, j + e);
    load(r5, i5, j + 5 * e);
    load(r6, i6, j + 3 * e);
    load(r7, i7, j + 7 * e);
    one(r0, i0, r1, i1);
    one(r2, i2, r3, i3);
    one(r4, i4, r5, i5);
    one(r6, i6, r7, i7);
    one(r0, i0, r2, i2);
    minus_i(r1, i1, r3, i3);
    one(r4, i4, r6, i6);
    minus_i(r5, i5, r7, i7);
    one(r0, i0, r4, i4);
    twiddled(r1, i1, r5, i5, w1r, w1i);
    minus_i(r2, i2, r6, i6);
    twiddled(r3, i3, r7, i7, w3r, w3i);
    transpose4(r0, r1, r2, r3);
    transpose4(r4, r5, r6, r7);
    transpose4(i0, i1, i2, i3);
    transpose4(i4, i5, i6, i7);
    const v4d* lanes_r[2][4] = {{&r0, &r1, &r2, &r3}, {&r4, &r5, &r6, &r7}};
    const v4d* lanes_i[2][4] = {{&i0, &i1, &i2, &i3}, {&i4, &i5, &i6, &i7}};
    for (int32_t l = 0; l < 4; ++l) {
      const int32_t a = rev[j + l] >> shift;
      store4(xr + a, *lanes_r[0][l]);
      store4(xr + a + 4, *lanes_r[1][l]);
      store4(xi + a, *lanes_i[0][l]);
      store4(xi + a + 4, *lanes_i[1][l]);
    }
  }
}

// S consecutive stages (spans h, 2h, .., 2^(S-1) h; h >= 8) over blocks of 2^S h points, as
// many positions of a block at a time as V has lanes: every point is loaded and stored once for
// all S stages and goes through the same radix-2 butterflies, in the same order, as with a pass
// per stage. From s into d, which may be the same arrays.
template <bool Inverse, int32_t S, class V>
[[gnu::always_inline]] inline void stages_pass(const double* sr, const double* si, double* dr,
                                               double* di, int32_t nn, int32_t h,
                                               const TwiddleTable& tw) {
  constexpr int32_t m = 1 << S;
  constexpr int32_t lanes = sizeof(V) / sizeof(double);
  for (int32_t block = 0; block < nn; block += m * h) {
    for (int32_t q = block; q < block + h; q += lanes) {
      V r[m], i[m];
#pragma GCC unroll 8
      for (int32_t k = 0; k < m; ++k) load4(r[k], sr + q + k * h), load4(i[k], si + q + k * h);
#pragma GCC unroll 3
      for (int32_t st = 0; st < S; ++st) {
        const int32_t span = 1 << st;
        // The factors of span h 2^st: e^(-i pi j / (h 2^st)) at j = the point's place in its
        // group of 2 h 2^st points.
        const double* wr = tw.cos_ + ((h << st) - 1) + (q - block);
        const double* wi = tw.sin_ + ((h << st) - 1) + (q - block);
#pragma GCC unroll 8
        for (int32_t k = 0; k < m; ++k) {
          if (k & span) continue;
          V w_r, w_i;
          load4(w_r, wr + (k & (span - 1)) * h);
          load4(w_i, wi + (k & (span - 1)) * h);
          butterfly_lanes<Inverse>(r[k], i[k], r[k + span], i[k + span], w_r, w_i);
        }
      }
#pragma GCC unroll 8
      for (int32_t k = 0; k < m; ++k) store4(dr + q + k * h, r[k]), store4(di + q + k * h, i[k]);
    }
  }
}

// The stages one pass takes from span h on when left stages remain. (Not lambdas: these helpers
// must be inlined into the transform of each instruction set to be built for it.)
template <int32_t MaxStages>
constexpr int32_t stages_at(int32_t h, int32_t left) {
  int32_t take = std::min(left, 2);
  if (MaxStages >= 3 && h < 512 && left != 4) take = std::min(left, 3);
  return take;
}

template <bool Inverse, class V>
[[gnu::always_inline]] inline void run_pass(const double* sr, const double* si, double* dr,
                                            double* di, int32_t n, int32_t h, int32_t take,
                                            const TwiddleTable& tw) {
  if (take == 3)
    stages_pass<Inverse, 3, V>(sr, si, dr, di, n, h, tw);
  else if (take == 2)
    stages_pass<Inverse, 2, V>(sr, si, dr, di, n, h, tw);
  else
    stages_pass<Inverse, 1, V>(sr, si, dr, di, n, h, tw);
}

// Transforms longer than this are worked block by block: a block of points (16 KB) and the
// factors of its spans fit the first-level cache.
constexpr int32_t cache_block_points = 1024;

// The radix-2 decimation-in-time transform of re/im (nn >= 4): the first pass gathers the
// points in bit-reversed order into the work buffer xr/xi and does the first spans (1, 2 and,
// from 8 points on, 4); then stages with spans h and factors e^(-i pi j / h), conjugated for
// the inverse, up to MaxStages at a time on vectors V; the last pass writes back into re/im.
// With Tapered (nn >= 32 only) the first pass reads taper[p] src_re[p], taper[p] src_im[p]
// instead of re/im; without it src_re, src_im and taper are not read.
template <bool Inverse, bool Tapered, int32_t MaxStages, class V>
[[gnu::always_inline]] inline void transform(double* __restrict re, double* __restrict im,
                                             const double* src_re, const double* src_im,
                                             const double* taper, double* __restrict xr,
                                             double* __restrict xi, int32_t nn,
                                             const TwiddleTable& tw, const uint16_t* __restrict rev,
                                             int32_t shift) {
  if (nn == 4) {
    // Bit reversal: 0, 1, 2, 3 come from 0, 2, 1, 3.
    double a0 = re[0], b0 = im[0], a1 = re[2], b1 = im[2];
    double a2 = re[1], b2 = im[1], a3 = re[3], b3 = im[3];
    butterfly_one(a0, b0, a1, b1);
    butterfly_one(a2, b2, a3, b3);
    butterfly_one(a0, b0, a2, b2);
    butterfly_minus_i<Inverse>(a1, b1, a3, b3);
    re[0] = a0, im[0] = b0, re[1] = a1, im[1] = b1;
    re[2] = a2, im[2] = b2, re[3] = a3, im[3] = b3;
    return;
  }
  if (Tapered)
    first_three_stages_x4<Inverse, true>(src_re, src_im, taper, xr, xi, nn, tw, rev, shift);
  else if (nn >= 32)
    first_three_stages_x4<Inverse, false>(re, im, nullptr, xr, xi, nn, tw, rev, shift);
  else
    first_three_stages<Inverse>(re, im, xr, xi, nn, tw, rev, shift);
  if (nn == 8) {
    for (int32_t p = 0; p < 8; ++p) re[p] = xr[p], im[p] = xi[p];
    return;
  }
  // The remaining spans 8 .. nn/2 in passes of up to MaxStages stages; the last pass writes
  // into re/im. Three stages only while their eight points lie less than 4 KB apart: farther,
  // the sixteen streams meet in the same cache sets.
  int32_t left = 0;
  for (int32_t m = nn; m > 8; m /= 2) ++left;
  int32_t h = 8;
  if (nn > cache_block_points) {
    // Large transforms: each block of cache_block_points points goes through all the spans
    // that stay inside it before the next block is touched, so that these passes work in the
    // first-level cache instead of sweeping the whole buffer once per pass. Only the order of
    // independent butterflies changes.
    int32_t end_h = h, end_left = left;
    for (int32_t take = stages_at<MaxStages>(end_h, end_left);
         (end_h << take) <= cache_block_points; take = stages_at<MaxStages>(end_h, end_left)) {
      end_h <<= take;
      end_left -= take;
    }
    for (int32_t b = 0; b < nn; b += cache_block_points) {
      for (int32_t bh = h, bleft = left; bh < end_h;) {
        const int32_t take = stages_at<MaxStages>(bh, bleft);
        run_pass<Inverse, V>(xr + b, xi + b, xr + b, xi + b, cache_block_points, bh, take, tw);
        bh <<= take;
        bleft -= take;
      }
    }
    h = end_h;
    left = end_left;
  }
  for (; left > 0;) {
    const int32_t take = stages_at<MaxStages>(h, left);
    double* const dr = take == left ? re : xr;
    double* const di = take == left ? im : xi;
    run_pass<Inverse, V>(xr, xi, dr, di, nn, h, take, tw);
    h <<= take;
    left -= take;
  }
}

// The transform built for each instruction set, chosen by the processor at the call: AVX-512
// (32 vector registers: passes of three stages), AVX2, any x86-64. The same operations and
// results everywhere (the core is built without fused multiply-adds).
using TransformFn = void (*)(double*, double*, const double*, const double*, const double*, double*,
                             double*, int32_t, const TwiddleTable&, const uint16_t*, int32_t);

template <bool Inverse, bool Tapered>
void transform_plain(double* re, double* im, const double* src_re, const double* src_im,
                     const double* taper, double* xr, double* xi, int32_t nn,
                     const TwiddleTable& tw, const uint16_t* rev, int32_t shift) {
  transform<Inverse, Tapered, 2, v2d>(re, im, src_re, src_im, taper, xr, xi, nn, tw, rev, shift);
}

#if ORV_CPU_DISPATCH
template <bool Inverse, bool Tapered>
__attribute__((target("avx2"))) void transform_avx2(double* re, double* im, const double* src_re,
                                                    const double* src_im, const double* taper,
                                                    double* xr, double* xi, int32_t nn,
                                                    const TwiddleTable& tw, const uint16_t* rev,
                                                    int32_t shift) {
  transform<Inverse, Tapered, 2, v4d>(re, im, src_re, src_im, taper, xr, xi, nn, tw, rev, shift);
}

template <bool Inverse, bool Tapered>
__attribute__((target("arch=x86-64-v4"))) void transform_avx512(
    double* re, double* im, const double* src_re, const double* src_im, const double* taper,
    double* xr, double* xi, int32_t nn, const TwiddleTable& tw, const uint16_t* rev,
    int32_t shift) {
  transform<Inverse, Tapered, 3, v4d>(re, im, src_re, src_im, taper, xr, xi, nn, tw, rev, shift);
}
#endif

// Tapered: the build that makes the taper's products in its first pass (its own code, so that
// the plain transform stays as it was built).
template <bool Inverse, bool Tapered = false>
TransformFn transform_of(FftBuild build) {
#if ORV_CPU_DISPATCH
  if (build == FftBuild::avx512) return transform_avx512<Inverse, Tapered>;
  if (build == FftBuild::avx2) return transform_avx2<Inverse, Tapered>;
#else
  (void)build;
#endif
  return transform_plain<Inverse, Tapered>;
}

}  // namespace

bool fft_build_available(FftBuild build) {
#if ORV_CPU_DISPATCH
  if (build == FftBuild::avx512) return __builtin_cpu_supports("x86-64-v4");
  if (build == FftBuild::avx2) return __builtin_cpu_supports("avx2");
#endif
  return build == FftBuild::plain;
}

FftBuild fft_best_build() {
  if (fft_build_available(FftBuild::avx512)) return FftBuild::avx512;
  if (fft_build_available(FftBuild::avx2)) return FftBuild::avx2;
  return FftBuild::plain;
}

// The work buffer (FftWorkspace) holds the points in bit-reversed order, real and imaginary
// parts apart so that each pass is a straight walk over vectors.
void fft_complex_on(FftBuild build, double* re, double* im, int32_t nn, int32_t isign,
                    FftWorkspace& ws) {
  if (nn < 2 || nn > fft_max_points || (nn & (nn - 1)) != 0) {
    return;  // one point is its own transform; anything else is not a transform size
  }
  if (nn == 2) {
    butterfly<false>(re[0], im[0], re[1], im[1], 1.0, 0.0);
    return;
  }
  if (!fft_build_available(build)) build = FftBuild::plain;
  int32_t shift = 15;
  for (int32_t m = nn; m > 1; m /= 2) --shift;
  if (isign < 0) {
    transform_of<true>(build)(re, im, re, im, nullptr, ws.re, ws.im, nn, twiddles(),
                              reversals().rev15, shift);
  } else {
    transform_of<false>(build)(re, im, re, im, nullptr, ws.re, ws.im, nn, twiddles(),
                               reversals().rev15, shift);
  }
}

void fft_complex_tapered_on(FftBuild build, const double* taper, const double* in_re,
                            const double* in_im, double* re, double* im, int32_t nn,
                            FftWorkspace& ws) {
  if (nn < 32 || nn > fft_max_points || (nn & (nn - 1)) != 0) {
    // Small sizes: the products first, then the transform.
    const int32_t n = std::clamp(nn, 0, fft_max_points);
    for (int32_t p = 0; p < n; ++p) re[p] = taper[p] * in_re[p], im[p] = taper[p] * in_im[p];
    fft_complex_on(build, re, im, nn, +1, ws);
    return;
  }
  if (!fft_build_available(build)) build = FftBuild::plain;
  int32_t shift = 15;
  for (int32_t m = nn; m > 1; m /= 2) --shift;
  transform_of<false, true>(build)(re, im, in_re, in_im, taper, ws.re, ws.im, nn, twiddles(),
                                   reversals().rev15, shift);
}

void fft_complex_tapered(const double* taper, const double* in_re, const double* in_im, double* re,
                         double* im, int32_t nn, FftWorkspace& ws) {
  fft_complex_tapered_on(fft_best_build(), taper, in_re, in_im, re, im, nn, ws);
}

void fft_complex(double* re, double* im, int32_t nn, int32_t isign, FftWorkspace& ws) {
  fft_complex_on(fft_best_build(), re, im, nn, isign, ws);
}

void fft_complex(double* re, double* im, int32_t nn, int32_t isign) {
  const auto ws = std::make_unique_for_overwrite<FftWorkspace>();
  fft_complex(re, im, nn, isign, *ws);
}

int32_t amp_spectrum(const SpecArray& src, int32_t count, int32_t a, int32_t b, SpecArray& out) {
  const auto ws = std::make_unique_for_overwrite<AmpSpectrumWorkspace>();
  return amp_spectrum(src, count, a, b, out, *ws);
}

int32_t amp_spectrum(const SpecArray& src, int32_t count, int32_t a, int32_t b, SpecArray& out,
                     AmpSpectrumWorkspace& ws) {
  if (count <= 0) return 0;
  int32_t q = 1;
  while (q < count) q *= 2;
  // The working arrays hold spec_array_size values: 2q must not exceed 16384.
  if (2 * q > spec_array_size - 1) return 0;

  SpecArray& re = ws.re;
  SpecArray& im = ws.im;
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

  fft_complex(re.data(), im.data(), 2 * q, 1, ws.fft);

  for (int32_t k = 0; k < q; ++k)
    out[k] = 2.0 * std::sqrt(re[k] * re[k] + im[k] * im[k]) / (2.0 * q);
  return q;
}

}  // namespace orv
