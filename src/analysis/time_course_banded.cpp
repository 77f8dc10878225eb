// The beat analysis of a finely sampled f-max curve. Sampled every few milliseconds, the curve's
// small ripple crosses the mean many times where the waveform runs near it (after the systolic
// fall, on a dicrotic wave); every such crossing would start a half-wave of its own and pull
// the systolic and diastolic averages towards the mean. Here a crossing counts only once the
// curve has left a band around the mean on the other side.
//
// The systolic and diastolic values are the extremes of the median cycle: the cycles, aligned
// on their systolic rise, are overlaid and each point of the cycle takes the median over them.
// The extremes of each single cycle of a densely sampled, jittering curve would follow its
// jitter out (the lowest of a hundred diastolic points lies well below the diastolic level);
// the median over the cycles keeps the brief features that every cycle has at the same place
// (the systolic peak, a reverse-flow dip) and drops what differs from cycle to cycle.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "analysis/mathlib.h"
#include "analysis/time_course.h"
#include "analysis/vector_clones.h"

namespace orv {

namespace {

constexpr int32_t extreme_half = 1;  // points on each side of the averaged extremes
// Rises kept for the median cycle (5 Hz over the longest history of about 42 s needs 210).
constexpr int32_t max_rises = 256;
// The median cycle needs this many cycles; with fewer, the averaged extremes of the half-waves.
constexpr int32_t min_overlaid_cycles = 3;
// Share of the cycle overlaid before the rise: the end of diastole lies just before it.
constexpr double before_rise = 0.25;

// Up to this many cycles the median of a point goes by insertion sort, started from the order
// of the point before (neighbouring points of a cycle lie close together, so that order is
// nearly right and the sort nearly a single pass); more go by the standard selection.
constexpr int32_t sorted_median_max = 64;

// The medians over the cycles point by point, as std::nth_element gives them: the middle
// value, or for even n the mean of the middle two (upper + lower). Equal values that are not 0
// have the same bits, so any exact ordering gives the same result; a point with a zero (+0 and
// -0 compare equal) or NaN (compares with nothing) takes the standard selection.
class CycleMedian {
 public:
  explicit CycleMedian(int32_t n) : n_(n) {
    for (int32_t k = 0; k < n; ++k) order_[k] = k;
  }
  // The median of v[0..n-1] (nth_element's reordering happens in a copy; v stays).
  double operator()(const double* v) {
    bool plain = n_ <= sorted_median_max;
    for (int32_t i = 0; plain && i < n_; ++i) plain = v[i] != 0 && v[i] == v[i];
    if (!plain) {
      std::copy(v, v + n_, tmp_.begin());
      double* m = tmp_.data() + n_ / 2;
      std::nth_element(tmp_.data(), m, tmp_.data() + n_);
      return n_ % 2 == 1 ? *m : (*m + *std::max_element(tmp_.data(), m)) / 2;
    }
    // The values in the last order, then sorted along with their cycles.
    for (int32_t i = 0; i < n_; ++i) sorted_[i] = v[order_[i]];
    for (int32_t i = 1; i < n_; ++i) {
      const int32_t o = order_[i];
      const double x = sorted_[i];
      int32_t j = i;
      for (; j > 0 && x < sorted_[j - 1]; --j) {
        sorted_[j] = sorted_[j - 1];
        order_[j] = order_[j - 1];
      }
      sorted_[j] = x;
      order_[j] = o;
    }
    const double upper = sorted_[n_ / 2];
    return n_ % 2 == 1 ? upper : (upper + sorted_[n_ / 2 - 1]) / 2;
  }

