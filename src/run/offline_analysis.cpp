#include "run/offline_analysis.h"

#include <cmath>

#include "analysis/fine_trace.h"
#include "analysis/flow.h"
#include "run/block_evaluation.h"

#include "analysis/time_course.h"

namespace orv {

OfflineAnalysis::OfflineAnalysis(const OfflineSetup& setup)
    : setup_(setup),
      params_(setup.params),
      st_(std::make_unique<MeasurementState>()),
      tc_(std::make_unique<TTimeCourse>()),
      pulse_spectrum_(std::make_unique<TSpecArray>()),
      pulse_work_(std::make_unique<PulseWorkspace>()),
      trace_(std::make_unique<FineTrace>()) {
  st_->samplerate = setup.samplerate;
  st_->senderefreq = setup.f0_hz;
  // As the Doppler dialog does on every change: the single-precision copies of +-F.
  params_.f_upper = static_cast<float>(params_.ev_fnoise);
  params_.f_lower = static_cast<float>(-params_.ev_fnoise);
  // As the measurement dialog does on every change: the Doppler angle and the cross-section.
  params_.ev_dwinkel = doppler_angle(params_.ev_cacryl, params_.ev_cwasser, params_.ev_ewinkel);
  params_.ev_area = cross_section_mm2(params_.ev_diameter);
}

OfflineAnalysis::~OfflineAnalysis() = default;

void OfflineAnalysis::reset() {
  reset_measurement_state(*st_);
  step_ms_ = time_course_step_ms(*st_, params_.cb_finetrace);
  tc_reset(*tc_, step_ms_, setup_.window_seconds);
  tc_->crossing_band = params_.cb_finetrace ? trace_crossing_band : 0.0;
  trace_->reset(st_->samplerate);
  blocks_ = 0;
  row_ = OfflineRow{};
}

void OfflineAnalysis::flow_values(double& speed_cm_s, double& flow_l_min) const {
  const double v_mm_s =
      speed_water(st_->win_fmean.median, params_.ev_dwinkel, params_.ev_cwasser, st_->senderefreq);
  speed_cm_s = v_mm_s / 10;
  flow_l_min = flow_lmin(v_mm_s, params_.ev_diameter);
}

const OfflineRow& OfflineAnalysis::analyse_block() {
  evaluate_block(*st_, params_);
  if (params_.cb_finetrace) {
    const bool signal = st_->intensity >= params_.ev_intensity && !st_->eval_readout.fmax_failed;
    trace_->add_block(*st_, params_, signal);
    for (int32_t i = 0; i < trace_->count(); ++i)
      tc_append(*tc_, trace_->fmean_hz(i), trace_->fmax_hz(i));
  } else {
    tc_append(*tc_, st_->fmean_hz, st_->fmax_hz);
  }
  OfflineRow& r = row_;
  r.block = blocks_++;
  r.intensity = st_->intensity;
  r.fmax_hz = st_->fmax_hz;
  r.fmean_hz = st_->fmean_hz;
  r.noise_mean = st_->noise_mean;
  r.noise_sdev = st_->noise_sdev;
  r.med_intensity = st_->win_intensity.median;
  r.med_fmax = st_->win_fmax.median;
  r.med_fmean = st_->win_fmean.median;
  flow_values(r.speed_cm_s, r.flow_l_min);
  r.f_sys = tc_->f_sys;
  r.f_dia = tc_->f_dia;
  r.ri = tc_->tc_ri;
  r.pi = tc_->tc_pi;
  return r;
}

OfflineSummary OfflineAnalysis::summary() const {
  OfflineSummary s;
  s.blocks = blocks_;
  s.f_sys = row_.f_sys;
  s.f_dia = row_.f_dia;
  s.ri = row_.ri;
  s.pi = row_.pi;
  s.fmax_cycle_mean = tc_->fmax_cycle_mean;
  const PulseResult pulse = pulse_freq(*tc_, step_ms_, *pulse_spectrum_, *pulse_work_);
  s.has_pulse = pulse.valid && pulse.peak_bin != 0;
  s.pulse_hz = s.has_pulse ? pulse.pulse_hz : 0;
  s.med_fmax = st_->win_fmax.median;
  s.med_fmean = st_->win_fmean.median;
  s.med_intensity = st_->win_intensity.median;
  flow_values(s.speed_cm_s, s.flow_l_min);
  return s;
}

}  // namespace orv
