// A whole simulated measurement on a synthetic recording, with the real block evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "analysis/analysis_params.h"
#include "recording/block_files.h"
#include "recording/synth.h"
#include "run/format.h"
#include "run/measurement_state.h"
#include "run/run_control.h"
#include "run/time_course_section.h"
#include "run_fakes.h"
#include "support/synth_recording.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

using test::write_synth_recording;

TEST(RunSynth, ASteadyFlowRecordingShowsItsFrequenciesSpeedAndFlow) {
  test::TempDir dir;
  FakeClock clock;
  ScopedClock use_clock(clock);
  auto st = std::make_unique<MeasurementState>();
  st->simulation = true;
  AnalysisParams params;
  test::FakeRunHost host;
  test::FakeTransport transport(*st);
  test::FakeEnvironment env;
  env.simdat = dir.file("steady.floraw");
  env.ini = dir.path().string();
  o_flodat flodat;
  o_flosimul flosimul;
  auto control = std::make_unique<RunControl>(*st, params, host, transport, flodat, flosimul, env);

  SynthParams p;
  p.waveform = FlowWaveform::constant;
  p.fmax_sys_hz = 2000;
  p.snr_db = 25;
  write_synth_recording(env.simdat, p, 40);
  host.on_events = [&] {
    if (host.event_calls == 30) control->b_startClick();
  };
  control->b_startClick();

  ASSERT_EQ(st->runs, 30);
  EXPECT_EQ(st->runs_lost, 0);
  EXPECT_EQ(st->win_fmax.n, 24) << "the window holds its full length";
  const double fmean_true = synth_fmean_for(p, 2000);
  EXPECT_NEAR(st->win_fmax.median, 2000, 250);
  EXPECT_NEAR(st->win_fmean.median, fmean_true, 0.2 * fmean_true);
  const ValuesView& v = control->view().values;
  EXPECT_EQ(v.sv_fmean, format_number(st->win_fmean.median, 8, 0, '.'));
  EXPECT_EQ(v.sv_fmax, format_number(st->win_fmax.median, 8, 0, '.'));
  EXPECT_NE(v.sv_speed, "0.0");
  EXPECT_NE(v.sv_stdev, "");
  EXPECT_EQ(control->view().status[1], "Run Time: 00:00:02");  // 30 blocks of 82 ms
}

// The main window's RI and the pulse frequency come from the section's time course, fed by the
// loop with every block.
class SectionHost : public test::FakeRunHost {
 public:
  explicit SectionHost(const MeasurementState& st) : section_(st), pulse_(st, section_) {}
  SectionFeed* section() override { return &section_; }
  PulseFeed* pulse() override { return &pulse_; }
  TimeCourseSection section_;
  PulseAnalysis pulse_;
};

TEST(RunSynth, APulsatileRecordingGivesTheResistanceIndexAndThePulseFrequency) {
  test::TempDir dir;
  FakeClock clock;
  ScopedClock use_clock(clock);
  auto st = std::make_unique<MeasurementState>();
  st->simulation = true;
  AnalysisParams params;
  SectionHost host(*st);
  test::FakeTransport transport(*st);
  test::FakeEnvironment env;
  env.simdat = dir.file("pulse.floraw");
  env.ini = dir.path().string();
  o_flodat flodat;
  o_flosimul flosimul;
  auto control = std::make_unique<RunControl>(*st, params, host, transport, flodat, flosimul, env);

  SynthParams p;  // 1.2 beats per second, f-max 2500 Hz in systole and 800 Hz in diastole
  p.snr_db = 25;
  write_synth_recording(env.simdat, p, 160);  // plays its first 151 blocks
  host.on_events = [&] {
    if (host.event_calls == 150) control->b_startClick();
  };
  control->b_startClick();
  ASSERT_EQ(st->runs, 150);

  const TTimeCourse& tc = host.section_.time_course();
  EXPECT_EQ(tc.capacity, 122) << "10 s of 82 ms blocks";
  EXPECT_EQ(tc.count, 123);
  const double ri_true = (2500.0 - 800.0) / 2500.0;
  EXPECT_NEAR(tc.tc_ri, ri_true, 0.12);
  EXPECT_EQ(control->view().values.sv_ri, format_number(std::fabs(tc.tc_ri), 8, 2, '.'));
  ASSERT_TRUE(host.pulse_.result().valid);
  EXPECT_NEAR(host.pulse_.result().pulse_hz, 1.2, 0.15);

  // A new measurement starts a new history.
  host.event_calls = 0;
  host.on_events = [&] { control->b_startClick(); };
  control->b_startClick();
  EXPECT_EQ(host.section_.time_course().count, 1);
}

}  // namespace
}  // namespace orv
