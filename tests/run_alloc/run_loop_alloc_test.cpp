// Counts heap allocations during the passes of a running measurement: after the first passes
// (which size the display texts) a pass allocates nothing. This program replaces the global
// operator new with one that counts while a test asks it to.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "analysis/analysis_params.h"
#include "run/block_files.h"
#include "run/doppler_audio.h"
#include "run/measurement_state.h"
#include "run/run_control.h"
#include "run/synth.h"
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

TEST(RunLoopAllocation, DopplerAudioAllocatesNothingPerBlock) {
  DopplerAudio audio;
  ASSERT_TRUE(audio.configure(25000, 48000, 2048, 2049));
  SynthParams p;
  p.duration_s = 2;
  DopplerSynth synth(p);
  TSpecArray block{};
  std::vector<int16_t> out(2 * audio.max_frames_per_block());
  synth.next_block(block);
  audio.add_block(block.data(), out.data(), audio.max_frames_per_block());
  test::start_counting_allocations();
  for (int k = 0; k < 10; ++k) {
    audio.add_block(block.data(), out.data(), audio.max_frames_per_block());
    if (k == 5) audio.fade_out(out.data(), audio.max_frames_per_block());
  }
  EXPECT_EQ(test::stop_counting_allocations(), 0);
}

}  // namespace
}  // namespace orv
