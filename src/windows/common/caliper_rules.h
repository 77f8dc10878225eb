#pragma once
// The two calipers of the spectrum plot without a screen: a click sets cursor A, the next B,
// the one after starts again at A. Positions are kept in Hz, so they stay on their frequency
// when the axis changes its unit.
#include <string>

namespace orv {

struct CaliperState {
  bool a_set = false, b_set = false;
  double a_hz = 0, b_hz = 0;
};

void caliper_click(CaliperState& c, double hz);
void caliper_clear(CaliperState& c);

// A read-out number with a fixed count of decimals and the given separator; a value that rounds
// to zero shows no minus sign ("-0.2" with no decimals is "0").
std::string caliper_number(double v, int decimals, char decimal_sep);

// v as the read-out shows it: rounded to the decimals.
double caliper_shown(double v, int decimals);
// b - a of the values as shown, so the difference agrees with the two numbers beside it
// ("A: 981 Hz   B: 1983 Hz   Δf: 1002 Hz" for 980.6 and 1983.4).
std::string caliper_difference(double a, double b, int decimals, char decimal_sep);

// The read-out in the axis unit: per_hz axis units per Hz; velocity: cm/s (one decimal),
// otherwise Hz (no decimals). "A: 500 Hz   B: 1500 Hz   Δf: 1000 Hz", the difference of the
// values shown; empty without a cursor.
std::string caliper_text(const CaliperState& c, double per_hz, bool velocity, char decimal_sep);

}  // namespace orv
