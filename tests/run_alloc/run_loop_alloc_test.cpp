// Counts heap allocations during the passes of a running measurement: after the first passes
// (which size the display texts) a pass allocates nothing. This program replaces the global
// operator new with one that counts while a test asks it to.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "analysis/analysis_params.h"
#include "recording/block_files.h"
#include "recording/synth.h"
#include "run/doppler_audio.h"
#include "run/gwb_image.h"
#include "run/gwb_rules.h"
#include "run/measurement_state.h"
#include "run/review_ring.h"
#include "run/run_control.h"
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
  // Every pass was kept for review meanwhile: the ring was allocated before the first pass.
  EXPECT_EQ(control->review_ring().size(), 40);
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

// The spectrogram feed as the window runs it, without the screen: the column from -F to +F,
// both tracks, the engine's column and the view of a 1000 x 500 data box.
class EngineSpectrogram : public SpectrogramFeed {
 public:
  explicit EngineSpectrogram(MeasurementState& st) : st_(st) {}
  void reset() override {
    gi.flip = true;
    bins = gwb_bins(st_, 8000.0f);
    gi.gi_set_scale(bins.rows, 16000.0f / bins.rows, -8000.0f, 2048.0f * 2500.0f, 0, 0);
    gi.gi_resize(500, 100, 20);
  }
  void add_column(const MeasurementState& st, float pass_time_ms) override {
    gi.gi_set_track(1, static_cast<float>(st.fmean_hz));
    gi.gi_set_track(2, static_cast<float>(st.fmax_hz));
    gi.gi_add(st.spec_raw.data() + bins.i_neg, bins.rows + 1, pass_time_ms);
    gi.gi_view(false, 1000, 500, 8000, -8000, 10000, 0);
  }
  TGwbImage gi;
  GwbBins bins;

 private:
  MeasurementState& st_;
};

class EngineHost : public test::FakeRunHost {
 public:
  explicit EngineHost(MeasurementState& st) : feed(st) {}
  SpectrogramFeed* spectrogram() override { return &feed; }
  EngineSpectrogram feed;
};

TEST(RunLoopAllocation, TheSpectrogramFeedAllocatesNothing) {
  test::TempDir dir;
  FakeClock clock;
  ScopedClock use_clock(clock);
  auto st = std::make_unique<MeasurementState>();
  st->simulation = true;
  AnalysisParams params;
  auto host = std::make_unique<EngineHost>(*st);
  host->with_windows = false;
  test::FakeTransport transport(*st);
  test::FakeEnvironment env;
  env.simdat = dir.file("rec.floraw");
  env.ini = dir.path().string();
  o_flodat flodat;
  o_flosimul flosimul;
  auto control = std::make_unique<RunControl>(*st, params, *host, transport, flodat, flosimul, env);
  test::write_synth_recording(env.simdat, SynthParams{}, 20);

  long counted = -1;
  host->on_events = [&] {
    if (host->event_calls == 5) test::start_counting_allocations();
    if (host->event_calls == 60) {
      counted = test::stop_counting_allocations();
      control->b_startClick();
    }
  };
  control->b_startClick();
  ASSERT_EQ(st->runs, 60);
  // The history grew past its first 100 columns (by 100 at a time) while counting.
  EXPECT_GT(host->feed.gi.history_width(), 100);
  EXPECT_GT(host->feed.gi.view_x(), 0);
  EXPECT_EQ(counted, 0) << "heap allocations in 55 passes";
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
