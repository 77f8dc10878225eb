// What the run loop hands the 10-second section: one value per block, or the fine trace's
// points on the trace's own time step; switching the trace restarts the section. With the
// robust evaluation the section gets the same points per direction and takes its indices and
// RI from their beat analysis; switching it restarts the section too.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/analysis_params.h"
#include "analysis/derived_params.h"
#include "analysis/fine_trace.h"
#include "analysis/quality_flags.h"
#include "recording/synth.h"
#include "run/block_evaluation.h"
#include "run/measurement_state.h"
#include "run/section_trace_feed.h"
#include "run/time_course_section.h"

namespace orv {
namespace {

TEST(SectionTraceFeed, BlockValuesOrTracePointsOnTheirOwnTimeStep) {
  auto st = std::make_unique<MeasurementState>();
  AnalysisParams params;
  reset_measurement_state(*st);
  TimeCourseSection section(*st, 10, &params);
  PulseAnalysis pulse(*st, section);
  SectionTraceFeed feed;
  feed.reset(*st, params);
  section.reset();
  SynthParams sp;
  sp.duration_s = 12;
  DopplerSynth synth(sp);
  auto block = [&] {
    synth.next_block(st->samples_mv);
    evaluate_block(*st, params);
    pulse.update();
    feed.feed(section, *st, params);
  };

  // Off: one point per block, on the block time; capacity 122 for 10 s.
  for (int i = 0; i < 5; ++i) block();
  EXPECT_EQ(section.time_course().count, 5);
  EXPECT_DOUBLE_EQ(section.step_ms(), st->blocktime_ms);
  EXPECT_EQ(section.time_course().capacity, 122);
  EXPECT_EQ(section.time_course().fmax_series[4], st->fmax_hz);

  // On: the history starts afresh on 5.12 ms steps (1953 intervals in 10 s), 16 points a block.
  params.fine_trace = true;
  block();
  EXPECT_TRUE(feed.fine());
  EXPECT_DOUBLE_EQ(section.step_ms(), trace_step_ms(25000));
  EXPECT_EQ(section.time_course().capacity, 1953);
  const int32_t first = section.time_course().count;
  EXPECT_GT(first, 0);
  EXPECT_LE(first, 16);
  block();
  EXPECT_EQ(section.time_course().count, first + 16);
  // After 10 s of blocks the pulse analysis on the fine history finds the heart rate.
  for (int i = 0; i < 125; ++i) block();
  EXPECT_EQ(section.time_course().count, 1954);
  ASSERT_TRUE(pulse.result().valid);
  EXPECT_NEAR(pulse.result().pulse_hz, sp.heart_rate_hz, 0.03);
  EXPECT_NEAR(section.time_course().ri, synth_cycle_truth(sp).ri, 0.05);

  // Off again: back to one value per block.
  params.fine_trace = false;
  block();
  EXPECT_FALSE(feed.fine());
  EXPECT_EQ(section.time_course().count, 1);
  EXPECT_DOUBLE_EQ(section.step_ms(), st->blocktime_ms);
}

// The section as the run loop sees it, recording what the feed hands it.
class RecordingSection : public SectionFeed {
 public:
  void reset() override { ++resets; }
  void add(double, double fmax_hz) override { signed_points.push_back(fmax_hz); }
  void add_points(const double*, const double* fmax_hz, int32_t n) override {
    signed_points.insert(signed_points.end(), fmax_hz, fmax_hz + n);
  }
  void add_directions(const double* forward_hz, const double* reverse_hz, const double* signed_hz,
                      int32_t n) override {
    forward.insert(forward.end(), forward_hz, forward_hz + n);
    reverse.insert(reverse.end(), reverse_hz, reverse_hz + n);
    direction_signed.insert(direction_signed.end(), signed_hz, signed_hz + n);
  }
  void add_block_quality(const BlockQuality& q, double block_ms) override {
    ++quality_blocks;
    flow_blocks += q.flow;
    last_block_ms = block_ms;
  }
  double ri() const override { return 0; }

  int resets = 0, quality_blocks = 0, flow_blocks = 0;
  double last_block_ms = 0;
  std::vector<double> signed_points, forward, reverse, direction_signed;
};

TEST(SectionTraceFeed, RobustFeedsThePointsPerDirectionAndRestartsTheSection) {
  auto st = std::make_unique<MeasurementState>();
  AnalysisParams params;
  reset_measurement_state(*st);
  RecordingSection section;
  SectionTraceFeed feed;
  feed.reset(*st, params);
  SynthParams sp;
  sp.direction = -1;
  sp.duration_s = 4;
  DopplerSynth synth(sp);
  auto block = [&] {
    synth.next_block(st->samples_mv);
    evaluate_block(*st, params);
    feed.feed(section, *st, params);
  };
  // Standard: no directions, but the quality of every block.
  for (int i = 0; i < 3; ++i) block();
  EXPECT_TRUE(section.forward.empty());
  EXPECT_EQ(section.quality_blocks, 3);
  EXPECT_DOUBLE_EQ(section.last_block_ms, st->blocktime_ms);
  EXPECT_EQ(section.resets, 0);

  // Robust: restarted, then every trace point per direction beside its signed one.
  params.evaluation = evaluation_robust;
  apply_evaluation(params);
  section.signed_points.clear();
  for (int i = 0; i < 10; ++i) block();
  EXPECT_TRUE(feed.robust());
  EXPECT_EQ(section.resets, 1);
  ASSERT_EQ(section.forward.size(), section.signed_points.size());
  ASSERT_GT(section.forward.size(), 100u);
  EXPECT_EQ(section.direction_signed, section.signed_points);  // which side holds more power
  int away = 0;
  for (size_t i = 0; i < section.forward.size(); ++i) {
    EXPECT_GE(section.forward[i], 0);
    EXPECT_GE(section.reverse[i], 0);
    away += section.reverse[i] > section.forward[i];
  }
  EXPECT_GT(away, 0.8 * section.forward.size()) << "the flow runs away from the probe";
  EXPECT_GT(section.flow_blocks, 10);

  // Standard again: restarted once more, no directions.
  params.evaluation = evaluation_standard;
  params.robust_beats = params.fine_trace = false;
  const size_t fed = section.forward.size();
  block();
  EXPECT_EQ(section.resets, 2);
  EXPECT_EQ(section.forward.size(), fed);
}

TEST(TimeCourseSection, RobustTakesRiFromTheDominantDirectionAndKeepsTheFlags) {
  auto st = std::make_unique<MeasurementState>();
  AnalysisParams params;
  reset_measurement_state(*st);
  TimeCourseSection section(*st, 10, &params);
  // Standard: RI of the time course; blocks without any flow earn low_snr once done.
  BlockQuality silent;
  section.add(0, 0);
  section.add_block_quality(silent, 80);
  section.block_done();
  EXPECT_EQ(section.ri(), section.time_course().ri);
  EXPECT_EQ(section.quality_flags(), flag_low_snr);
  SectionIndexTexts texts;
  write_section_index_texts(section, '.', texts);
  EXPECT_EQ(texts.note, "flags: low_snr");
  EXPECT_TRUE(texts.directions.empty());
  // A reset forgets the flags.
  section.reset();
  EXPECT_EQ(section.quality_flags(), 0u);
  params.robust_beats = true;
  EXPECT_TRUE(section.robust());
  EXPECT_EQ(section.ri(), dominant_indices(section.beats()).ri);
}

}  // namespace
}  // namespace orv
