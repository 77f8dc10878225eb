#include "analysis/robust_beats.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// With fewer points per period the systolic peak (about a tenth of the cycle) falls between the
// points in most beats: at 10 points f_sys comes out 4 % low on a steady rhythm and 8 % low on
// one whose beats vary by 3 %, and RI and PI follow. The indices would describe the sampling.
// Sampled at a random phase, the synthesiser's systolic peak (a tenth of the cycle up, two down)
// loses on average 13 % at 6 points a beat, 7 % at 8, 5.1 % at 10, 3.6 % at 12, 2 % at 16: 12 is
// the fewest whose loss stays inside the 5 % goal for f_sys. The standard evaluation's block
// course has about 10 at 25 kHz and 72/min (f_sys 4-8 % low in docs/accuracy.md) and 12 at
// 60/min, so its summaries there carry the flag for good reason.
constexpr double min_points_per_beat = 12;
// Without a pulse, the points per beat are judged at a resting heart rate.
constexpr double typical_pulse_hz = 1.25;
// The upstrokes are found on the course after a running median whose half-width is the period
// over this (none below 64 points a period, where it would clip the systolic peak), so a stray
// value cannot pose as the steepest rise of a cycle.
constexpr double points_per_median_point = 64;
constexpr int32_t max_median_half = 2;
// The rise of an upstroke is measured across this share of the period on each side.
constexpr double rise_span = 1.0 / 25;
// An upstroke is the steepest rise within this share of the period on either side, so a
// second, smaller rise in the cycle (a dicrotic or an atrial wave) starts no cycle of its own.
constexpr double upstroke_reach = 0.6;
// Rises below this share of the typical upstroke are no upstrokes (noise while flow stops).
constexpr double min_rise_share = 0.3;
// A whole cycle lasts at most this many periods (a longer one spans a missed beat).
constexpr double max_cycle_periods = 1.5;
// The values come from the median cycle: the cycles, aligned on their upstrokes, are overlaid
// and each point of it takes the median over them. The extremes of each single cycle would
// follow the jitter of a densely sampled course out (the lowest of a hundred diastolic points
// lies well below the diastolic level); the median over the cycles keeps what every beat has at
// the same place (the systolic peak, a reverse-flow dip) and drops what differs from beat to
// beat, a stray spike or a dropout included. The median cycle starts this share of the period
// before the upstroke, where the previous cycle's end diastole lies.
constexpr double before_upstroke = 0.25;
// Below this many points per period the cycles cannot be aligned closer than a point, and a
// point is a large share of the systolic peak: each cycle then gives its largest point within
// one point of each offset to the systolic side of the median cycle (the end diastole is flat;
// the smallest of three points would follow the jitter down).
constexpr double aligned_points = 48;
// Far above it a point is a small share of any feature of the beat, and the median cycle is
// smoothed over the period over this many points on either side: the extremes of a course of
// a few hundred points a period would otherwise still follow its jitter.
constexpr double points_per_smoothed_point = 200;
// Fewer whole cycles than this give no values (a median needs a few to drop a stray one).
constexpr int32_t min_cycles = 3;
// A direction's course counts as pulsatile when it correlates with itself one period later at
// least this well (a course of stray noise points does not; an irregular rhythm still does).
constexpr double min_periodicity = 0.2;
// Bidirectional: the weaker direction reaches this share of the dominant's systolic f-max in at
// least this share of the dominant's cycles. Below a third of the systolic f-max lie what a
// dominant flow leaves on the other side (residual wall echo near 0 Hz, the low edge of a
// mirror image); a second jet or a reverse phase of a triphasic flow reaches it every beat.
constexpr double bidirectional_fmax_share = 0.3;
constexpr double bidirectional_cycle_share = 0.5;

// Copies the newest n points, values that are not finite or below 0 as 0; returns their sum.
double clean_copy(const double* src, int32_t n, double* dst) {
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double v = src[i];
    dst[i] = std::isfinite(v) && v > 0 ? v : 0.0;
    sum += dst[i];
  }
  return sum;
}

