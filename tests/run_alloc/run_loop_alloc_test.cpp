// Counts heap allocations during the passes of a running measurement: after the first passes
// (which size the display texts) a pass allocates nothing. This program replaces the global
// operator new with one that counts while a test asks it to.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "analysis/analysis_params.h"
#include "run/block_files.h"
#include "run/measurement_state.h"
#include "run/run_control.h"
#include "run/synth.h"
#include "run/time_course_section.h"
#include "run_fakes.h"
#include "support/counting_new.h"
#include "support/synth_recording.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

TEST(RunLoopAllocation, APassAllocatesNothing) {
  test::TempDir dir;
  FakeClock clock;
  ScopedClock use_clock(clock);
  auto st = std::make_unique<MeasurementState>();
  st->simulation = true;
  st->rawsave_on = true;
  AnalysisParams params;
  test::FakeRunHost host;
  host.with_windows = false;  // the fake windows record every call
  test::FakeTransport transport(*st);
  test::FakeEnvironment env;
  env.simdat = dir.file("rec.floraw");
  env.ini = dir.path().string();
  o_flodat flodat;
  o_flosimul flosimul;
  auto control = std::make_unique<RunControl>(*st, params, host, transport, flodat, flosimul, env);

  test::write_synth_recording(env.simdat, SynthParams{}, 20);

  long counted = -1;
  host.on_events = [&] {
    if (host.event_calls == 5) {
      test::start_counting_allocations();
    }
    if (host.event_calls == 40) {
      counted = test::stop_counting_allocations();
      control->b_startClick();
    }
  };
  control->b_startClick();
  ASSERT_EQ(st->runs, 40);
  EXPECT_EQ(counted, 0) << "heap allocations in 35 passes";
}

// The core of the measurement windows as the run loop feeds them: the 10-second section and the
// pulse analysis on the real time course.
class SectionHost : public test::FakeRunHost {
 public:
  SectionHost(const MeasurementState& st, const AnalysisParams& params)
      : section_(st, 10, &params), pulse_(st, section_) {}
  SectionFeed* section() override { return &section_; }
  PulseFeed* pulse() override { return &pulse_; }
  TimeCourseSection section_;
  PulseAnalysis pulse_;
};

TEST(RunLoopAllocation, APassWithTheFineTraceAndTheEdgeMethodAllocatesNothing) {
  test::TempDir dir;
  FakeClock clock;
  ScopedClock use_clock(clock);
  auto st = std::make_unique<MeasurementState>();
  st->simulation = true;
  AnalysisParams params;
  params.rg_fmaxmethod = 1;
  params.cb_finetrace = true;
  SectionHost host(*st, params);
  host.with_windows = false;
  test::FakeTransport transport(*st);
  test::FakeEnvironment env;
  env.simdat = dir.file("rec.floraw");
  env.ini = dir.path().string();
  o_flodat flodat;
  o_flosimul flosimul;
  auto control = std::make_unique<RunControl>(*st, params, host, transport, flodat, flosimul, env);
  test::write_synth_recording(env.simdat, SynthParams{}, 20);

  long counted = -1;
  host.on_events = [&] {
    if (host.event_calls == 5) test::start_counting_allocations();
    if (host.event_calls == 40) {
      counted = test::stop_counting_allocations();
      control->b_startClick();
    }
  };
  control->b_startClick();
  ASSERT_EQ(st->runs, 40);
  EXPECT_EQ(counted, 0) << "heap allocations in 35 passes";
  // The section ran on the trace's time step: 16 points per block after the first.
  EXPECT_DOUBLE_EQ(host.section_.step_ms(), 5.12);
  EXPECT_GT(host.section_.time_course().count, 35 * 16);
}

}  // namespace
}  // namespace orv
