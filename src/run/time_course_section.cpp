#include "run/time_course_section.h"

#include "run/measurement_state.h"

namespace orv {

TimeCourseSection::TimeCourseSection(const MeasurementState& st, double axis_max_s)
    : st_(st), axis_max_s_(axis_max_s), tc_(std::make_unique<TTimeCourse>()) {
  tc_reset(*tc_, st_.blocktime_ms, axis_max_s_);
}

void TimeCourseSection::reset() {
  tc_reset(*tc_, st_.blocktime_ms, axis_max_s_);
}

void TimeCourseSection::add(double fmean_hz, double fmax_hz) {
  tc_append(*tc_, fmean_hz, fmax_hz);
}

bool TimeCourseSection::set_axis(double axis_max_s) {
  axis_max_s_ = axis_max_s;
  return tc_axis(*tc_, st_.blocktime_ms, axis_max_s_);
}

PulseAnalysis::PulseAnalysis(const MeasurementState& st, const TimeCourseSection& section)
    : st_(st),
      section_(section),
      spectrum_(std::make_unique<TSpecArray>()),
      work_(std::make_unique<PulseWorkspace>()) {}

void PulseAnalysis::update() {
  if (!active) return;
  // The spectrum is written only with a valid result.
  const PulseResult r = pulse_freq(section_.time_course(), st_.blocktime_ms, *spectrum_, *work_);
  if (r.valid) result_ = r;
}

}  // namespace orv
