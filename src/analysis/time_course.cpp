#include "analysis/time_course.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "analysis/fft.h"
#include "analysis/mathlib.h"
#include "analysis/rounding.h"

namespace orv {

namespace {

// Every walk of the beat analysis ends within two entries past the newest point.
constexpr int32_t zero_tail = 3;
constexpr int32_t max_points = spec_array_size - zero_tail;

// The f-max series with the entries past the newest read as 0 (the analyses count the entry
// past the newest as 0), in a fixed scratch array. Only the part the analyses read is written.
const SpecArray& series_with_zero_tail(const TimeCourseHistory& tc, int32_t n, SpecArray& scratch) {
  std::copy(tc.fmax_series.begin(), tc.fmax_series.begin() + n, scratch.begin());
  std::fill(scratch.begin() + n, scratch.begin() + n + zero_tail, 0.0);
  return scratch;
}

// The fine trace follows the sharp systolic rise and a brief reverse-flow dip, so the curve's
// second or third harmonic can outgrow its fundamental. A peak at a half or a third of the
// largest one that still counts and reaches this share of it is the fundamental.
constexpr double fundamental_share = 0.5;

int32_t fundamental_bin(const SpecArray& spectrum, int32_t k, int32_t q, double counts) {
  for (const int32_t divisor : {3, 2}) {
    const int32_t centre = static_cast<int32_t>(std::lround(static_cast<double>(k) / divisor));
    const int32_t lo = std::max(1, centre - 2), hi = std::min(q - 1, centre + 2);
    int32_t j = lo;
    for (int32_t i = lo; i <= hi; ++i)
      if (spectrum[i] > spectrum[j]) j = i;
    const bool local_peak = j > lo && j < hi;
    if (local_peak && spectrum[j] >= counts && spectrum[j] >= fundamental_share * spectrum[k])
      return j;
  }
  return k;
}

}  // namespace

void time_course_reset(TimeCourseHistory& tc, double blocktime_ms, double x_axis_max_s) {
  tc.reserved = false;
  tc.count = 0;
  tc.fmean_series.fill(0.0);
  tc.fmax_series.fill(0.0);
  time_course_fit_axis(tc, blocktime_ms, x_axis_max_s);
}

bool time_course_fit_axis(TimeCourseHistory& tc, double blocktime_ms, double x_axis_max_s) {
  tc.dt_s = static_cast<float>(blocktime_ms / 1000.0);
  const double intervals = x_axis_max_s / static_cast<double>(tc.dt_s);
  int32_t n = 0;
  if (intervals >= time_course_capacity_limit) {
    n = time_course_capacity_limit;
  } else if (intervals > 0) {
    n = round_even_i32(intervals);
  }
  if (n == tc.capacity) return false;
  tc.capacity = n;
  return true;
}

void time_course_keep_newest(TimeCourseHistory& tc, int32_t keep) {
  if (tc.count <= keep) return;
  const int32_t d = tc.count - keep;
  std::copy(tc.fmean_series.begin() + d, tc.fmean_series.begin() + tc.count,
            tc.fmean_series.begin());
  std::copy(tc.fmax_series.begin() + d, tc.fmax_series.begin() + tc.count, tc.fmax_series.begin());
  std::fill(tc.fmean_series.begin() + keep, tc.fmean_series.begin() + tc.count, 0.0);
  std::fill(tc.fmax_series.begin() + keep, tc.fmax_series.begin() + tc.count, 0.0);
  tc.count = keep;
}

void time_course_append(TimeCourseHistory& tc, double fmean_hz, double fmax_hz) {
  // Keep the newest capacity points. In steady state that drops the oldest one; after the axis
  // shrank it drops as many as needed.
  time_course_keep_newest(tc, tc.capacity);
  tc.fmean_series[tc.count] = fmean_hz;
  tc.fmax_series[tc.count] = fmax_hz;
  tc.count += 1;
  if (tc.crossing_band > 0)
    time_course_cycles_banded(tc);
  else
    time_course_cycles(tc);
}

void time_course_append_series(TimeCourseHistory& tc, const double* fmean_hz, const double* fmax_hz,
                               int32_t n) {
  if (n <= 0) return;
  time_course_keep_newest(tc, tc.capacity);
  const int32_t base = tc.count;
  if (base + n > spec_array_size - 1) {
    // More points than the arrays hold past the history: one at a time, as the appends do.
    for (int32_t j = 0; j < n; ++j) {
      time_course_keep_newest(tc, tc.capacity);
      tc.fmean_series[tc.count] = fmean_hz[j];
      tc.fmax_series[tc.count] = fmax_hz[j];
      tc.count += 1;
    }
    return;
  }
  // All at once after the history, then the newest capacity + 1 of them to the front.
  std::copy(fmean_hz, fmean_hz + n, tc.fmean_series.begin() + base);
  std::copy(fmax_hz, fmax_hz + n, tc.fmax_series.begin() + base);
  tc.count = base + n;
  time_course_keep_newest(tc, std::min(tc.count, tc.capacity + 1));
}

void time_course_cycles(TimeCourseHistory& tc) {
  SpecArray& xs = tc.work_series;
  SpecArray& d = tc.work_dev;
  const int32_t count = std::clamp(tc.count, 0, max_points);
  const SpecArray& x = series_with_zero_tail(tc, count, xs);

  // 1. Mean over count + 1 entries (the one past the newest is 0).
  double mean = 0, sdev = 0;
  range_mean_sdev(0, count, x, mean, sdev);

  // 2. Deviations from the mean; 0 beyond the newest point.
  for (int32_t i = 0; i < count; ++i) d[i] = x[i] - mean;
  std::fill(d.begin() + count, d.begin() + count + zero_tail, 0.0);

  // 3. Skip leading exact zeros.
  int32_t i = 0;
  double p = 0;
  do {
    p = d[i] * d[i + 1];
    i += 1;
    if (i >= count - 1) p = 1;
  } while (p == 0);
  int32_t s = i - 1;

  // 4. The analysis starts at the first crossing of the mean. The zero tail ends every walk.
  int32_t r = 1;
  while (d[s] * d[s + r] > 0) r += 1;
  s += r;
  const int32_t start = s;

  // 5. Half-waves between crossings: the extremes of each give systoles and diastoles.
  double sys_sum = 0, dia_sum = 0;
  int32_t systoles = 0, diastoles = 0;
  int32_t last_systole = start;
  int32_t e = 0;
  do {
    r = 1;
    while (d[s] * d[s + r] > 0) r += 1;
    e = s + r;
    if (e < count - 1 && r > 1) {
      double lo = 0, hi = 0;
      range_minmax(s, e - 1, x.data(), lo, hi);
      if (lo < mean) {
        dia_sum += lo;
        diastoles += 1;
      }
      if (hi > mean) {
        sys_sum += hi;
        systoles += 1;
        last_systole = s;
      }
    }
    s = e;
  } while (e < count - 1);

  // 6.-7. Systole is the larger magnitude (reverse flow has negative frequencies).
  double f_sys = systoles > 0 ? sys_sum / systoles : 0.0;
  double f_dia = diastoles > 0 ? dia_sum / diastoles : 0.0;
  if (std::fabs(f_dia) > std::fabs(f_sys)) std::swap(f_sys, f_dia);

  // 8. Whole cycles only: from the first crossing to the start of the last systolic half-wave.
  double cycle_mean = mean;
  if (systoles > 0) range_mean_sdev(start, last_systole, x, cycle_mean, sdev);

  store_cycle_values(tc, f_sys, f_dia, cycle_mean);
}

std::vector<CycleValues> time_course_cycle_list(const TimeCourseHistory& tc) {
  std::vector<CycleValues> out;
  const int32_t count = std::clamp(tc.count, 0, max_points);
  if (count < 4) return out;
  std::vector<double> x(tc.fmax_series.begin(), tc.fmax_series.begin() + count);
  double mean = 0;
  for (double v : x) mean += v;
  mean /= count;
  // The half-waves: [start, end) runs on one side of the mean.
  struct HalfWave {
    int32_t start, end;
    bool above;
  };
  std::vector<HalfWave> waves;
  int32_t s = 0;
  while (s < count && x[static_cast<size_t>(s)] == mean) ++s;
  // The first half-wave is cut by the start of the course: the cycles begin at its end.
  const auto side = [&](int32_t i) { return x[static_cast<size_t>(i)] > mean; };
  while (s < count) {
    int32_t e = s + 1;
    while (e < count && (x[static_cast<size_t>(e)] == mean || side(e) == side(s))) ++e;
    waves.push_back({s, e, side(s)});
    s = e;
  }
  // Whole half-waves only: the first and the last are cut by the ends of the course.
  for (size_t k = 1; k + 2 < waves.size(); ++k) {
    const HalfWave &sys = waves[k], &dia = waves[k + 1];
    if (!sys.above || dia.above || sys.end - sys.start < 2) continue;
    const int32_t next = waves[k + 2].start;  // the next systole starts the next cycle
    CycleValues c;
    c.f_sys_hz = *std::max_element(x.begin() + sys.start, x.begin() + sys.end);
    c.f_dia_hz = *std::min_element(x.begin() + dia.start, x.begin() + dia.end);
    double sum = 0;
    for (int32_t i = sys.start; i < next; ++i) sum += x[static_cast<size_t>(i)];
    c.mean_hz = sum / (next - sys.start);
    c.ri = c.f_sys_hz != 0 ? std::fabs((c.f_sys_hz - c.f_dia_hz) / c.f_sys_hz) : 0;
    c.pi = c.mean_hz != 0 ? std::fabs((c.f_sys_hz - c.f_dia_hz) / c.mean_hz) : 0;
    c.length_s = (next - sys.start) * static_cast<double>(tc.dt_s);
    out.push_back(c);
  }
  // A crossing of the mean by noise splits a cycle: a part shorter than half the median
  // cycle is no heart cycle of its own.
  if (out.size() >= 3) {
    std::vector<double> lengths;
    for (const CycleValues& c : out) lengths.push_back(c.length_s);
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    const double half_median = lengths[lengths.size() / 2] / 2;
    std::erase_if(out, [&](const CycleValues& c) { return c.length_s < half_median; });
  }
  return out;
}

CycleStore cycle_store(double f_sys, double f_dia, double cycle_mean) {
  CycleStore s;
  // A series with undefined or overflowing values gives nothing that could be shown.
  if (!std::isfinite(f_sys) || !std::isfinite(f_dia) || !std::isfinite(cycle_mean)) return s;
  s.values = true;
  s.f_sys = f_sys;
  s.f_dia = f_dia;
  s.cycle_mean = cycle_mean;

  // 9.-10. What cannot be computed keeps its previous value.
  if (cycle_mean != 0) {
    s.pi = std::fabs((f_sys - f_dia) / cycle_mean);
    s.has_pi = std::isfinite(s.pi);
  }
  if (f_sys != 0) {
    s.ri = std::fabs((f_sys - f_dia) / f_sys);
    s.has_ri = std::isfinite(s.ri);
  }
  return s;
}

void apply_cycle_store(TimeCourseHistory& tc, const CycleStore& s) {
  if (s.values) {
    tc.f_sys = s.f_sys;
    tc.f_dia = s.f_dia;
    tc.fmax_cycle_mean = s.cycle_mean;
  }
  if (s.has_pi) tc.pi = s.pi;
  if (s.has_ri) tc.ri = s.ri;
}

void store_cycle_values(TimeCourseHistory& tc, double f_sys, double f_dia, double cycle_mean) {
  apply_cycle_store(tc, cycle_store(f_sys, f_dia, cycle_mean));
}

PulseResult pulse_freq(const TimeCourseHistory& tc, double blocktime_ms, SpecArray& P) {
  const auto ws = std::make_unique_for_overwrite<PulseWorkspace>();
  return pulse_freq(tc, blocktime_ms, P, *ws);
}

PulseResult pulse_freq(const TimeCourseHistory& tc, double blocktime_ms, SpecArray& P,
                       PulseWorkspace& ws) {
  SpecArray& xs = ws.series;
  SpecArray& window = ws.window;
  SpecArray& y = ws.y;
  SpecArray& spectrum = ws.spectrum;
  PulseResult res;

  // The transform holds 2q <= 16384 points: at most 8192 points (the capacity limit).
  const int32_t n = std::clamp(tc.count, 0, time_course_capacity_limit + 1);
  const SpecArray& x = series_with_zero_tail(tc, n, xs);

  // 1.-3. Deviations from the mean over n + 1 entries, under a bell falling to 1/100 at the ends.
  double mean = 0, sdev = 0;
  range_mean_sdev(0, n, x, mean, sdev);
  if (ws.window_points != n) {
    gauss_window(0, n, n / 2, 0, 100, window);
    ws.window_points = n;
  }
  // The transform reads y[0..n] only.
  for (int32_t i = 0; i <= n; ++i) y[i] = (x[i] - mean) * window[i];

  // 4. Amplitude spectrum; q is the next power of two >= n, the transform has 2q points. It
  // writes bins 0..q-1; the rest of the spectrum is 0.
  const int32_t q = amp_spectrum(y, n, 0, n, spectrum, ws.amp);
  if (q == 0) return res;
  std::fill(spectrum.begin() + q, spectrum.end(), 0.0);

  // 5. Bin i of the 2q-point transform of blocks blocktime apart lies at i / (2 T) Hz with T
  // the duration of q blocks.
  res.q = q;
  res.t_s = blocktime_ms / 1000.0 * q;

  // 6. The peak counts when it reaches twice (mean + deviation) of the spectrum.
  double p_mean = 0, p_sdev = 0;
  range_mean_sdev(0, q, spectrum, p_mean, p_sdev);
  double best = p_mean;
  int32_t k = 0;
  for (int32_t i = 0; i <= q; ++i) {
    if (spectrum[i] > best) {
      best = spectrum[i];
      k = i;
    }
  }
  if (!(best >= 2 * (p_mean + p_sdev))) k = 0;
  if (k > 0 && tc.pulse_between_bins) k = fundamental_bin(spectrum, k, q, 2 * (p_mean + p_sdev));

  // A fault (an infinite or undefined value anywhere on the way) leaves everything as it was.
  if (!std::isfinite(mean) || !std::isfinite(p_mean) || !std::isfinite(p_sdev) ||
      !std::isfinite(res.t_s) || !(res.t_s > 0)) {
    return PulseResult{};
  }
  res.x_max_hz = std::trunc(q / (2.0 * res.t_s));
  res.peak_bin = k;
  res.pulse_hz = k != 0 ? res.bin_hz(k) : 0.0;
  if (k > 0 && k < q && tc.pulse_between_bins) {
    // The Gaussian window makes the peak a Gaussian: a parabola through the logarithms of the
    // three bins around it has its vertex at the true frequency.
    const double a = spectrum[k - 1], b = spectrum[k], c = spectrum[k + 1];
    if (a > 0 && c > 0) {
      const double la = std::log(a), lb = std::log(b), lc = std::log(c);
      const double den = la - 2 * lb + lc;
      if (den < 0)
        res.pulse_hz =
            res.bin_hz(k) + std::clamp(0.5 * (la - lc) / den, -0.5, 0.5) / (2.0 * res.t_s);
    }
  }
  res.valid = true;
  P = spectrum;
  return res;
}

}  // namespace orv
