#pragma once
// Offline analysis of a recording: every block goes through the run loop's own block
// evaluation, then into a time course with the beat analysis, and the flow quantities are
// computed from the window medians, as the value refresh does.
#include <cstdint>
#include <memory>

#include "analysis/analysis_params.h"
#include "run/measurement_state.h"

namespace orv {

struct TTimeCourse;
struct PulseWorkspace;
class FineTrace;

struct OfflineSetup {
  int32_t samplerate = 25000;  // Hz
  int32_t f0_hz = 2000000;     // transmitter frequency (senderefreq)
  double window_seconds = 10;  // time axis of the time course (the 10-second section)
  AnalysisParams params;       // dialog values; f_upper/f_lower and ev_dwinkel are derived
};

// The values of one block after its evaluation and time-course append.
struct OfflineRow {
  int64_t block = 0;
  double intensity = 0, fmax_hz = 0, fmean_hz = 0, noise_mean = 0, noise_sdev = 0;
  double med_intensity = 0, med_fmax = 0, med_fmean = 0;
  double speed_cm_s = 0, flow_l_min = 0;
  double f_sys = 0, f_dia = 0, ri = 0, pi = 0;
};

struct OfflineSummary {
  int64_t blocks = 0;
  double f_sys = 0, f_dia = 0, ri = 0, pi = 0, fmax_cycle_mean = 0;
  bool has_pulse = false;  // the pulse spectrum has a peak that counts
  double pulse_hz = 0;
  double med_fmax = 0, med_fmean = 0, med_intensity = 0, speed_cm_s = 0, flow_l_min = 0;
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
  TSpecArray& block_buffer() { return st_->samples_mv; }
  // Evaluates the block in block_buffer() and returns its row. Allocates nothing.
  const OfflineRow& analyse_block();
  // The values after the last block, with the pulse frequency of the final time course.
  OfflineSummary summary() const;
  const TTimeCourse& time_course() const { return *tc_; }

  const MeasurementState& state() const { return *st_; }
  const AnalysisParams& params() const { return params_; }

 private:
  void flow_values(double& speed_cm_s, double& flow_l_min) const;

  OfflineSetup setup_;
  AnalysisParams params_;
  std::unique_ptr<MeasurementState> st_;
  std::unique_ptr<TTimeCourse> tc_;
  std::unique_ptr<TSpecArray> pulse_spectrum_;  // scratch of the pulse analysis
  std::unique_ptr<PulseWorkspace> pulse_work_;  //
  std::unique_ptr<FineTrace> trace_;            // the fine time trace, when it is on
  double step_ms_ = 0;                          // time step of the time course
  OfflineRow row_;
  int64_t blocks_ = 0;
};

}  // namespace orv
