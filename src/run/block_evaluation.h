#pragma once
// The block evaluation shared by the run loop and the offline analyser, so both evaluate a
// block the same way.
#include <string>

#include "analysis/analysis_params.h"
#include "run/measurement_state.h"

namespace orv {

// The state part of a measurement reset: blocktime_ms and the frequency axis recomputed for
// the current sample rate, the three median windows emptied with the length
// 2 * round(refresh_ms / 1000 * 12.5) (24 at 1000 ms), and the wall filter's stream forgotten.
void reset_measurement_state(MeasurementState& st);

// Window length of the three median windows for a refresh interval.
int32_t median_window_length(int32_t refresh_ms);

// One block in samples_mv: the wall filter while params.wall_filter_hz is set (designed anew
// when the cut-off or the sample rate changed, else going on from the last block), its last
// quadrature value cleared, then eval_block; the block's intensity (and so the intensity limit)
// is that of the samples as received, before the wall filter.
void evaluate_block(MeasurementState& st, AnalysisParams& params);

// Texts of the evaluation's readout for the widgets, with the locale's decimal separator:
// noise_value_field's value (4 significant digits, 2 decimals), and line 1 of intensity_field after
// a block evaluated with "mean from one side": "mean=" noise_mean "sdev=" noise_sdev (6 significant
// digits, 4 decimals each), with no blank anywhere.
std::string noise_value_text(const EvalReadout& r, char decimal_sep);
std::string integral_noise_text(const EvalReadout& r, char decimal_sep);
// The same into out, reusing its storage (the run loop writes it every block).
void write_integral_noise_text(const EvalReadout& r, char decimal_sep, std::string& out);

}  // namespace orv
