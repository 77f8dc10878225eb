// A whole simulated measurement on a synthetic recording, with the real block evaluation.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "analysis/analysis_params.h"
#include "run/block_files.h"
#include "run/format.h"
#include "run/measurement_state.h"
#include "run/run_control.h"
#include "run/synth.h"
#include "run_fakes.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

void write_synth_recording(const std::string& path, const SynthParams& p, int blocks) {
  DopplerSynth synth(p);
  auto samples = std::make_unique<TSpecArray>();
  BlockRecordBytes record;
  std::ofstream f(path, std::ios::binary);
  for (int k = 0; k < blocks; ++k) {
    synth.next_block(*samples);
    encode_block_record(*samples, record);
    f.write(reinterpret_cast<const char*>(record.data()), record.size());
  }
}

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

}  // namespace
}  // namespace orv
