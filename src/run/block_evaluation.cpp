#include "run/block_evaluation.h"

#include "analysis/block_flow.h"
#include "analysis/doppler_spectrum.h"
#include "analysis/rounding.h"
#include "analysis/spectral_eval.h"
#include "analysis/stats.h"
#include "run/format.h"

namespace orv {

int32_t median_window_length(int32_t refresh_ms) {
  return 2 * round_even_i32(refresh_ms / 1000.0 * 12.5);
}

void reset_measurement_state(MeasurementState& st) {
  const int32_t k = median_window_length(st.refresh_ms);
  st.blocktime_ms = block_time_ms(st.blocklen, st.samplerate);
  store_bin_scale(st);
  median_window_init(st.win_intensity, k);
  median_window_init(st.win_fmean, k);
  median_window_init(st.win_fmax, k);
  st.wall_filter.reset();
  configure_block_floor(st);
}

namespace {

// Runs the block through the wall filter (configured and on).
void wall_filter_block(MeasurementState& st) {
  const int32_t n = st.blocklen;
  double* i = st.samples_mv.data();
  double* q = i + n;
  // The last Q value is no sample (the device's averages half of one with 0, and the
  // evaluation clears it): fed in as it is, a step of half the clutter level would ring on into
  // the next block. The line through the two before it stands in for it.
  if (n >= 3) q[n - 1] = 2 * q[n - 2] - q[n - 3];
  st.wall_filter.process(i, q, n);
}

}  // namespace

void evaluate_block(MeasurementState& st, AnalysisParams& params) {
  st.wall_filter.configure(params.wall_filter_hz, st.samplerate);
  if (!st.wall_filter.active()) {
    st.samples_mv[2 * st.blocklen - 1] = 0;
    eval_block(st, params);
    return;
  }
  // The intensity limit is judged on the samples as received: a quiet flow under an echo
  // 40-60 dB above it is a signal, and after the wall filter it would fall below the limit and
  // read as none. Whether a block carries flow decides the flow gate against the floor.
  const double received = block_intensity(st.samples_mv, st.blocklen, st.blocktime_ms);
  wall_filter_block(st);
  st.samples_mv[2 * st.blocklen - 1] = 0;
  eval_block(st, params, received);
}

std::string noise_value_text(const EvalReadout& r, char decimal_sep) {
  return format_number(r.noise_value, 4, 2, decimal_sep);
}

void write_integral_noise_text(const EvalReadout& r, char decimal_sep, std::string& out) {
  out.clear();
  out += "mean=";
  append_number(out, r.integral_mean, 6, 4, decimal_sep);
  out += "sdev=";
  append_number(out, r.integral_sdev, 6, 4, decimal_sep);
  std::erase(out, ' ');
}

std::string integral_noise_text(const EvalReadout& r, char decimal_sep) {
  std::string text;
  write_integral_noise_text(r, decimal_sep, text);
  return text;
}

}  // namespace orv
