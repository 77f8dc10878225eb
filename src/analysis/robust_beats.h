#pragma once
// The beat analysis for real recordings: the pulse that ignores harmonics (robust_pulse.h),
// each direction's cycles on their own and the indices from them, which direction dominates,
// and whether both carry pulsatile flow. Pure functions on two f-max courses (forward and
// reverse magnitudes); all scratch lives in a BeatWorkspace allocated once.
//
// Each cycle runs from a systolic upstroke (the steepest rise of its period) to the next. The
// cycles, aligned on their upstrokes, give the median cycle, whose largest f-max is f_sys and
// whose smallest is f_dia (a flow that stops gives 0 and RI = 1); a stray spike, a dropout or an
// irregular beat moves neither. The cycle mean is the median of the cycles' means.
//
// The dominant direction is the one with the larger mean f-max. Flow is bidirectional when the
// weaker direction repeats at the pulse and reaches 30 % of the dominant's systolic f-max in at
// least half of the dominant's cycles: each direction's values are then its own. Otherwise the
// dominant direction counts a brief flow the other way (a reverse dip after systole) as negative
// where that side holds more power, as the signed course of the standard evaluation does, so its
// f_dia may lie below 0 and its RI above 1.
//
// Cost: about 0.1 ms for the 2000 points of a 10 s fine trace, 0.4 ms for 8192 points
// (bench/robust_beats.cpp); once per refresh, not once per block.
#include <array>
#include <cstdint>

#include "analysis/robust_pulse.h"

namespace orv {

// valid: at least three whole cycles, a course that repeats at the pulse, f_sys and the mean
// above 0. RI = (f_sys - f_dia) / f_sys and PI = (f_sys - f_dia) / cycle_mean.
struct DirectionIndices {
  bool valid = false;
  double f_sys = 0, f_dia = 0, ri = 0, pi = 0, cycle_mean = 0;  // [Hz], RI and PI plain
  int32_t cycles = 0;                                           // whole cycles the values come from
};

struct BeatReport {
  DirectionIndices forward, reverse;  // towards / away from the probe
  int32_t dominant = 1;               // +1 towards, -1 away: the main values come from it
  bool bidirectional = false;         // both directions carry pulsatile flow in the cycles
  bool has_pulse = false;
  double pulse_hz = 0;
  bool pulse_uncertain = false;  // the harmonic check could not settle the pulse
  // Fewer than 12 points per period (at the pulse found, else at 75/min): no indices then.
  bool too_few_points_per_beat = false;
};

// Cycles one course can hold: a period has at least 12 points, a cycle at least 0.6 of them.
constexpr int32_t robust_beats_max_cycles = robust_beats_max_points / 4;

// The cycles of one direction (scratch of analyse_beats).
struct DirectionCycles {
  std::array<double, robust_beats_max_points> smooth{};         // the course without stray values
  std::array<int32_t, robust_beats_max_cycles> start{}, end{};  // cycle k: start[k]..end[k]
  std::array<double, robust_beats_max_cycles> sys{};            // its largest f-max
  int32_t cycles = 0;
};

// Scratch of analyse_beats (about 2 MB; allocate once, on the heap).
struct BeatWorkspace {
  RobustPulseWorkspace pulse;
  std::array<double, robust_beats_max_points> forward{}, reverse{};  // the courses, cleaned
  // The dominant direction's course with the other direction's brief flow taken as negative.
  std::array<double, robust_beats_max_points> signed_course{};
  // Where the weaker direction's side holds more power: +1, the other side -1, not known 0.
  std::array<double, robust_beats_max_points> weak_stronger{};
  // The search for upstrokes: the rise at each point, the largest rise around it, the sliding
  // maximum's scratch, the upstrokes found.
  std::array<double, robust_beats_max_points> rise{}, rise_max{}, ahead{}, behind{};
  std::array<int32_t, robust_beats_max_points> upstrokes{};
  // The median cycle (its lower and upper curve), the cycles' values at one of its points and
  // their means, and the scratch of the medians.
  std::array<double, robust_beats_max_points> upper{}, lower{}, scratch{};
  std::array<double, robust_beats_max_cycles> values{}, means{};
  DirectionCycles cycles_f, cycles_r;
};

// forward/reverse: f-max magnitude series (>= 0; 0 = no flow that way; other values count as
// 0), step_s apart, oldest first, n points (of a longer series the newest 8192). Fills out
// completely. Swapping forward and reverse swaps the two directions' results exactly and
// flips dominant (equal means count as towards the probe). Allocates nothing.
void analyse_beats(const double* forward, const double* reverse, int32_t n, double step_s,
                   BeatReport& out, BeatWorkspace& ws);
// The same, told at each point which side holds more power in its band: stronger[i] > 0 towards
// the probe, < 0 away from it, 0 (or stronger null) not known (the side reaching further from
// 0 Hz counts then). It decides which side the dominant direction's signed course takes where
// both carry flow; the signed f-max of the trace or the block gives it.
void analyse_beats(const double* forward, const double* reverse, const double* stronger, int32_t n,
                   double step_s, BeatReport& out, BeatWorkspace& ws);

}  // namespace orv
