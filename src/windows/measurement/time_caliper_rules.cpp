#include "windows/measurement/time_caliper_rules.h"

namespace orv {

void time_caliper_click(TimeCaliperState& c, double t_s, double hz) {
  caliper_click(c.f, hz);
  (c.f.b_set ? c.b_s : c.a_s) = t_s;
}

namespace {

std::string seconds(double v, char sep) {
  return caliper_number(v, 2, sep) + " s";
}

}  // namespace

std::string time_caliper_text(const TimeCaliperState& c, double per_hz, bool velocity, char sep) {
  if (!c.f.a_set) return std::string();
  std::string t = caliper_text(c.f, per_hz, velocity, sep) + "\n";
  t += "A: " + seconds(c.a_s, sep);
  if (c.f.b_set) {
    t += "   B: " + seconds(c.b_s, sep);
    t += "   \u0394t: " + caliper_difference(c.a_s, c.b_s, 2, sep) + " s";
  }
  return t;
}

}  // namespace orv