double median3(double a, double b, double c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The median of five without branches: the smaller of two pairs' minima lies below the median,
// the larger of their maxima above it; the median of the other three is the median of all five.
double median5(double a, double b, double c, double d, double e) {
  return median3(std::max(std::min(a, b), std::min(c, d)), std::min(std::max(a, b), std::max(c, d)),
                 e);
}

// Running median over 2h + 1 points (h = 0, 1 or 2; fewer points at the ends) of x into y.
void running_median(const double* x, int32_t n, int32_t h, double* y) {
  if (h <= 0 || n < 2 * h + 1) {
    std::copy(x, x + n, y);
    return;
  }
  for (int32_t i = h; i < n - h; ++i) {
    y[i] = h == 1 ? median3(x[i - 1], x[i], x[i + 1])
                  : median5(x[i - 2], x[i - 1], x[i], x[i + 1], x[i + 2]);
  }
  for (const int32_t i : {0, n - 1}) y[i] = x[i];
  if (h == 2) {
    y[1] = median3(x[0], x[1], x[2]);
    y[n - 2] = median3(x[n - 3], x[n - 2], x[n - 1]);
  }
}

// The largest of x over [i - reach, i + reach] (within 0..n-1) for every i, in blocks of the
// window's length (van Herk, Gil and Werman): a window spans the end of one block and the start
// of the next, so the largest values from a point to its block's end (behind) and from a block's
// start to a point (ahead) give it; ahead and behind are scratch.
void sliding_max(const double* x, int32_t n, int32_t reach, double* out, double* ahead,
                 double* behind) {
  const int32_t w = 2 * reach + 1;
  for (int32_t start = 0; start < n; start += w) {
    const int32_t end = std::min(n, start + w);
    ahead[start] = x[start];
    for (int32_t i = start + 1; i < end; ++i) ahead[i] = std::max(ahead[i - 1], x[i]);
    behind[end - 1] = x[end - 1];
    for (int32_t i = end - 2; i >= start; --i) behind[i] = std::max(behind[i + 1], x[i]);
  }
  // A whole window within one block is that block (behind and ahead agree); a window cut at the
  // first point lies within the first block, one cut at the last point may lie within the last.
  const int32_t first_whole = std::min(reach, n), last_whole = std::max(first_whole, n - reach);
  for (int32_t i = 0; i < first_whole; ++i) out[i] = ahead[std::min(n - 1, i + reach)];
  for (int32_t i = first_whole; i < last_whole; ++i)
    out[i] = std::max(behind[i - reach], ahead[i + reach]);
  for (int32_t i = last_whole; i < n; ++i) {
    const int32_t lo = std::max(0, i - reach);
    out[i] = lo / w == (n - 1) / w ? behind[lo] : std::max(behind[lo], ahead[n - 1]);
  }
}

double median(const double* x, int32_t len, double* scratch) {
  std::copy(x, x + len, scratch);
  double* mid = scratch + len / 2;
  std::nth_element(scratch, mid, scratch + len);
  if (len % 2 == 1) return *mid;
  return 0.5 * (*mid + *std::max_element(scratch, mid));
}

int32_t median_half(double period) {
  return std::min(max_median_half, static_cast<int32_t>(period / points_per_median_point));
}

// The whole cycles of one course x with the period (in points), each from one systolic upstroke
// to the next, with their largest f-max; c.smooth is x without stray values (the median cycle
// drops them by itself, the upstrokes and the cycles' maxima need it).
void find_cycles(const double* x, int32_t n, double period, DirectionCycles& c, BeatWorkspace& ws) {
  c.cycles = 0;
  double* y = c.smooth.data();
  running_median(x, n, median_half(period), y);

  const int32_t span = std::max(1, static_cast<int32_t>(std::lround(rise_span * period)));
  double* rise = ws.rise.data();
  for (int32_t i = 0; i < n; ++i) rise[i] = y[std::min(n - 1, i + span)] - y[std::max(0, i - span)];
  const int32_t reach = std::max(1, static_cast<int32_t>(std::lround(upstroke_reach * period)));
  sliding_max(rise, n, reach, ws.rise_max.data(), ws.ahead.data(), ws.behind.data());

  // Upstrokes: the steepest rise of their neighbourhood, the first of equals.
  int32_t* up = ws.upstrokes.data();
  int32_t ups = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (rise[i] > 0 && rise[i] == ws.rise_max[i] && (ups == 0 || i - up[ups - 1] > reach))
      up[ups++] = i;
  }
  if (ups < 2) return;
  for (int32_t k = 0; k < ups; ++k) ws.scratch[k] = rise[up[k]];
  const double typical_rise = median(ws.scratch.data(), ups, ws.rise_max.data());
  int32_t kept = 0;
  for (int32_t k = 0; k < ups; ++k)
    if (rise[up[k]] >= min_rise_share * typical_rise) up[kept++] = up[k];
  for (int32_t k = 0; k + 1 < kept && c.cycles < robust_beats_max_cycles; ++k) {
    if (up[k + 1] - up[k] > max_cycle_periods * period) continue;
    c.start[c.cycles] = up[k];
    c.end[c.cycles] = up[k + 1];
    c.sys[c.cycles] = *std::max_element(y + up[k], y + up[k + 1]);
    ++c.cycles;
  }
}

