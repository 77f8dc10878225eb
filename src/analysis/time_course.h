#pragma once
// The recent history of f-mean and f-max (by default the last 10 seconds), the beat analysis
// on the f-max curve (systolic and diastolic frequency, RI after Pourcelot, PI after Gosling)
// and the pulse frequency from the spectrum of that curve. Fixed arrays only; the record is
// large (about 520 KB), so owners allocate it once on the heap. The beat analysis works in
// scratch arrays of the record, the pulse analysis in a workspace of its caller: records on
// different threads share nothing.
#include <cstdint>
#include <vector>

#include "analysis/fft.h"
#include "analysis/spec_array.h"

namespace orv {

// Capacity limit of the history: the pulse analysis transforms 2q <= 16384 points, so the
// series must not hold more than 8192 points (capacity + 1).
constexpr int32_t time_course_capacity_limit = 8191;

struct TimeCourseHistory {
  bool reserved = false;
  int32_t capacity = 0;      // block intervals on the time axis
  int32_t count = 0;         // points held, at most capacity + 1; entries from count on are 0
  SpecArray fmean_series{};  // per block, oldest first
  SpecArray fmax_series{};   //
  double f_sys = 0;          // systolic and diastolic frequency [Hz]
  double f_dia = 0;          //
  double ri = 0;
  double pi = 0;
  double fmax_cycle_mean = 0;  // mean f-max over whole cycles [Hz]
  float dt_s = 0;              // block interval of the time axis, single precision
  // With the fine trace: a crossing of the mean counts only once the curve has moved this share
  // of its standard deviation to the other side (0: every change of sign counts).
  double crossing_band = 0;
  // With the fine trace: the pulse frequency lies between the spectrum's bins, interpolated at
  // the peak (the fine trace's short step leaves bins of about 0.05 Hz on a 10 s axis).
  bool pulse_between_bins = false;
  // Scratch of the beat analysis: the series with its zero tail, its deviations from the mean.
  SpecArray work_series{};
  SpecArray work_dev{};
};

// Scratch of the pulse analysis (about 1 MB; allocate once, on the heap).
struct PulseWorkspace {
  SpecArray series;
  SpecArray window;
  SpecArray y;
  SpecArray spectrum;
  AmpSpectrumWorkspace amp;
  // The number of points the bell in `window` was made for (-1: none yet): it depends on
  // nothing else, and a full history keeps its length from block to block.
  int32_t window_points = -1;
};

// Clears the history (count 0, both series 0, flag false), then time_course_fit_axis. RI, PI and
// the cycle frequencies keep their values.
void time_course_reset(TimeCourseHistory& tc, double blocktime_ms, double x_axis_max_s);

// Fits the capacity to the time axis: dt = blocktime_ms / 1000 (single precision), capacity =
// round(x_axis_max_s / dt), capped at time_course_capacity_limit. True when the capacity changed
// (the plot then takes the x values time_course_point_time_s(tc, i) for i = 0..capacity).
bool time_course_fit_axis(TimeCourseHistory& tc, double blocktime_ms, double x_axis_max_s);

// The time of point i on the plot's axis, i * dt.
inline double time_course_point_time_s(const TimeCourseHistory& tc, int32_t i) {
  return i * static_cast<double>(tc.dt_s);
}

// Appends one block's values (dropping the oldest beyond capacity + 1 points), then
// time_course_cycles.
void time_course_append(TimeCourseHistory& tc, double fmean_hz, double fmax_hz);

// Appends n points with the result of n calls of time_course_append. With a crossing band the beat
// analysis runs once, on the series after the last point; only when that analysis leaves a
// value unset are the earlier series analysed, newest first, for the last one that set it.
void time_course_append_points(TimeCourseHistory& tc, const double* fmean_hz, const double* fmax_hz,
                               int32_t n);

// Appends n points to the series as n calls of time_course_append leave them, without the beat
// analysis: f_sys .. fmax_cycle_mean keep their values. For a user that takes its indices from
// elsewhere for a whole run (the offline analysis with the beat analysis per direction).
void time_course_append_series(TimeCourseHistory& tc, const double* fmean_hz, const double* fmax_hz,
                               int32_t n);

// Drops the oldest points beyond keep (the entries freed become 0).
void time_course_keep_newest(TimeCourseHistory& tc, int32_t keep);

// The beat analysis on fmax_series: f_sys, f_dia, fmax_cycle_mean; pi when the cycle mean is not
// 0 and ri when f_sys is not 0 (otherwise they keep their values). With a crossing band
// time_course_append runs time_course_cycles_banded instead.
void time_course_cycles(TimeCourseHistory& tc);

// The beat analysis for a densely sampled curve (time_course_banded.cpp): half-waves between
// crossings of the mean with hysteresis, whole cycles from the first rising crossing to the
// start of the last systole; the values it sets are those of time_course_cycles.
void time_course_cycles_banded(TimeCourseHistory& tc);

// The heart cycles of the course one by one, as time_course_cycles finds them: the half-waves
// between crossings of the course's mean, each systolic half-wave (above the mean) with the
// diastolic one after it a cycle, ending where the next systolic half-wave starts. Per cycle its
// largest and smallest f-max, its mean, RI = |(sys - dia) / sys|, PI = |(sys - dia) / mean| and
// its length. A cycle shorter than half the median one (a split by noise around the mean) is
// left out. For the report; it allocates.
struct CycleValues {
  double f_sys_hz = 0, f_dia_hz = 0, mean_hz = 0, ri = 0, pi = 0, length_s = 0;
};
std::vector<CycleValues> time_course_cycle_list(const TimeCourseHistory& tc);

// The last step of both: f_sys, f_dia and the cycle mean when all are finite, then PI and RI
// where they can be computed (otherwise each keeps its previous value).
void store_cycle_values(TimeCourseHistory& tc, double f_sys, double f_dia, double cycle_mean);

// What store_cycle_values writes, worked out without writing it.
struct CycleStore {
  bool values = false;  // f_sys, f_dia and the cycle mean
  bool has_pi = false, has_ri = false;
  double f_sys = 0, f_dia = 0, cycle_mean = 0, pi = 0, ri = 0;
};
CycleStore cycle_store(double f_sys, double f_dia, double cycle_mean);
void apply_cycle_store(TimeCourseHistory& tc, const CycleStore& s);

// Result of the pulse analysis. When valid is false (no points, or a floating-point fault in
// the analysis) nothing was written and the display stays as it was.
struct PulseResult {
  bool valid = false;
  int32_t q = 0;         // spectrum bins P[0..q-1]: bin i lies at i / (2 T) Hz
  double t_s = 0;        // T = blocktime / 1000 * q, the duration of the padded series
  double x_max_hz = 0;   // the plot's x range is 0..x_max_hz = trunc(q / (2 T))
  int32_t peak_bin = 0;  // k; 0 when no peak counts
  double pulse_hz = 0;   // k / (2 T) when a peak counts (interpolated: see pulse_between_bins)
  double bin_hz(int32_t i) const { return i / (2.0 * t_s); }
};

// Pulse frequency of the f-max history: the Gaussian-windowed deviations from the mean,
// their amplitude spectrum into P (cleared first; written only when the result is valid) and
// its peak, which counts when it reaches twice mean + deviation of the spectrum. Reads the time
// course only; works in ws.
PulseResult pulse_freq(const TimeCourseHistory& tc, double blocktime_ms, SpecArray& P,
                       PulseWorkspace& ws);
// The same with a workspace allocated for the call (tests and tools).
PulseResult pulse_freq(const TimeCourseHistory& tc, double blocktime_ms, SpecArray& P);

}  // namespace orv
