// The beat analysis of a finely sampled f-max curve. Sampled every few milliseconds, the curve's
// small ripple crosses the mean many times where the waveform runs near it (after the systolic
// fall, on a dicrotic wave); every such crossing would start a half-wave of its own and pull
// the systolic and diastolic averages towards the mean. Here a crossing counts only once the
// curve has left a band around the mean on the other side.
#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/mathlib.h"
#include "analysis/time_course.h"

namespace orv {

namespace {

constexpr int32_t extreme_half = 1;  // points on each side of the averaged extremes

}  // namespace

void tc_cycles_banded(TTimeCourse& tc) {
  const int32_t count = std::clamp(tc.count, 0, spec_array_size - 1);
  if (count < 3) return;
  const double* x = tc.tc_fmax.data();
  double sum = 0, sumsq = 0;
  for (int32_t i = 0; i < count; ++i) {
    sum += x[i];
    sumsq += x[i] * x[i];
  }
  const double mean = sum / count;
  const double sdev = std::sqrt(std::fabs(sumsq - sum * sum / count) / (count - 1));
  const double band = tc.crossing_band * sdev;
  if (!std::isfinite(mean) || !std::isfinite(band) || !(sdev > 0)) return;

  // state +1 above the band, -1 below it; a half-wave runs from one change of state to the next.
  int32_t state = 0, seg_start = -1, first_rise = -1, last_rise = -1;
  double sys_sum = 0, dia_sum = 0, seg_hi = -INFINITY, seg_lo = INFINITY;
  int32_t systoles = 0, diastoles = 0;
  for (int32_t i = 0; i < count; ++i) {
    const double d = x[i] - mean;
    const int32_t next = d > band ? 1 : d < -band ? -1 : state;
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
    const int32_t a = std::max(0, i - extreme_half), b = std::min(count - 1, i + extreme_half);
    double m = 0;
    for (int32_t j = a; j <= b; ++j) m += x[j];
    m /= b - a + 1;
    seg_hi = std::max(seg_hi, m);
    seg_lo = std::min(seg_lo, m);
  }
  // The last systole starts a half-wave; whole cycles run from the first rise to it.
  double f_sys = systoles > 0 ? sys_sum / systoles : 0.0;
  double f_dia = diastoles > 0 ? dia_sum / diastoles : 0.0;
  if (std::fabs(f_dia) > std::fabs(f_sys)) std::swap(f_sys, f_dia);
  double cycle_mean = mean;
  if (first_rise >= 0 && last_rise > first_rise) {
    double s = 0;
    for (int32_t i = first_rise; i < last_rise; ++i) s += x[i];
    cycle_mean = s / (last_rise - first_rise);
  }
  store_cycle_values(tc, f_sys, f_dia, cycle_mean);
}

}  // namespace orv