 private:
  int32_t n_;
  std::array<int32_t, max_rises> order_;
  std::array<double, max_rises> sorted_;
  std::array<double, max_rises> tmp_;
};

// means[i] = (0 + x[i - 1] + x[i] + x[i + 1]) / 3 for i = from..to - 1, added in that order
// (the 0 as in the general sum: it turns a -0 into +0). Groups of four written out, so that the
// compiler makes vector operations of them.
static_assert(extreme_half == 1);
ORV_VECTOR_CLONES void mean_of_three(const double* __restrict x, double* __restrict means,
                                     int32_t from, int32_t to) {
  auto one = [&](int32_t i) { means[i] = (((0.0 + x[i - 1]) + x[i]) + x[i + 1]) / 3; };
  int32_t i = from;
  for (; i + 4 <= to; i += 4)
    for (int32_t l = 0; l < 4; ++l) one(i + l);
  for (; i < to; ++i) one(i);
}

// x at the fractional index t (0 <= t <= count - 1), linearly interpolated.
double at_fraction(const double* x, int32_t count, double t) {
  const int32_t i = std::clamp(static_cast<int32_t>(t), 0, count - 2);
  const double f = t - i;
  return x[i] + f * (x[i + 1] - x[i]);
}

// The extremes of the median cycle; false when too few cycles fit into the series.
bool median_cycle_extremes(const double* x, int32_t count, const double* rises, int32_t n_rises,
                           double* curve, double& hi, double& lo) {
  if (n_rises < 2) return false;
  std::array<double, max_rises> periods{};
  for (int32_t k = 0; k + 1 < n_rises; ++k) periods[k] = rises[k + 1] - rises[k];
  double* mid = periods.data() + (n_rises - 1) / 2;
  std::nth_element(periods.data(), mid, periods.data() + n_rises - 1);
  const double period = *mid;
  const int32_t before = static_cast<int32_t>(std::ceil(before_rise * period));
  const int32_t after = static_cast<int32_t>(std::ceil((1.0 - before_rise) * period));
  int32_t first = 0, last = n_rises - 1;  // the rises whose cycle lies within the series
  while (first <= last && rises[first] - before < 0) ++first;
  while (last >= first && rises[last] + after > count - 1) --last;
  const int32_t cycles = last - first + 1;
  if (cycles < min_overlaid_cycles) return false;
  const int32_t len = before + after + 1;
  std::array<double, max_rises> values{};
  CycleMedian median(cycles);
  for (int32_t j = 0; j < len; ++j) {
    for (int32_t k = 0; k < cycles; ++k)
      values[k] = at_fraction(x, count, rises[first + k] - before + j);
    curve[j] = median(values.data());
  }
  // The median over the cycles has taken out the jitter: its plain extremes are the values.
  hi = *std::max_element(curve, curve + len);
  lo = *std::min_element(curve, curve + len);
  return std::isfinite(hi) && std::isfinite(lo);
}

// The extremes of the curve are taken of its mean over 2 extreme_half + 1 points (fewer at the
// ends): means[i] for i = 0..count-1. The sum starts from 0 and adds the points in order.
void mean_over_neighbours(const double* x, int32_t count, double* means) {
  auto one = [&](int32_t i) {
    const int32_t a = std::max(0, i - extreme_half), b = std::min(count - 1, i + extreme_half);
    double m = 0;
    for (int32_t j = a; j <= b; ++j) m += x[j];
    means[i] = m / (b - a + 1);
  };
  const int32_t inner_end = count - extreme_half;  // whole neighbourhoods: extreme_half..end - 1
  if (inner_end <= extreme_half) {
    for (int32_t i = 0; i < count; ++i) one(i);
    return;
  }
  for (int32_t i = 0; i < extreme_half; ++i) one(i);
  mean_of_three(x, means, extreme_half, inner_end);
  for (int32_t i = inner_end; i < count; ++i) one(i);
}

// The values time_course_cycles_banded stores for the series x[0..count-1]; curve and means
// are scratch.
CycleStore banded_cycle_store(const double* x, int32_t count, double crossing_band, double* curve,
                              double* means) {
  if (count < 3) return CycleStore{};
  double sum = 0, sumsq = 0;
  for (int32_t i = 0; i < count; ++i) {
    sum += x[i];
    sumsq += x[i] * x[i];
  }
  const double mean = sum / count;
  const double sdev = std::sqrt(std::fabs(sumsq - sum * sum / count) / (count - 1));
  const double band = crossing_band * sdev;
  if (!std::isfinite(mean) || !std::isfinite(band) || !(sdev > 0)) return CycleStore{};

  // state +1 above the band, -1 below it; a half-wave runs from one change of state to the next.
  int32_t state = 0, seg_start = -1, first_rise = -1, last_rise = -1;
  double sys_sum = 0, dia_sum = 0, seg_hi = -INFINITY, seg_lo = INFINITY;
  int32_t systoles = 0, diastoles = 0;
  // Where the curve rises through the upper edge of the band (fractional index): the systolic
  // rise is the steepest part of the cycle, so the cycles line up best there.
  std::array<double, max_rises> rises{};
  int32_t n_rises = 0;
  mean_over_neighbours(x, count, means);
  for (int32_t i = 0; i < count; ++i) {
    const double d = x[i] - mean;
    const int32_t next = d > band ? 1 : d < -band ? -1 : state;
    if (next > 0 && state < 0 && i > 0 && n_rises < max_rises) {
      const double up = mean + band, step = x[i] - x[i - 1];
      rises[n_rises++] = step > 0 ? i - std::clamp((x[i] - up) / step, 0.0, 1.0) : i;
    }
    if (next != state) {
      if (state != 0 && seg_start >= 0) {  // a complete half-wave ends here
        if (state > 0) {
          sys_sum += seg_hi;
          ++systoles;
          last_rise = seg_start;
        } else {
          dia_sum += seg_lo;
          ++diastoles;
        }
      }
      if (state != 0) {
        seg_start = i;
        if (next > 0 && first_rise < 0) first_rise = i;
      }
      state = next;
      seg_hi = -INFINITY;
      seg_lo = INFINITY;
    }
    // The extremes of the curve averaged over a few points: a densely sampled curve jitters, and
    // the plain largest and smallest points would follow its jitter out.
    const double m = means[i];
    seg_hi = std::max(seg_hi, m);
    seg_lo = std::min(seg_lo, m);
  }
  // The last systole starts a half-wave; whole cycles run from the first rise to it.
  double f_sys = systoles > 0 ? sys_sum / systoles : 0.0;
  double f_dia = diastoles > 0 ? dia_sum / diastoles : 0.0;
  double hi = 0, lo = 0;
  if (median_cycle_extremes(x, count, rises.data(), n_rises, curve, hi, lo)) {
    f_sys = hi;
    f_dia = lo;
  }
  if (std::fabs(f_dia) > std::fabs(f_sys)) std::swap(f_sys, f_dia);
  double cycle_mean = mean;
  if (first_rise >= 0 && last_rise > first_rise) {
    double s = 0;
    for (int32_t i = first_rise; i < last_rise; ++i) s += x[i];
    cycle_mean = s / (last_rise - first_rise);
  }
  return cycle_store(f_sys, f_dia, cycle_mean);
}

}  // namespace

void time_course_cycles_banded(TimeCourseHistory& tc) {
  const int32_t count = std::clamp(tc.count, 0, spec_array_size - 1);
  apply_cycle_store(tc, banded_cycle_store(tc.fmax_series.data(), count, tc.crossing_band,
                                           tc.work_series.data(), tc.work_dev.data()));
}

void time_course_append_points(TimeCourseHistory& tc, const double* fmean_hz, const double* fmax_hz,
                               int32_t n) {
  // The points go in after the history as the first append leaves it, all at once; the series
  // after point j is then the newest capacity + 1 of them, ending at base + j.
  time_course_keep_newest(tc, tc.capacity);
  const int32_t base = tc.count;
  if (!(tc.crossing_band > 0) || n < 2 || base + n > spec_array_size - 1) {
    for (int32_t j = 0; j < n; ++j) time_course_append(tc, fmean_hz[j], fmax_hz[j]);
    return;
  }
  std::copy(fmean_hz, fmean_hz + n, tc.fmean_series.begin() + base);
  std::copy(fmax_hz, fmax_hz + n, tc.fmax_series.begin() + base);
  const int32_t full = tc.capacity + 1;
  const auto series_len = [&](int32_t j) { return std::min(base + j + 1, full); };
  const auto store_after = [&](int32_t j) {
    const int32_t len = series_len(j);
    return banded_cycle_store(tc.fmax_series.data() + base + j + 1 - len, len, tc.crossing_band,
                              tc.work_series.data(), tc.work_dev.data());
  };
  // Each value is the one the newest analysis that set it gave.
  const CycleStore last = store_after(n - 1);
  CycleStore values = last, pi = last, ri = last;
  for (int32_t j = n - 2; j >= 0 && !(values.values && pi.has_pi && ri.has_ri); --j) {
    const CycleStore s = store_after(j);
    if (!values.values && s.values) values = s;
    if (!pi.has_pi && s.has_pi) pi = s;
    if (!ri.has_ri && s.has_ri) ri = s;
  }
  CycleStore merged = values;
  merged.has_pi = pi.has_pi;
  merged.pi = pi.pi;
  merged.has_ri = ri.has_ri;
  merged.ri = ri.ri;
  apply_cycle_store(tc, merged);

  // The newest capacity + 1 points to the front; the entries past them become 0.
  tc.count = base + n;
  time_course_keep_newest(tc, series_len(n - 1));
}

}  // namespace orv
