#pragma once
// Offline analysis of a recording: every block goes through the run loop's own block
// evaluation, then into a time course with the beat analysis, and the flow quantities are
// computed from the window medians, as the value refresh does.
#include <cstdint>
#include <memory>

#include "analysis/analysis_params.h"
#include "run/block_row.h"
#include "run/measurement_state.h"

namespace orv {

struct TimeCourseHistory;
struct PulseWorkspace;

struct OfflineSetup {
  int32_t samplerate = 25000;  // Hz
  int32_t f0_hz = 2000000;     // transmitter frequency (transmitter_frequency_hz)
  double window_seconds = 10;  // time axis of the time course (the 10-second section)
  // Dialog values; the derived ones follow (derive_params). The evaluation's options as
  // apply_evaluation leaves them: the analysis takes them as they are.
  AnalysisParams params;
};

struct OfflineSummary {
  int64_t blocks = 0;
  double f_sys = 0, f_dia = 0, ri = 0, pi = 0, fmax_cycle_mean = 0;
  bool has_pulse = false;  // the pulse spectrum has a peak that counts
  double pulse_hz = 0;
  double med_fmax = 0, med_fmean = 0, med_intensity = 0, speed_cm_s = 0, flow_l_min = 0;
  int32_t evaluation = evaluation_standard;  // AnalysisParams::evaluation of the analysis
  // With the robust beat analysis: f_sys .. fmax_cycle_mean and the pulse are the dominant
  // direction's (NaN where they could not be determined), and each direction's own indices.
  bool directions = false;
  DirectionIndices forward, reverse;
  uint32_t flags = 0;  // quality flags (quality_flags.h), in both modes
};

class OfflineAnalysis {
 public:
  explicit OfflineAnalysis(const OfflineSetup& setup);
  ~OfflineAnalysis();
  OfflineAnalysis(const OfflineAnalysis&) = delete;
  OfflineAnalysis& operator=(const OfflineAnalysis&) = delete;

  // The measurement reset: median windows, block time, frequency axis and time course.
  void reset();
  // The block buffer the next block is read into (samples_mv of the state).
  SpecArray& block_buffer() { return st_->samples_mv; }
  // Evaluates the block in block_buffer() and returns its row. Allocates nothing.
  const OfflineRow& analyse_block();
  // Leaves the next block out (BlockRowBuilder::skip): block_buffer() is not evaluated, the
  // medians, time course and beat analysis stay as they are. Allocates nothing.
  const OfflineRow& skip_block() { return rows_.skip(); }
  // The values after the last block, with the pulse frequency of the final time course and the
  // quality flags: with the robust beat analysis from a beat analysis of the final course per
  // direction, otherwise from one of the standard course (split by its sign).
  OfflineSummary summary() const;
  // The time course (its series; with the robust beat analysis its own indices are not kept,
  // see BlockRowBuilder::set_parameters_fixed).
  const TimeCourseHistory& time_course() const { return rows_.time_course(); }

  const MeasurementState& state() const { return *st_; }
  const AnalysisParams& params() const { return params_; }

 private:
  OfflineSetup setup_;
  AnalysisParams params_;
  std::unique_ptr<MeasurementState> st_;
  std::unique_ptr<SpecArray> pulse_spectrum_;   // scratch of the pulse analysis
  std::unique_ptr<PulseWorkspace> pulse_work_;  // scratch of the pulse analysis
  BlockRowBuilder rows_;
};

}  // namespace orv
