#pragma once
// A fake host whose section and pulse feeds are the core of the measurement windows: the
// 10-second section on the real time course (the fine trace as the parameters say) and the pulse
// analysis on it.
#include "analysis/analysis_params.h"
#include "run/measurement_state.h"
#include "run/time_course_section.h"
#include "support/run_fakes.h"

namespace orv::test {

class SectionHost : public FakeRunHost {
 public:
  SectionHost(const MeasurementState& st, const AnalysisParams& params)
      : section_(st, 10, &params), pulse_(st, section_) {}
  SectionFeed* section() override { return &section_; }
  PulseFeed* pulse() override { return &pulse_; }
  TimeCourseSection section_;
  PulseAnalysis pulse_;
};

}  // namespace orv::test
