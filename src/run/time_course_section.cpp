#include "run/time_course_section.h"

#include "analysis/analysis_params.h"
#include "analysis/fine_trace.h"
#include "run/measurement_state.h"

namespace orv {

TimeCourseSection::TimeCourseSection(const MeasurementState& st, double axis_max_s,
                                     const AnalysisParams* params)
    : st_(st), params_(params), axis_max_s_(axis_max_s), tc_(std::make_unique<TTimeCourse>()) {
  fit_step();
  tc_reset(*tc_, step_ms_, axis_max_s_);
}

void TimeCourseSection::fit_step() {
  const bool fine = params_ && params_->cb_finetrace;
  step_ms_ = time_course_step_ms(st_, fine);
  tc_->crossing_band = fine ? trace_crossing_band : 0.0;
}

void TimeCourseSection::reset() {
  fit_step();
  tc_reset(*tc_, step_ms_, axis_max_s_);
}

void TimeCourseSection::add(double fmean_hz, double fmax_hz) {
  tc_append(*tc_, fmean_hz, fmax_hz);
}

bool TimeCourseSection::set_axis(double axis_max_s) {
  axis_max_s_ = axis_max_s;
  return tc_axis(*tc_, step_ms_, axis_max_s_);
}

PulseAnalysis::PulseAnalysis(const MeasurementState& st, const TimeCourseSection& section)
    : st_(st), section_(section), spectrum_(std::make_unique<TSpecArray>()) {}

void PulseAnalysis::update() {
  if (!active) return;
  // The spectrum is written only with a valid result.
  const PulseResult r = pulse_freq(section_.time_course(), section_.step_ms(), *spectrum_);
  if (r.valid) result_ = r;
}

}  // namespace orv
