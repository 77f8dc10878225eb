#pragma once
// The core of the 10-second section and pulse windows: the time course the run loop feeds with
// every block, its heart-cycle indices (the main window shows RI) and the pulse analysis of it.
// The windows derive from these feeds and add their drawing; the offline analyser runs the same
// time-course functions.
#include <memory>
#include <string>

#include "analysis/direction_course.h"
#include "analysis/quality_flags.h"
#include "analysis/spec_array.h"
#include "analysis/time_course.h"
#include "run/run_host.h"

namespace orv {

struct AnalysisParams;
struct MeasurementState;

class TimeCourseSection : public SectionFeed {
 public:
  // With params, the fine-trace setting decides the time step at every reset (the run loop
  // resets the section when it changes); without, the step is the block time.
  explicit TimeCourseSection(const MeasurementState& st, double axis_max_s = 10,
                             const AnalysisParams* params = nullptr);

  // History cleared and fitted to the current block time and time axis.
  void reset() override;
  // Appends the block and reruns the beat analysis.
  void add(double fmean_hz, double fmax_hz) override;
  // The same for a block's points, with one beat analysis (time_course_append_points).
  void add_points(const double* fmean_hz, const double* fmax_hz, int32_t n) override;
  // With the robust beat analysis: the points per direction into a course of their own.
  void add_directions(const double* forward_hz, const double* reverse_hz, const double* signed_hz,
                      int32_t n) override;
  void add_block_quality(const BlockQuality& q, double block_ms) override;
  // The beat analysis per direction when due (every beat_update_s of course; in the standard
  // evaluation on its own course split by sign, for the flags) and the flags.
  void block_done() override;
  // RI of the time course, or of the dominant direction with the robust beat analysis.
  double ri() const override;
  uint32_t quality_flags() const override { return flags_; }

  // The time axis changed (navigator): true when the history's capacity changed.
  bool set_axis(double axis_max_s);
  double axis_max_s() const { return axis_max_s_; }
  const TimeCourseHistory& time_course() const { return *tc_; }
  // The indices, the pulse and the main values come from the beat analysis per direction.
  bool robust() const;
  // The last beat analysis (per direction with robust(), otherwise of the standard course).
  const BeatReport& beats() const { return directions_->report(); }
  const RecordingQuality& quality() const { return quality_; }
  // Time between two points of the history [ms], as of the last reset.
  double step_ms() const { return step_ms_; }

 private:
  void fit_step();

  const MeasurementState& st_;
  const AnalysisParams* params_;
  double step_ms_ = 0;
  double axis_max_s_;
  std::unique_ptr<TimeCourseHistory> tc_;
  std::unique_ptr<DirectionCourse> directions_;
  RecordingQuality quality_;
  uint32_t flags_ = 0;
};

// Pulse frequency of the section's f-max history, up to the previous block (the run loop
// updates it before the block is appended).
class PulseAnalysis : public PulseFeed {
 public:
  PulseAnalysis(const MeasurementState& st, const TimeCourseSection& section);

  // Nothing while inactive (the window is hidden). A result that is not valid leaves the last
  // one in place.
  void update() override;
  // One analysis regardless of `active`; false when the result was not valid (nothing changed).
  bool analyse();

  bool active = true;
  const PulseResult& result() const { return result_; }
  const SpecArray& spectrum() const { return *spectrum_; }
  // Upper end of the pulse plot's x range: the result's 0 .. trunc(q / 2T), but never beyond
  // what one value per block gives (trunc(1 / (2 blocktime))): the fine trace's shorter step
  // reaches up to 100 Hz, far above any pulse, and would leave the peak in the leftmost pixels.
  double axis_max_hz() const;

 private:
  const MeasurementState& st_;
  const TimeCourseSection& section_;
  PulseResult result_;
  std::unique_ptr<SpecArray> spectrum_;
  std::unique_ptr<PulseWorkspace> work_;
};

// The index display of the section window: "f (systole) =  2000 Hz", "f (diastole) = 500 Hz",
// "mean[fmax]) = 1250 Hz" (5 significant digits, no decimals), PI and RI with 1 decimal. The
// strings keep their buffers from one block to the next. directions (robust only, else empty):
// each direction's RI and PI when the beat analysis found both, "towards: RI 0.8 PI 2.1 |
// away: RI 1.0 PI 3.4"; note: the quality flags (write_quality_note).
struct SectionIndexTexts {
  std::string systole, diastole, mean, pi, ri, directions, note;
};
void write_section_index_texts(const TimeCourseHistory& tc, char decimal_sep,
                               SectionIndexTexts& out);
// The section's texts: of its time course, or with the robust beat analysis of the dominant
// direction, and the flags.
void write_section_index_texts(const TimeCourseSection& section, char decimal_sep,
                               SectionIndexTexts& out);

// The pulse window's text: "pulse frequency = 1.2 [Hz]" (8 significant digits, 1 decimal) when
// a pulse frequency was found, else "pulse frequency" followed by 15 blanks.
void write_pulse_text(const PulseResult& r, char decimal_sep, std::string& out);
// The same of the robust beat analysis' pulse.
void write_pulse_text(const BeatReport& r, char decimal_sep, std::string& out);

}  // namespace orv
