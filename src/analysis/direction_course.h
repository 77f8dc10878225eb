#pragma once
// The f-max course of each direction (magnitudes, 0 where no flow goes that way) over the time
// axis of a time course, and the robust beat analysis of it (robust_beats.h). The analysis
// runs over the whole course, so it runs only once beat_update_s of new course time has come
// in (or when asked): a block adds a few points, and analysing thousands of points for each
// would cost more than the block's own evaluation. Fixed buffers, allocated once.
#include <cstdint>
#include <memory>

#include "analysis/robust_beats.h"

namespace orv {

// Course time between two beat analyses of the windows: the indices and flags they show
// follow within a quarter second.
constexpr double beat_update_s = 0.25;
// Points the course holds at most (the beat analysis takes up to 8192).
constexpr int32_t direction_course_max_points = 8192;

// The values of the direction the main values come from (BeatReport::dominant).
const DirectionIndices& dominant_indices(const BeatReport& r);

class DirectionCourse {
 public:
  DirectionCourse();
  ~DirectionCourse();
  DirectionCourse(const DirectionCourse&) = delete;
  DirectionCourse& operator=(const DirectionCourse&) = delete;

  // Empties the course and fits it to the axis: round(window_s / step) + 1 points, at most
  // direction_course_max_points. The report becomes empty. update_s: the course time between
  // two beat analyses of update().
  void reset(double step_ms, double window_s, double update_s = beat_update_s);
  // The axis changed: the capacity follows (the oldest points beyond it are dropped). True when
  // it changed.
  bool fit_axis(double window_s);

  // Appends n points of each direction (dropping the oldest beyond the capacity). signed_hz:
  // the same points' signed f-max, whose sign tells the side with more power in the band (the
  // beat analysis' signed course takes that side); null: not known.
  void append(const double* forward_hz, const double* reverse_hz, const double* signed_hz,
              int32_t n);
  void append(const double* forward_hz, const double* reverse_hz, int32_t n) {
    append(forward_hz, reverse_hz, nullptr, n);
  }
  // Appends n signed f-max values (the dominant direction, its sign the direction), split by
  // sign: the standard evaluation's course.
  void append_signed(const double* fmax_hz, int32_t n);

  // Runs the beat analysis when update_s of course time came in since the last one; true when
  // it ran. Allocates nothing.
  bool update();
  // Runs it now on the course so far (only when points came in since the last one).
  void analyse();

  const BeatReport& report() const { return report_; }
  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  double step_ms() const { return step_ms_; }
  const double* forward() const;  // count() points, oldest first
  const double* reverse() const;
  const double* stronger() const;  // the side with more power: > 0 towards, < 0 away, 0 unknown

 private:
  struct Buffers;
  void make_room(int32_t n);

  std::unique_ptr<Buffers> buf_;
  std::unique_ptr<BeatWorkspace> work_;
  BeatReport report_;
  double step_ms_ = 0;
  double update_s_ = beat_update_s;
  int32_t capacity_ = 1;
  int32_t start_ = 0;  // first point in the buffers
  int32_t count_ = 0;
  int32_t since_analysis_ = 0;  // points appended since the last analysis
};

}  // namespace orv