// The indices of the course y (n points) over the cycles c: the extremes of its median cycle
// and the median of the cycles' means. RI and PI are worked out from these, so they agree with
// the f_sys, f_dia and mean shown beside them.
DirectionIndices indices(const double* y, int32_t n, double period, const DirectionCycles& c,
                         double periodicity, BeatWorkspace& ws) {
  DirectionIndices d;
  const int32_t before = static_cast<int32_t>(std::ceil(before_upstroke * period));
  const int32_t after = static_cast<int32_t>(std::ceil((1 - before_upstroke) * period));
  int32_t* starts = ws.upstrokes.data();  // of the cycles whose window lies within the course
  int32_t count = 0;
  for (int32_t k = 0; k < c.cycles; ++k) {
    if (c.start[k] - before < 0 || c.start[k] + after > n - 1) continue;
    double sum = 0;
    for (int32_t i = c.start[k]; i < c.end[k]; ++i) sum += y[i];
    ws.means[count] = sum / (c.end[k] - c.start[k]);
    starts[count++] = c.start[k];
  }
  d.cycles = count;
  if (count < min_cycles) return d;
  d.cycle_mean = median(ws.means.data(), count, ws.scratch.data());
  // The median cycle, and its upper curve: with the alignment tolerance each cycle gives its
  // largest point within that reach of the offset.
  const int32_t reach = period < aligned_points ? 1 : 0;
  const int32_t len = before + after + 1;
  double* upper = ws.upper.data();
  double* lower = ws.lower.data();
  double* values = ws.values.data();
  for (int32_t j = 0; j < len; ++j) {
    for (int32_t k = 0; k < count; ++k) values[k] = y[starts[k] - before + j];
    lower[j] = median(values, count, ws.scratch.data());
    if (reach == 0) {
      upper[j] = lower[j];
      continue;
    }
    for (int32_t k = 0; k < count; ++k) {
      const int32_t at = starts[k] - before + j;
      values[k] =
          *std::max_element(y + std::max(0, at - reach), y + std::min(n - 1, at + reach) + 1);
    }
    upper[j] = median(values, count, ws.scratch.data());
  }
  const int32_t h = static_cast<int32_t>(period / points_per_smoothed_point);
  double hi = -INFINITY, lo = INFINITY;
  for (int32_t j = 0; j < len; ++j) {
    const int32_t a = std::max(0, j - h), b = std::min(len - 1, j + h);
    double su = 0, sl = 0;
    for (int32_t i = a; i <= b; ++i) {
      su += upper[i];
      sl += lower[i];
    }
    hi = std::max(hi, su / (b - a + 1));
    lo = std::min(lo, sl / (b - a + 1));
  }
  d.f_sys = hi;
  d.f_dia = lo;
  if (d.f_sys > 0) d.ri = (d.f_sys - d.f_dia) / d.f_sys;
  if (d.cycle_mean > 0) d.pi = (d.f_sys - d.f_dia) / d.cycle_mean;
  d.valid = d.f_sys > 0 && d.cycle_mean > 0 && periodicity >= min_periodicity;
  return d;
}

// Whether the weaker course carries pulsatile flow in most of the dominant's cycles.
bool carries_flow_too(const DirectionCycles& dominant, const DirectionCycles& weaker,
                      double weaker_periodicity) {
  if (dominant.cycles < min_cycles || weaker_periodicity < min_periodicity) return false;
  int32_t with_flow = 0;
  for (int32_t k = 0; k < dominant.cycles; ++k) {
    const double* w = weaker.smooth.data();
    const double hi = *std::max_element(w + dominant.start[k], w + dominant.end[k]);
    if (hi >= bidirectional_fmax_share * dominant.sys[k]) ++with_flow;
  }
  return with_flow >= bidirectional_cycle_share * dominant.cycles;
}

