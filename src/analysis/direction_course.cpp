#include "analysis/direction_course.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/rounding.h"

namespace orv {

// Twice the points held: appends go on at the end, and only when it is reached do the points
// held move back to the front (once per capacity of points, not with every block).
struct DirectionCourse::Buffers {
  std::array<double, 2 * direction_course_max_points> forward{}, reverse{}, stronger{};
};

const DirectionIndices& dominant_indices(const BeatReport& r) {
  return r.dominant < 0 ? r.reverse : r.forward;
}

DirectionCourse::DirectionCourse()
    : buf_(std::make_unique<Buffers>()), work_(std::make_unique<BeatWorkspace>()) {}

DirectionCourse::~DirectionCourse() = default;

void DirectionCourse::reset(double step_ms, double window_s, double update_s) {
  step_ms_ = step_ms;
  update_s_ = update_s;
  start_ = 0;
  count_ = 0;
  since_analysis_ = 0;
  report_ = BeatReport{};
  fit_axis(window_s);
}

bool DirectionCourse::fit_axis(double window_s) {
  // The points of a time course on the same axis (time_course_fit_axis): intervals + 1.
  const double intervals = step_ms_ > 0 ? window_s * 1000 / step_ms_ : 0;
  int32_t points = direction_course_max_points;
  if (intervals < direction_course_max_points - 1)
    points = intervals > 0 ? round_even_i32(intervals) + 1 : 1;
  if (points == capacity_) return false;
  capacity_ = points;
  if (count_ > capacity_) {
    start_ += count_ - capacity_;
    count_ = capacity_;
  }
  return true;
}

void DirectionCourse::make_room(int32_t n) {
  if (start_ + count_ + n <= static_cast<int32_t>(buf_->forward.size())) return;
  // Only the newest points that stay are moved.
  const int32_t keep = std::max(0, std::min(count_, capacity_ - n));
  const int32_t from = start_ + count_ - keep;
  std::copy_n(buf_->forward.begin() + from, keep, buf_->forward.begin());
  std::copy_n(buf_->reverse.begin() + from, keep, buf_->reverse.begin());
  std::copy_n(buf_->stronger.begin() + from, keep, buf_->stronger.begin());
  start_ = 0;
  count_ = keep;
}

void DirectionCourse::append(const double* forward_hz, const double* reverse_hz,
                             const double* signed_hz, int32_t n) {
  if (n <= 0) return;
  // More points than the course holds: only the newest count.
  if (n > capacity_) {
    forward_hz += n - capacity_;
    reverse_hz += n - capacity_;
    if (signed_hz != nullptr) signed_hz += n - capacity_;
    n = capacity_;
  }
  make_room(n);
  const int32_t at = start_ + count_;
  std::copy_n(forward_hz, n, buf_->forward.begin() + at);
  std::copy_n(reverse_hz, n, buf_->reverse.begin() + at);
  if (signed_hz != nullptr) {
    std::copy_n(signed_hz, n, buf_->stronger.begin() + at);
  } else {
    std::fill_n(buf_->stronger.begin() + at, n, 0.0);
  }
  count_ += n;
  if (count_ > capacity_) {
    start_ += count_ - capacity_;
    count_ = capacity_;
  }
  since_analysis_ += n;
}

void DirectionCourse::append_signed(const double* fmax_hz, int32_t n) {
  if (n <= 0) return;
  if (n > capacity_) {
    fmax_hz += n - capacity_;
    n = capacity_;
  }
  make_room(n);
  const int32_t at = start_ + count_;
  for (int32_t i = 0; i < n; ++i) {
    const double f = fmax_hz[i];
    buf_->forward[static_cast<size_t>(at + i)] = f > 0 ? f : 0.0;
    buf_->reverse[static_cast<size_t>(at + i)] = f < 0 ? -f : 0.0;
    buf_->stronger[static_cast<size_t>(at + i)] = f;
  }
  count_ += n;
  if (count_ > capacity_) {
    start_ += count_ - capacity_;
    count_ = capacity_;
  }
  since_analysis_ += n;
}

bool DirectionCourse::update() {
  const int32_t due =
      step_ms_ > 0
          ? std::max(1, static_cast<int32_t>(std::ceil(update_s_ * 1000 / step_ms_ - 1e-9)))
          : 1;
  if (since_analysis_ < due) return false;
  analyse();
  return true;
}

void DirectionCourse::analyse() {
  if (since_analysis_ == 0) return;
  since_analysis_ = 0;
  analyse_beats(forward(), reverse(), stronger(), count_, step_ms_ / 1000, report_, *work_);
}

const double* DirectionCourse::forward() const {
  return buf_->forward.data() + start_;
}

const double* DirectionCourse::reverse() const {
  return buf_->reverse.data() + start_;
}

const double* DirectionCourse::stronger() const {
  return buf_->stronger.data() + start_;
}

}  // namespace orv
