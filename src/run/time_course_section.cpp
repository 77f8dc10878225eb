#include "run/time_course_section.h"

#include <algorithm>
#include <cmath>

#include "analysis/analysis_params.h"
#include "analysis/fine_trace.h"
#include "run/format.h"
#include "run/measurement_state.h"

namespace orv {

TimeCourseSection::TimeCourseSection(const MeasurementState& st, double axis_max_s,
                                     const AnalysisParams* params)
    : st_(st),
      params_(params),
      axis_max_s_(axis_max_s),
      tc_(std::make_unique<TimeCourseHistory>()),
      directions_(std::make_unique<DirectionCourse>()) {
  fit_step();
  time_course_reset(*tc_, step_ms_, axis_max_s_);
  directions_->reset(step_ms_, axis_max_s_);
}

bool TimeCourseSection::robust() const {
  return params_ && params_->robust_beats;
}

void TimeCourseSection::fit_step() {
  const bool fine = params_ && params_->fine_trace;
  step_ms_ = time_course_step_ms(st_, fine);
  tc_->crossing_band = fine ? trace_crossing_band : 0.0;
  tc_->pulse_between_bins = fine;
}

void TimeCourseSection::reset() {
  fit_step();
  time_course_reset(*tc_, step_ms_, axis_max_s_);
  directions_->reset(step_ms_, axis_max_s_);
  quality_.reset();
  flags_ = 0;
}

void TimeCourseSection::add(double fmean_hz, double fmax_hz) {
  time_course_append(*tc_, fmean_hz, fmax_hz);
  if (!robust()) directions_->append_signed(&fmax_hz, 1);
}

void TimeCourseSection::add_points(const double* fmean_hz, const double* fmax_hz, int32_t n) {
  time_course_append_points(*tc_, fmean_hz, fmax_hz, n);
  if (!robust()) directions_->append_signed(fmax_hz, n);
}

void TimeCourseSection::add_directions(const double* forward_hz, const double* reverse_hz,
                                       const double* signed_hz, int32_t n) {
  if (robust()) directions_->append(forward_hz, reverse_hz, signed_hz, n);
}

void TimeCourseSection::add_block_quality(const BlockQuality& q, double block_ms) {
  quality_.add(q, block_ms);
}

void TimeCourseSection::block_done() {
  directions_->update();
  const BeatReport& b = directions_->report();
  flags_ = orv::quality_flags(b, quality_, b.has_pulse ? b.pulse_hz : 0);
}

double TimeCourseSection::ri() const {
  return robust() ? dominant_indices(beats()).ri : tc_->ri;
}

bool TimeCourseSection::set_axis(double axis_max_s) {
  axis_max_s_ = axis_max_s;
  directions_->fit_axis(axis_max_s_);
  return time_course_fit_axis(*tc_, step_ms_, axis_max_s_);
}

PulseAnalysis::PulseAnalysis(const MeasurementState& st, const TimeCourseSection& section)
    : st_(st),
      section_(section),
      spectrum_(std::make_unique<SpecArray>()),
      work_(std::make_unique<PulseWorkspace>()) {}

void PulseAnalysis::update() {
  if (active) analyse();
}

bool PulseAnalysis::analyse() {
  // The spectrum is written only with a valid result.
  const PulseResult r = pulse_freq(section_.time_course(), section_.step_ms(), *spectrum_, *work_);
  if (r.valid) result_ = r;
  return r.valid;
}

double PulseAnalysis::axis_max_hz() const {
  const double per_block = st_.blocktime_ms > 0 ? std::trunc(1000.0 / (2.0 * st_.blocktime_ms)) : 0;
  if (section_.step_ms() < st_.blocktime_ms && per_block > 0)
    return std::min(result_.x_max_hz, per_block);
  return result_.x_max_hz;
}

namespace {

void set_text(std::string& out, const char* prefix, double x, int p, int d, char sep,
              const char* suffix) {
  out.assign(prefix);
  append_number(out, x, p, d, sep);
  out.append(suffix);
}

}  // namespace

namespace {

void write_indices(double f_sys, double f_dia, double mean, double pi, double ri, char sep,
                   SectionIndexTexts& out) {
  set_text(out.systole, "f (systole) =  ", f_sys, 5, 0, sep, " Hz");
  set_text(out.diastole, "f (diastole) = ", f_dia, 5, 0, sep, " Hz");
  set_text(out.mean, "mean[fmax]) = ", mean, 5, 0, sep, " Hz");
  set_text(out.pi, "", pi, 5, 1, sep, "");
  set_text(out.ri, "", ri, 5, 1, sep, "");
}

void append_direction(std::string& out, const char* name, const DirectionIndices& d, char sep) {
  out.append(name);
  out.append(": RI ");
  append_number(out, d.ri, 4, 2, sep);
  out.append(" PI ");
  append_number(out, d.pi, 4, 1, sep);
}

}  // namespace

void write_section_index_texts(const TimeCourseHistory& tc, char sep, SectionIndexTexts& out) {
  write_indices(tc.f_sys, tc.f_dia, tc.fmax_cycle_mean, tc.pi, tc.ri, sep, out);
  out.directions.clear();
  out.note.clear();
}

void write_section_index_texts(const TimeCourseSection& section, char sep, SectionIndexTexts& out) {
  if (!section.robust()) {
    write_section_index_texts(section.time_course(), sep, out);
  } else {
    const BeatReport& b = section.beats();
    const DirectionIndices& d = dominant_indices(b);
    write_indices(d.f_sys, d.f_dia, d.cycle_mean, d.pi, d.ri, sep, out);
    out.directions.clear();
    if (b.forward.valid && b.reverse.valid) {
      append_direction(out.directions, "towards", b.forward, sep);
      out.directions.append(" | ");
      append_direction(out.directions, "away", b.reverse, sep);
    }
  }
  write_quality_note(section.quality_flags(), out.note);
}

void write_pulse_text(const PulseResult& r, char sep, std::string& out) {
  if (r.peak_bin != 0)
    set_text(out, "pulse frequency = ", r.pulse_hz, 8, 1, sep, " [Hz]");
  else
    out.assign("pulse frequency               ");
}

void write_pulse_text(const BeatReport& r, char sep, std::string& out) {
  if (r.has_pulse)
    set_text(out, "pulse frequency = ", r.pulse_hz, 8, 1, sep, " [Hz]");
  else
    out.assign("pulse frequency               ");
}

}  // namespace orv
