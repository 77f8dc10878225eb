#pragma once
// Radix-2 complex FFT and the amplitude spectrum of a real signal segment.
#include <cstdint>

#include "analysis/spec_array.h"

namespace orv {

constexpr int32_t fft_max_points = 32768;

// Scratch of one transform at a time: the points in bit-reversed order. Each analysis owns one
// (about 512 KB; allocate it once, on the heap or inside a heap-allocated record), so analyses
// on different threads never share memory.
struct FftWorkspace {
  alignas(64) double re[fft_max_points];
  alignas(64) double im[fft_max_points];
};

// Scratch of amp_spectrum: the zero-padded segment and the transform's workspace.
struct AmpSpectrumWorkspace {
  SpecArray re;
  SpecArray im;
  FftWorkspace fft;
};

// In-place complex FFT of nn points (a power of two, 1..32768) held in re[0..nn-1] and
// im[0..nn-1]. isign = +1: X[k] = sum x[n] e^(-2 pi i nk/nn), natural order (bins k >= nn/2 are
// the negative frequencies k - nn); isign = -1: the inverse without the 1/nn factor. No scaling
// in either direction. Works in ws; nothing else is written.
void fft_complex(double* re, double* im, int32_t nn, int32_t isign, FftWorkspace& ws);
// The same with a workspace of its own, allocated for the call: for tools and tests, not for
// work that runs per block.
void fft_complex(double* re, double* im, int32_t nn, int32_t isign);

// The builds of the transform for the instruction sets; fft_complex takes the best one the
// processor has. All give the same bits.
enum class FftBuild { plain, avx2, avx512 };
bool fft_build_available(FftBuild build);
FftBuild fft_best_build();
// fft_complex on the given build (plain when this program or processor lacks it).
void fft_complex_on(FftBuild build, double* re, double* im, int32_t nn, int32_t isign,
                    FftWorkspace& ws);

// The forward transform (isign +1) of the nn points taper[p] in_re[p] + i taper[p] in_im[p],
// written into re/im: the same bits as making the products into re/im and calling fft_complex,
// without the pass of its own for them (the products are made as the transform loads its
// points). in_re/in_im and taper are only read; they must not overlap re/im.
void fft_complex_tapered(const double* taper, const double* in_re, const double* in_im, double* re,
                         double* im, int32_t nn, FftWorkspace& ws);
void fft_complex_tapered_on(FftBuild build, const double* taper, const double* in_re,
                            const double* in_im, double* re, double* im, int32_t nn,
                            FftWorkspace& ws);

// Amplitude spectrum of the real segment src[min(a,b)..max(a,b)]: the segment is centred on
// index q of a zero-padded 2q-point transform, q = count rounded up to a power of two, and
// out[k] = 2 |X[k]| / (2q) for k = 0..q-1 (the rest of out is untouched). Returns q, or 0 when
// count <= 0 or when the transform would not fit the arrays (count > 8192). Values outside src
// read as 0. Works in ws.
int32_t amp_spectrum(const SpecArray& src, int32_t count, int32_t a, int32_t b, SpecArray& out,
                     AmpSpectrumWorkspace& ws);
// The same with a workspace allocated for the call (tests and tools).
int32_t amp_spectrum(const SpecArray& src, int32_t count, int32_t a, int32_t b, SpecArray& out);

}  // namespace orv
