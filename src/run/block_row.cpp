#include "run/block_row.h"

#include <algorithm>
#include <array>

#include "analysis/analysis_params.h"
#include "analysis/direction_course.h"
#include "analysis/fine_trace.h"
#include "analysis/flow.h"
#include "analysis/time_course.h"
#include "run/measurement_state.h"

namespace orv {

namespace {

// The rows' indices per direction follow within a second: a beat analysis of a 10 s fine
// course costs about as much as a block's evaluation, and every quarter second it would be a
// tenth of the analyser's time (the windows show theirs every beat_update_s).
constexpr double rows_beat_update_s = 1.0;

}  // namespace

struct BlockRowBuilder::BeatScratch {
  std::array<double, direction_course_max_points> forward{}, reverse{};
  BeatWorkspace work;
};

BlockRowBuilder::BlockRowBuilder()
    : tc_(std::make_unique<TimeCourseHistory>()),
      trace_(std::make_unique<FineTrace>()),
      directions_(std::make_unique<DirectionCourse>()),
      beats_(std::make_unique<BeatScratch>()) {}

BlockRowBuilder::~BlockRowBuilder() = default;

void BlockRowBuilder::reset(const MeasurementState& st, const AnalysisParams& params,
                            double window_seconds) {
  step_ms_ = time_course_step_ms(st, params.fine_trace);
  time_course_reset(*tc_, step_ms_, window_seconds);
  // The rows of a run are those of its recording analysed on its own: nothing of the run before
  // (time_course_reset keeps the indices for the windows that show them until new ones come).
  tc_->f_sys = tc_->f_dia = tc_->ri = tc_->pi = tc_->fmax_cycle_mean = 0;
  tc_->crossing_band = params.fine_trace ? trace_crossing_band : 0.0;
  tc_->pulse_between_bins = params.fine_trace;
  trace_->reset(st.samplerate);
  window_seconds_ = window_seconds;
  directions_->reset(step_ms_, window_seconds, rows_beat_update_s);
  directions_fed_ = false;
  quality_.reset();
  blocks_ = 0;
  row_ = OfflineRow{};
}

void flow_values(const MeasurementState& st, const AnalysisParams& params, double& speed_cm_s,
                 double& flow_l_min) {
  const double v_mm_s = speed_water(st.win_fmean.median, params.doppler_angle_deg,
                                    params.c_liquid_m_s, st.transmitter_frequency_hz);
  speed_cm_s = v_mm_s / 10;
  flow_l_min = flow_lmin(v_mm_s, params.diameter_mm);
}

void BlockRowBuilder::add_directions(const MeasurementState& st, const AnalysisParams& params) {
  // Switched on (or the time step changed) during the measurement: the course starts afresh.
  const double step_ms = time_course_step_ms(st, params.fine_trace);
  if (!directions_fed_ || step_ms != directions_->step_ms())
    directions_->reset(step_ms, window_seconds_, rows_beat_update_s);
  if (params.fine_trace) {
    directions_->append(trace_->fmax_forward_points(), trace_->fmax_reverse_points(),
                        trace_->fmax_points(), trace_->count());
  } else {
    directions_->append(&st.fmax_forward_hz, &st.fmax_reverse_hz, &st.fmax_hz, 1);
  }
  directions_->update();
  OfflineRow& r = row_;
  r.fmax_forward_hz = st.fmax_forward_hz;
  r.fmax_reverse_hz = st.fmax_reverse_hz;
  r.flow = st.flow_forward || st.flow_reverse;
  const BeatReport& beats = directions_->report();
  r.forward = beats.forward;
  r.reverse = beats.reverse;
  const DirectionIndices& main = dominant_indices(beats);
  r.f_sys = main.f_sys;
  r.f_dia = main.f_dia;
  r.ri = main.ri;
  r.pi = main.pi;
}

const OfflineRow& BlockRowBuilder::add(const MeasurementState& st, const AnalysisParams& params) {
  // The time course's own beat analysis, when a row can read it.
  const bool own_beats = !(parameters_fixed_ && params.robust_beats);
  if (params.fine_trace) {
    const bool signal = st.intensity >= params.min_intensity && !st.eval_readout.fmax_failed;
    trace_->add_block(st, params, signal);
    if (own_beats)
      time_course_append_points(*tc_, trace_->fmean_points(), trace_->fmax_points(),
                                trace_->count());
    else
      time_course_append_series(*tc_, trace_->fmean_points(), trace_->fmax_points(),
                                trace_->count());
  } else if (!own_beats) {
    time_course_append_series(*tc_, &st.fmean_hz, &st.fmax_hz, 1);
  } else {
    time_course_append(*tc_, st.fmean_hz, st.fmax_hz);
  }
  quality_.add(block_quality(st, params), st.blocktime_ms);
  OfflineRow& r = row_;
  r.block = blocks_++;
  r.intensity = st.intensity;
  r.fmax_hz = st.fmax_hz;
  r.fmean_hz = st.fmean_hz;
  r.noise_mean = st.noise_mean;
  r.noise_sdev = st.noise_sdev;
  r.med_intensity = st.win_intensity.median;
  r.med_fmax = st.win_fmax.median;
  r.med_fmean = st.win_fmean.median;
  flow_values(st, params, r.speed_cm_s, r.flow_l_min);
  r.f_sys = tc_->f_sys;
  r.f_dia = tc_->f_dia;
  r.ri = tc_->ri;
  r.pi = tc_->pi;
  if (params.robust_beats) add_directions(st, params);
  directions_fed_ = params.robust_beats;
  return r;
}

const OfflineRow& BlockRowBuilder::skip() {
  row_.block = blocks_++;
  return row_;
}

BeatReport BlockRowBuilder::beat_report(const AnalysisParams& params) const {
  BeatReport report;
  BeatScratch& b = *beats_;
  if (params.robust_beats) {
    const DirectionCourse& c = *directions_;
    analyse_beats(c.forward(), c.reverse(), c.stronger(), c.count(), c.step_ms() / 1000, report,
                  b.work);
    return report;
  }
  const int32_t n = std::min(tc_->count, direction_course_max_points);
  for (int32_t i = 0; i < n; ++i) {
    const double f = tc_->fmax_series[static_cast<size_t>(i)];
    b.forward[static_cast<size_t>(i)] = f > 0 ? f : 0.0;
    b.reverse[static_cast<size_t>(i)] = f < 0 ? -f : 0.0;
  }
  analyse_beats(b.forward.data(), b.reverse.data(), n, step_ms_ / 1000, report, b.work);
  return report;
}

}  // namespace orv