// Both directions' indices. Each direction's own course gives its values; but a dominant flow
// whose other side carries only a brief flow each beat (a reverse dip after systole, too weak to
// count as bidirectional) takes that flow as negative, as the signed f-max of the standard
// evaluation does: its f_dia may then lie below 0 and its RI above 1. At each point the side with
// more power in its band gives the signed value (weak_stronger[i] > 0: the weaker direction's
// side; 0: not known, the side reaching further from 0 Hz), not the difference of both: a dip
// of a few tens of ms fits into one point's 20-25 ms of windows, which hold the flow on both
// sides of the crossing; the difference cancels most of the dip, and at a high SNR the edge of
// the flow that passed within the windows reaches as far as the dip's (RI 0.1-0.3 too low).
// The signed course is taken however weakly the other side repeats: a dip of a few points a
// cycle that jitter by a point correlates poorly one period later, and other-side points at
// random moments do not move the median cycle anyway.
void direction_indices(const double* dom, const double* weak, const double* weak_stronger,
                       int32_t n, double period, double dom_periodicity, double weak_periodicity,
                       DirectionCycles& dc, DirectionCycles& wc, DirectionIndices& dom_out,
                       DirectionIndices& weak_out, bool& bidirectional, BeatWorkspace& ws) {
  find_cycles(dom, n, period, dc, ws);
  find_cycles(weak, n, period, wc, ws);
  bidirectional = carries_flow_too(dc, wc, weak_periodicity);
  const double* dom_course = dom;
  if (!bidirectional) {
    for (int32_t i = 0; i < n; ++i) {
      const double s = weak_stronger != nullptr ? weak_stronger[i] : 0.0;
      const bool weak_side = s > 0 || (s == 0 && weak[i] > dom[i]);
      ws.signed_course[i] = weak_side ? -weak[i] : dom[i];
    }
    dom_course = ws.signed_course.data();
  }
  dom_out = indices(dom_course, n, period, dc, dom_periodicity, ws);
  weak_out = indices(weak, n, period, wc, weak_periodicity, ws);
}

}  // namespace

void analyse_beats(const double* forward, const double* reverse, int32_t n, double step_s,
                   BeatReport& out, BeatWorkspace& ws) {
  analyse_beats(forward, reverse, nullptr, n, step_s, out, ws);
}

void analyse_beats(const double* forward, const double* reverse, const double* stronger, int32_t n,
                   double step_s, BeatReport& out, BeatWorkspace& ws) {
  out = BeatReport{};
  if (n <= 0 || !(step_s > 0) || !std::isfinite(step_s)) return;
  const int32_t offset = std::max(0, n - robust_beats_max_points);
  n -= offset;
  const double sum_f = clean_copy(forward + offset, n, ws.forward.data());
  const double sum_r = clean_copy(reverse + offset, n, ws.reverse.data());
  out.dominant = sum_r > sum_f ? -1 : 1;
  // Which side holds more power, seen from the weaker direction's side (+1: it does).
  const double* weak_stronger = nullptr;
  if (stronger != nullptr) {
    for (int32_t i = 0; i < n; ++i) {
      const double s = stronger[offset + i];
      double w = 0;  // not known
      if (std::isfinite(s) && s != 0) w = (s > 0) == (out.dominant < 0) ? 1 : -1;
      ws.weak_stronger[i] = w;
    }
    weak_stronger = ws.weak_stronger.data();
  }

  const PulseEstimate pulse =
      estimate_pulse(ws.forward.data(), ws.reverse.data(), n, step_s, ws.pulse);
  out.has_pulse = pulse.found;
  out.pulse_hz = pulse.found ? pulse.hz : 0.0;
  out.pulse_uncertain = pulse.found && pulse.uncertain;
  const double period = 1.0 / ((pulse.found ? pulse.hz : typical_pulse_hz) * step_s);
  out.too_few_points_per_beat = period < min_points_per_beat;
  if (!pulse.found || out.too_few_points_per_beat) return;

  if (out.dominant > 0) {
    direction_indices(ws.forward.data(), ws.reverse.data(), weak_stronger, n, period,
                      pulse.periodicity_forward, pulse.periodicity_reverse, ws.cycles_f,
                      ws.cycles_r, out.forward, out.reverse, out.bidirectional, ws);
  } else {
    direction_indices(ws.reverse.data(), ws.forward.data(), weak_stronger, n, period,
                      pulse.periodicity_reverse, pulse.periodicity_forward, ws.cycles_r,
                      ws.cycles_f, out.reverse, out.forward, out.bidirectional, ws);
  }
}

}  // namespace orv
