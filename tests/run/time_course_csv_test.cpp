// The blocks a measurement keeps for review, and their CSV: a measurement with rawsave on,
// exported, gives the rows that the offline analysis of the saved raw file gives with the same
// settings, in orvanta-analyze's format with time_s in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "analysis/analysis_params.h"
#include "analysis/derived_params.h"
#include "recording/block_files.h"
#include "recording/block_reader.h"
#include "run/measurement_state.h"
#include "run/offline_analysis.h"
#include "run/review_ring.h"
#include "run/time_course_csv.h"
#include "support/run_rig.h"
#include "support/synth_recording.h"

namespace orv {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct Case {
  int32_t review_seconds;
  int blocks;
  bool fine_trace;
  bool robust = false;  // "evaluation: robust": the rows with the columns of the directions
};

class TimeCourseCsv : public ::testing::TestWithParam<Case>, protected test::RunRig<> {};

TEST_P(TimeCourseCsv, RawSaveAndOfflineAnalysisGiveTheSameRows) {
  const Case c = GetParam();
  st->rawsave_on = true;
  // The dialogs' derived values, as the offline analysis derives them.
  params.incident_angle_deg = 20;
  params.fine_trace = c.fine_trace;
  if (c.robust) {
    params.evaluation = evaluation_robust;
    apply_evaluation(params);
  }
  derive_params(params);
  control->set_review_seconds(c.review_seconds);
  test::write_synth_recording(env.simulation_path, SynthParams{}, c.blocks + 20);
  run_passes(c.blocks);
  ASSERT_EQ(st->runs, c.blocks);

  const ReviewRing& ring = control->review_ring();
  const int kept = std::min(c.blocks, ReviewRing::capacity_for(c.review_seconds, st->blocktime_ms));
  ASSERT_EQ(ring.size(), kept);
  // A German number locale does not reach the file.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const std::string csv = dir.file("course.csv");
  std::string error;
  ASSERT_TRUE(write_time_course_csv(csv, ring, error, c.robust)) << error;
  std::setlocale(LC_NUMERIC, "C");
  const std::vector<std::string> lines = lines_of(test::slurp(csv));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kept) + 1);
  EXPECT_EQ(lines[0] + "\n", std::string("time_s,") + (c.robust ? block_row_direction_csv_header
                                                                : block_row_csv_header));

  OfflineSetup setup;
  setup.samplerate = st->samplerate;
  setup.f0_hz = st->transmitter_frequency_hz;
  setup.params = params;
  OfflineAnalysis offline(setup);
  offline.reset();
  BlockFileReader reader;
  ASSERT_TRUE(reader.open(dir.file("lastmess.datraw"), error)) << error;
  ASSERT_EQ(reader.record_count(), c.blocks);
  const int first_kept = c.blocks - kept;
  int compared = 0;
  for (int b = 0; b < c.blocks; ++b) {
    ASSERT_TRUE(reader.read(b, offline.block_buffer(), error)) << error;
    const OfflineRow& row = offline.analyse_block();
    if (b < first_kept) continue;
    char expected[block_row_direction_csv_chars];
    if (c.robust)
      format_block_row_with_directions(expected, row);
    else
      format_block_row(expected, row);
    const std::string& line = lines[static_cast<size_t>(b - first_kept) + 1];
    const size_t comma = line.find(',');
    EXPECT_EQ(line.substr(comma + 1) + "\n", expected) << "block " << b;
    // The time to the microsecond, as written by a person: no binary tail of 17 digits.
    const std::string time = line.substr(0, comma);
    EXPECT_NEAR(std::stod(time), b * st->blocktime_ms / 1000, 0.5e-6) << b;
    const size_t dot = time.find('.');
    if (dot != std::string::npos) {
      EXPECT_LE(time.size() - dot - 1, 6u) << time;
      EXPECT_NE(time.back(), '0') << time;
    }
    ++compared;
  }
  EXPECT_EQ(compared, kept);
  // The heart-cycle columns are not all zero: the rows carry the time course (with the robust
  // evaluation the f-max per direction: the synthesiser's flow runs towards the probe).
  if (!c.robust) {
    EXPECT_GT(ring.entry(kept - 1).row.f_sys, 0);
  }
  EXPECT_GT(ring.entry(kept - 1).row.speed_cm_s, 0);
  if (c.robust) {
    EXPECT_GT(ring.entry(kept - 1).row.fmax_forward_hz, 0);
    EXPECT_TRUE(ring.entry(kept - 1).row.flow);
  }
}

INSTANTIATE_TEST_SUITE_P(Rings, TimeCourseCsv,
                         ::testing::Values(Case{120, 60, false},         // all blocks kept
                                           Case{2, 60, false},           // the ring wrapped
                                           Case{120, 40, true},          // fine time trace
                                           Case{120, 40, true, true}));  // robust

TEST(TimeCourseCsvFormat, MatchesPrintfRoundTripAndSaysWhyAFileFails) {
  OfflineRow r;
  r.block = 7;
  r.intensity = 0.1;
  r.fmax_hz = -1234.5678901234567;
  r.fmean_hz = 1e-7;
  r.speed_cm_s = 1e21;
  char line[block_row_csv_chars];
  format_block_row(line, r);
  char want[block_row_csv_chars];
  std::snprintf(want, sizeof want, "7,%.17g,%.17g,%.17g,0,0,0,0,0,%.17g,0,0,0,0,0\n", 0.1,
                -1234.5678901234567, 1e-7, 1e21);
  EXPECT_STREQ(line, want);

  // The robust rows: the same line, then the directions' columns.
  r.fmax_forward_hz = 0;
  r.fmax_reverse_hz = 1234.5678901234567;
  r.flow = true;
  r.reverse = {true, 1300, 0, 1, 2.5, 520, 9};
  char robust[block_row_direction_csv_chars];
  const size_t n = format_block_row_with_directions(robust, r);
  std::string head(want);
  head.pop_back();
  EXPECT_EQ(std::string(robust, n), head + ",0,1234.5678901234567,1,0,0,0,0,1300,0,1,2.5\n");
  EXPECT_EQ(
      std::count(block_row_direction_csv_header,
                 block_row_direction_csv_header + std::strlen(block_row_direction_csv_header), ','),
      25);
  // The longest numbers fit.
  OfflineRow wide;
  for (double* v : {&wide.intensity,
                    &wide.fmax_hz,
                    &wide.fmean_hz,
                    &wide.noise_mean,
                    &wide.noise_sdev,
                    &wide.med_intensity,
                    &wide.med_fmax,
                    &wide.med_fmean,
                    &wide.speed_cm_s,
                    &wide.flow_l_min,
                    &wide.f_sys,
                    &wide.f_dia,
                    &wide.ri,
                    &wide.pi,
                    &wide.fmax_forward_hz,
                    &wide.fmax_reverse_hz,
                    &wide.forward.f_sys,
                    &wide.forward.f_dia,
                    &wide.forward.ri,
                    &wide.forward.pi,
                    &wide.reverse.f_sys,
                    &wide.reverse.f_dia,
                    &wide.reverse.ri,
                    &wide.reverse.pi})
    *v = -1.2345678901234567e-300;
  wide.block = INT64_MIN;
  EXPECT_LT(format_block_row_with_directions(robust, wide), block_row_direction_csv_chars);

  ReviewRing ring;
  std::string error;
  EXPECT_FALSE(write_time_course_csv("/nonexistent-folder/x.csv", ring, error));
  EXPECT_NE(error.find("cannot create /nonexistent-folder/x.csv"), std::string::npos) << error;
}

}  // namespace
}  // namespace orv
