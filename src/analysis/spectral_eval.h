#pragma once
// Spectral evaluation of one block: f-max by the two-line method on the integrated spectrum,
// f-mean by one of three methods, the smoothed spectrum, the mirror removal, the automatic
// noise value, and the pushes into the three median windows.
#include <cstdint>

#include "analysis/analysis_params.h"
#include "analysis/block_analysis.h"
#include "analysis/doppler_spectrum.h"
#include "analysis/spec_array.h"

namespace orv {

// Evaluates the block in st.samples_mv (st.blocklen complex samples): fills spec_raw,
// spec_smooth, spec_cum, the line values, fmax_hz, fmean_hz, intensity, noise_level and
// eval_readout, and pushes intensity, f-mean and f-max into their windows (in that order).
// With auto_fft_noise, params.fft_noise follows the measured noise. A block whose f-max
// cannot be computed (no power on the flow side, or a numeric fault) counts as a block without
// signal; no NaN or infinity ever reaches a window. With noise_floor_per_bin or flow_gating
// also the robust steps (analysis/block_flow.h): the floor per bin, f-max per direction, and a
// block without flow above the floor counts as one without signal. Allocates nothing.
void eval_block(BlockAnalysis& st, AnalysisParams& params);
// eval_block with the block's intensity given: that of the samples as received when a wall
// filter changed them since (the intensity limit asks whether the probe receives a signal at
// all; whether the block carries flow is the flow gate's question).
void eval_block(BlockAnalysis& st, AnalysisParams& params, double intensity);

// The evaluation after the spectrum stage (f-max, noise value, smoothing, mirror removal,
// f-mean, the f-mean and f-max pushes) on the spectra in st; eval_block's second half.
void evaluate_spectrum(BlockAnalysis& st, AnalysisParams& params, const SpectrumBins& bins);

// Power-weighted mean bin of s over min(a,b)..max(a,b), rounded halves to even; zero_bin when
// the range holds no power or the sums overflow. Bins outside the array weigh nothing.
int32_t centroid_bin(int32_t a, int32_t b, const SpecArray& s, int32_t zero_bin);

// f-max in Hz by intersecting the line fitted to the plateau of spec_cum with the line fitted
// to its rising part (normalises spec_cum[0..N] to its maximum first). Writes noise_slope,
// noise_icpt, sig_slope, sig_icpt and sigline_bin. Bins outside 0..16384 read as 0. ok is false
// when f-max cannot be computed: spec_cum holds no power, or an intermediate is not finite.
double calc_fmax_two_lines(BlockAnalysis& st, const SpectrumBins& bins, bool& ok);

}  // namespace orv
