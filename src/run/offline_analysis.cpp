#include "run/offline_analysis.h"

#include <limits>

#include "analysis/derived_params.h"
#include "analysis/direction_course.h"
#include "analysis/fine_trace.h"
#include "analysis/time_course.h"
#include "run/block_evaluation.h"

namespace orv {

OfflineAnalysis::OfflineAnalysis(const OfflineSetup& setup)
    : setup_(setup),
      params_(setup.params),
      st_(std::make_unique<MeasurementState>()),
      pulse_spectrum_(std::make_unique<SpecArray>()),
      pulse_work_(std::make_unique<PulseWorkspace>()) {
  st_->samplerate = setup.samplerate;
  st_->transmitter_frequency_hz = setup.f0_hz;
  // What the dialogs derive on every change: +-F, the Doppler angle and the cross-section.
  derive_params(params_);
  // params_ stays as it is for the whole analysis.
  rows_.set_parameters_fixed(true);
}

OfflineAnalysis::~OfflineAnalysis() = default;

void OfflineAnalysis::reset() {
  reset_measurement_state(*st_);
  rows_.reset(*st_, params_, setup_.window_seconds);
}

const OfflineRow& OfflineAnalysis::analyse_block() {
  evaluate_block(*st_, params_);
  return rows_.add(*st_, params_);
}

OfflineSummary OfflineAnalysis::summary() const {
  const OfflineRow& row = rows_.last();
  const TimeCourseHistory& tc = rows_.time_course();
  OfflineSummary s;
  s.blocks = rows_.blocks();
  s.f_sys = row.f_sys;
  s.f_dia = row.f_dia;
  s.ri = row.ri;
  s.pi = row.pi;
  s.fmax_cycle_mean = tc.fmax_cycle_mean;
  const PulseResult pulse = pulse_freq(tc, rows_.step_ms(), *pulse_spectrum_, *pulse_work_);
  s.has_pulse = pulse.valid && pulse.peak_bin != 0;
  s.pulse_hz = s.has_pulse ? pulse.pulse_hz : 0;
  s.med_fmax = st_->win_fmax.median;
  s.med_fmean = st_->win_fmean.median;
  s.med_intensity = st_->win_intensity.median;
  flow_values(*st_, params_, s.speed_cm_s, s.flow_l_min);
  s.evaluation = params_.evaluation;

  // The final course as it stands, not as of its last scheduled beat analysis.
  const BeatReport beats = rows_.beat_report(params_);
  if (params_.robust_beats) {
    constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    const DirectionIndices& main = dominant_indices(beats);
    s.directions = true;
    s.forward = beats.forward;
    s.reverse = beats.reverse;
    s.f_sys = main.valid ? main.f_sys : unknown;
    s.f_dia = main.valid ? main.f_dia : unknown;
    s.ri = main.valid ? main.ri : unknown;
    s.pi = main.valid ? main.pi : unknown;
    s.fmax_cycle_mean = main.valid ? main.cycle_mean : unknown;
    s.has_pulse = beats.has_pulse;
    s.pulse_hz = beats.has_pulse ? beats.pulse_hz : 0;
  }
  s.flags = quality_flags(beats, rows_.quality(), s.has_pulse ? s.pulse_hz : 0);
  return s;
}

}  // namespace orv
