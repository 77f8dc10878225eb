/*
 * Turns value ranges into axis bounds, tick counts and decimals, and formats the tick numbers.
 * Axis::scale_to is the main path: it sends a linear range through nice_range, which uses
 * nice_step for the grid and ticks_for_step for the divisions, and a logarithmic one through
 * log_range. Both hand ticks and decimals back packed in one double, which scale_to unpacks into
 * the clamping setters. nice_ticks_for_range is the separate route for bounds that must stay as
 * they are. The text functions at the end keep no state.
 */
#include "components/axis.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/mathlib.h"
#include "analysis/rounding.h"
#include "run/format.h"

namespace orv {

void Axis::set_minimum(double v) {
  minimum_ = is_log() ? 1.0 : v;
  changed();
}

void Axis::set_maximum(double v) {
  maximum_ = v;
  changed();
}

void Axis::set_tick_count(int32_t v) {
  tick_count_ = std::clamp(v, 0, 28);
  changed();
}

// The minimum is written directly, so the switch notifies once. Going back to linear leaves it at
// 1; the earlier value is not kept.
void Axis::set_kind(AxisKind v) {
  kind_ = v;
  if (v == AxisKind::logarithmic) minimum_ = 1.0;
  changed();
}

void Axis::set_tick_length(int32_t v) {
  tick_length_ = std::clamp(v, 0, 20);
  changed();
}

void Axis::set_tick_width(int32_t v) {
  tick_width_ = std::clamp(v, 0, 4);
  changed();
}

void Axis::set_label(const std::string& v) {
  label_ = v;
  changed();
}

void Axis::set_line_width(int32_t v) {
  line_width_ = std::clamp(v, 0, 5);
  changed();
}

void Axis::set_decimal_places(int32_t v) {
  decimal_places_ = std::clamp(v, 0, 4);
  changed();
}

void Axis::set_grid_lines(bool v) {
  grid_lines_ = v;
  changed();
}

void Axis::set_minor_ticks(int32_t v) {
  minor_ticks_ = std::max(0, v);
  changed();
}

void Axis::set_autoscale(bool v) {
  autoscale_ = v;
  changed();
}

void Axis::normalise() {
  const double lo = std::min(minimum_, maximum_);
  const double hi = std::max(minimum_, maximum_);
  minimum_ = lo;
  maximum_ = lo == hi ? lo + 0.01 : hi;
}

// The setters do the storing, so on_change runs four times here, and the first call sees the new
// minimum beside the old maximum.
bool Axis::scale_to(double a, double b) {
  // An infinite or undefined bound would never leave the span loops of nice_step (the GUI
  // would hang on one bad data value), and a logarithmic axis has no range for a negative
  // upper value: such calls leave the axis as it is.
  if (is_log() ? !(std::isfinite(b) && b >= 0.0) : !(std::isfinite(a) && std::isfinite(b)))
    return false;
  const double old_min = minimum_;
  const double old_max = maximum_;
  // On a logarithmic axis newmin keeps this 1.0, as log_range gives only the upper bound.
  double newmin = 1.0, newmax = 0.0, code = 0.0;
  if (is_log()) {
    log_range(b, newmax, code);
  } else {
    nice_range(a, b, newmin, newmax, code);
  }
  set_minimum(newmin);
  set_maximum(newmax);
  // The whole part of code is the tick count and the first decimal the number of decimals: 3.1
  // means 3 ticks and 1 decimal. Rounding frac * 10 absorbs the binary error of the fraction.
  const double ticks = std::trunc(code);
  set_tick_count(static_cast<int32_t>(ticks));
  const double frac = code - ticks;
  set_decimal_places(frac == 0.0 ? 0 : round_even_i32(frac * 10.0));
  return std::abs(old_min - minimum_) + std::abs(old_max - maximum_) != 0.0;
}

namespace {

// Step of the coarse grid by the rounded span g (in units of 10^k); gaps move up to the next
// entry of the table.
double step_for_span(int64_t g) {
  // Spans 11, 13, 17, 19 and 21 to 24 have no entry of their own: 11 moves to 12 and gives 2, 19
  // moves to 20 and gives 5. The steps do not rise evenly with the span: 15 gives 5, but 16 gives
  // 2.
  for (;; ++g) {
    if (g <= 1) return 0.2;
    if (g == 2) return 0.5;
    if (g <= 9) return 1.0;
    if (g == 10 || g == 12 || g == 14 || g == 16 || g == 18) return 2.0;
    if (g == 15 || g == 20 || g == 25) return 5.0;
    if (g > 25) return 5.0;  // cannot happen after the span has been brought to 2..20
  }
}

}  // namespace

// Shifts the range by powers of ten until its span is 2 to 20, rounds the bounds outwards to
// integers, looks up the step and shifts back. For 0 to 0.35 the shifted range is 0 to 3.5, the
// rounded span 4, the step 1 and the result 0.1.
double nice_step(double& lo_io, double hi_in, bool& straddles) {
  double lo = std::min(lo_io, hi_in);
  double hi = std::max(lo_io, hi_in);
  int k = 0;
  // Two zero bounds skip the scaling, since no multiplication would ever widen their span. Other
  // equal bounds are spread by 1 %; for a negative value that puts hi below lo, hence the absolute
  // spans.
  if (!(lo == 0.0 && hi == 0.0)) {
    if (hi == lo) hi = lo + lo / 100.0;
    while (std::abs(hi - lo) < 2.0) {
      lo *= 10.0;
      hi *= 10.0;
      --k;
    }
    while (std::abs(hi - lo) > 20.0) {
      lo /= 10.0;
      hi /= 10.0;
      ++k;
    }
  }
  double c = 0.0;
  if (lo != 0.0) {
    c = std::trunc(lo);
    // Truncation already rounds a positive lower bound down, so only a negative one needs the
    // extra step; the upper bound below mirrors this. The tolerance keeps a value that is whole
    // but for rounding from moving a full unit.
    if (lo < 0.0 && std::abs(lo - c) > 1e-10) c -= 1.0;
  }
  double e = 0.0;
  if (hi != 0.0) {
    e = std::trunc(hi);
    if (std::abs(hi - e) > 1e-10 && e > 0.0) e += 1.0;
  }
  straddles = c * e < 0.0;
  double step = step_for_span(static_cast<int64_t>(std::abs(e - c)));
  // Repeated x10 and /10 (not one power) so that the bounds come out as the grid expects.
  while (k > 0) {
    step *= 10.0;
    c *= 10.0;
    --k;
  }
  while (k < 0) {
    step /= 10.0;
    c /= 10.0;
    ++k;
  }
  lo_io = c;
  return step;
}

// Scaling all three values until the step reaches 1 counts the decimals: 0 to 0.4 by 0.1 becomes 0
// to 4 by 1, so 1 decimal and 4 - 1 = 3 inner ticks.
bool ticks_for_step(double min, double max, double step, int32_t& ticks, int32_t& decimals) {
  if (step == 0.0) return false;
  int32_t d = 0;
  while (std::abs(step) < 1.0) {
    step *= 10.0;
    max *= 10.0;
    min *= 10.0;
    ++d;
  }
  ticks = round_even_i32((max - min) / step - 1.0);
  // The count has to stay a single digit, because nice_range packs it as tenths.
  decimals = std::min(d, 5);
  return true;
}

bool nice_ticks_from(double& lo, double hi, double& step, int32_t& ticks, int32_t& decimals) {
  bool straddles = false;
  step = nice_step(lo, hi, straddles);
  return ticks_for_step(lo, hi, step, ticks, decimals);
}

int32_t nice_ticks_for_range(double lo, double hi, int32_t preferred, int32_t decimals) {
  const double span = hi - lo;
  if (!(span > 0) || !std::isfinite(span) || !std::isfinite(lo)) return -1;
  const auto whole = [](double v) {
    return std::abs(v - std::round(v)) <= 1e-9 * (1 + std::abs(v));
  };
  // For 0 to 100 with 4 preferred and no decimals, the steps 10, 20 and 25 pass with 9, 4 and 3
  // inner ticks, and 4 is returned.
  int32_t best = -1;
  const int top = static_cast<int>(std::floor(std::log10(span)));
  for (int k = top - 2; k <= top; ++k) {
    for (const double m : {1.0, 2.0, 2.5, 5.0}) {
      const double step = m * std::pow(10.0, k);
      const double parts = span / step;
      if (parts < 3 - 1e-9 || parts > 10 + 1e-9 || !whole(parts) || !whole(lo / step) ||
          !whole(step * std::pow(10.0, decimals)))
        continue;
      const auto ticks = static_cast<int32_t>(std::lround(parts)) - 1;
      const int32_t d = std::abs(ticks - preferred), best_d = std::abs(best - preferred);
      if (best < 0 || d < best_d || (d == best_d && ticks < best)) best = ticks;
    }
  }
  return best;
}

void nice_range(double a, double b, double& newmin, double& newmax, double& code) {
  double lo = std::min(a, b);
  const double hi = std::max(a, b);
  bool straddles = false;
  double step = nice_step(lo, hi, straddles);
  while (std::abs(step) < std::abs(hi - lo) / 1000.0) step *= 10.0;
  // Across zero both bounds grow outwards from 0, so zero falls on a division: -3 to 12 has step 5
  // and becomes -5 to 15. Otherwise the divisions count from the rounded lower bound, which need
  // not be a multiple of the step: 3 to 18 gets ticks at 8 and 13.
  if (straddles) {
    newmin = 0.0;
    newmax = 0.0;
    while (newmin - lo > 1e-10) newmin -= step;
    while (hi - newmax > 1e-10) newmax += step;
  } else {
    newmin = lo;
    newmax = newmin;
    while (hi - newmax > 1e-10) newmax += step;
  }
  // An axis needs at least one division: a and b both 0 give 0 to 0.2.
  if (newmin == newmax) newmax = newmin + step;
  int32_t ticks = 0, decimals = 0;
  ticks_for_step(newmin, newmax, step, ticks, decimals);
  code = ticks + decimals / 10.0;
}

void log_range(double b_in, double& newmax, double& code) {
  const double b = b_in == 0.0 ? 1.0 : b_in;
  const double l = std::log(b) / std::log(10.0);
  const double t = std::trunc(l);
  const double p = std::pow(10.0, t);
  // A quotient that falls just short of a whole exponent still gives the right power: for 1000,
  // 2.999... truncates to 2 and 10 * 100 is 1000.
  newmax = t == l ? p : 10.0 * p;
  code = static_cast<double>(round_even(log10_neg(newmax)) - 1);
}

double pow10(double x) {
  return std::exp(x * 2.3025850929);
}

namespace {

std::string chars_fixed(double value, int32_t decimals) {
  // Room for the longest double in fixed notation: 309 digits before the point, 20 after it, sign
  // and point.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                         std::clamp(decimals, 0, 20));
  if (r.ec != std::errc()) return "?";
  std::string s(buf, r.ptr);
  if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) {
    if (!s.empty() && s[0] == '-') s.erase(0, 1);  // no "-0.00" for tiny negatives
  }
  return s;
}

void set_separator(std::string& s, char decimal_sep) {
  const auto dot = s.find('.');
  if (dot != std::string::npos) s[dot] = decimal_sep;
}

}  // namespace

