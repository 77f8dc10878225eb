#include "windows/common/caliper_rules.h"

#include <charconv>
#include <cstdio>

namespace orv {

void caliper_click(CaliperState& c, double hz) {
  if (!c.a_set || c.b_set) {
    c.a_set = true;
    c.a_hz = hz;
    c.b_set = false;
  } else {
    c.b_set = true;
    c.b_hz = hz;
  }
}

void caliper_clear(CaliperState& c) {
  c = CaliperState{};
}

std::string caliper_number(double v, int decimals, char sep) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
  for (char& ch : s)
    if (ch == '.') ch = sep;
  return s;
}

double caliper_shown(double v, int decimals) {
  // The digits the read-out prints, read back; independent of the process locale.
  char buf[400];
  const auto printed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  double shown = v;
  if (printed.ec == std::errc()) std::from_chars(buf, printed.ptr, shown);
  return shown;
}

std::string caliper_difference(double a, double b, int decimals, char sep) {
  return caliper_number(caliper_shown(b, decimals) - caliper_shown(a, decimals), decimals, sep);
}

namespace {

// cm/s with one decimal, Hz with none.
int decimals(bool velocity) {
  return velocity ? 1 : 0;
}
std::string number(double v, bool velocity, char sep) {
  return caliper_number(v, decimals(velocity), sep);
}

}  // namespace

std::string caliper_text(const CaliperState& c, double per_hz, bool velocity, char sep) {
  if (!c.a_set) return std::string();
  const char* unit = velocity ? " cm/s" : " Hz";
  std::string t = "A: " + number(c.a_hz * per_hz, velocity, sep) + unit;
  if (c.b_set) {
    t += "   B: " + number(c.b_hz * per_hz, velocity, sep) + unit;
    t += velocity ? "   \u0394v: " : "   \u0394f: ";
    t += caliper_difference(c.a_hz * per_hz, c.b_hz * per_hz, decimals(velocity), sep) + unit;
  }
  return t;
}

}  // namespace orv
