#pragma once
// The values of one evaluated block as a row: the block's own results, the window medians, the
// flow quantities and the heart-cycle indices of a time course that this builder keeps itself.
// The offline analysis and the review ring of a measurement build their rows alike, so a
// recording analysed offline gives the rows the measurement kept.
#include <cstdint>
#include <memory>

#include "analysis/quality_flags.h"
#include "analysis/robust_beats.h"

namespace orv {

struct AnalysisParams;
struct MeasurementState;
struct TimeCourseHistory;
class FineTrace;
class DirectionCourse;

// The values of one block after its evaluation and time-course append.
struct OfflineRow {
  int64_t block = 0;
  double intensity = 0, fmax_hz = 0, fmean_hz = 0, noise_mean = 0, noise_sdev = 0;
  double med_intensity = 0, med_fmax = 0, med_fmean = 0;
  double speed_cm_s = 0, flow_l_min = 0;
  double f_sys = 0, f_dia = 0, ri = 0, pi = 0;
  // With the robust beat analysis (AnalysisParams::robust_beats): the block's f-max per
  // direction (magnitudes), whether it carries flow, and each direction's indices (0 while not
  // found); f_sys, f_dia, ri and pi above are then the dominant direction's.
  double fmax_forward_hz = 0, fmax_reverse_hz = 0;
  bool flow = false;
  DirectionIndices forward, reverse;
};

class BlockRowBuilder {
 public:
  BlockRowBuilder();
  ~BlockRowBuilder();
  BlockRowBuilder(const BlockRowBuilder&) = delete;
  BlockRowBuilder& operator=(const BlockRowBuilder&) = delete;

  // After the measurement reset of st: the time course afresh (time axis window_seconds).
  void reset(const MeasurementState& st, const AnalysisParams& params, double window_seconds);
  // Appends the block just evaluated in st to the time course and returns its row. Allocates
  // nothing. With the robust beat analysis the f-max per direction goes into a course of its
  // own (the fine trace's points or the block's values) and the indices come from its beat
  // analysis (DirectionCourse, run once per second of course); in both modes the block's
  // quality statistics are collected.
  const OfflineRow& add(const MeasurementState& st, const AnalysisParams& params);
  // A block left out of the analysis (a record that repeats the block before it, as the
  // measurement left that block out): nothing enters the time course or the statistics; the
  // row keeps the values of the last one under the block's own number.
  const OfflineRow& skip();

  // For a run whose parameters never change (the offline analysis): with the robust beat
  // analysis the time course then only collects its points, since every row and the summary
  // take their indices from the analysis per direction. A live measurement can switch the
  // evaluation at any block and keeps the time course's own beat analysis up to date.
  void set_parameters_fixed(bool fixed) { parameters_fixed_ = fixed; }

  // With parameters fixed and the robust beat analysis, f_sys .. fmax_cycle_mean of the time
  // course are not kept up to date.
  const TimeCourseHistory& time_course() const { return *tc_; }
  const DirectionCourse& direction_course() const { return *directions_; }
  const RecordingQuality& quality() const { return quality_; }
  // The beat analysis of the course as it stands now: with params.robust_beats of the course per
  // direction, otherwise of the time course split by its sign (for the flags of the standard
  // evaluation). Works in scratch of its own; allocates nothing.
  BeatReport beat_report(const AnalysisParams& params) const;
  double step_ms() const { return step_ms_; }
  const OfflineRow& last() const { return row_; }
  int64_t blocks() const { return blocks_; }

 private:
  void add_directions(const MeasurementState& st, const AnalysisParams& params);

  std::unique_ptr<TimeCourseHistory> tc_;
  std::unique_ptr<FineTrace> trace_;             // the fine time trace, when it is on
  std::unique_ptr<DirectionCourse> directions_;  // with the robust beat analysis
  bool directions_fed_ = false;                  // the last block went into it
  bool parameters_fixed_ = false;                // set_parameters_fixed
  double window_seconds_ = 10;
  RecordingQuality quality_;
  struct BeatScratch;
  std::unique_ptr<BeatScratch> beats_;  // scratch of beat_report
  double step_ms_ = 0;                  // time step of the time course
  OfflineRow row_;
  int64_t blocks_ = 0;
};

// Speed (cm/s) and volume flow (l/min) from the window median of f-mean.
void flow_values(const MeasurementState& st, const AnalysisParams& params, double& speed_cm_s,
                 double& flow_l_min);

}  // namespace orv