std::string format_x_number(double value, int32_t decimals) {
  return chars_fixed(value, decimals);
}

std::string format_sci(double value, int32_t digits, char decimal_sep) {
  if (!std::isfinite(value)) return value != value ? "NAN" : (value < 0 ? "-INF" : "INF");
  const int32_t sig = std::max(1, digits);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, sig - 1);
  if (r.ec != std::errc()) return "?";
  std::string s(buf, r.ptr);
  for (char& ch : s)
    if (ch == 'e') ch = 'E';
  set_separator(s, decimal_sep);
  return s;
}

bool y_exp_numbers(double y_maximum, int32_t y_exp_digits) {
  return std::pow(10.0, y_exp_digits) <= y_maximum;
}

std::string format_y_number(double value, int32_t decimals, int32_t y_exp_digits, bool exp_numbers,
                            bool show_numbers, char decimal_sep) {
  if (!show_numbers) return {};
  std::string text(1, ' ');
  // The meaning of decimals depends on the branch: significant digits in scientific notation, so
  // 1500 with 2 gives " 1.5E+03", but decimal places for fixed numbers.
  text += exp_numbers ? format_sci(value, decimals, decimal_sep)
                      : format_number(value, y_exp_digits, decimals, decimal_sep);
  return text;
}

}  // namespace orv
