#pragma once
// Diagram axes and the rules that turn a value range into a nice axis (rounded bounds, a step
// of 1, 2 or 5 times a power of ten, inner ticks, decimals) and the tick number texts.
// No Qt in here: the diagram widgets, the navigator bars and the tests share these rules.
#include <cstdint>
#include <functional>
#include <string>

namespace orv {

enum class AxisKind { linear = 0, logarithmic = 1 };

class Axis {
 public:
  Axis() = default;
  virtual ~Axis() = default;
  Axis(const Axis&) = delete;
  Axis& operator=(const Axis&) = delete;

  // Fired by every setter except set_show_numbers; the owning diagram hooks its layout here.
  std::function<void(Axis*)> on_change;

  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }
  int32_t tick_count() const { return tick_count_; }
  int32_t tick_length() const { return tick_length_; }
  int32_t tick_width() const { return tick_width_; }
  const std::string& label() const { return label_; }
  int32_t line_width() const { return line_width_; }
  int32_t decimal_places() const { return decimal_places_; }
  bool grid_lines() const { return grid_lines_; }
  int32_t minor_ticks() const { return minor_ticks_; }
  bool autoscale() const { return autoscale_; }
  bool show_numbers() const { return show_numbers_; }
  bool is_log() const { return kind_ == AxisKind::logarithmic; }

  // A logarithmic axis always starts at 1 (10^0): Minimum stores 1.0 whatever is given.
  void set_minimum(double v);
  void set_maximum(double v);
  void set_tick_count(int32_t v);   // 0..28
  void set_kind(AxisKind v);        // logarithmic also sets Minimum to 1
  void set_tick_length(int32_t v);  // 0..20
  void set_tick_width(int32_t v);   // 0..4
  void set_label(const std::string& v);
  void set_line_width(int32_t v);      // 0..5
  void set_decimal_places(int32_t v);  // 0..4
  void set_grid_lines(bool v);
  void set_minor_ticks(int32_t v);  // negative -> 0
  void set_autoscale(bool v);
  void set_show_numbers(bool v) { show_numbers_ = v; }  // no notification

  // Orders Minimum and Maximum; equal bounds get Maximum = Minimum + 0.01. No notification.
  void normalise();
  // Nice range covering a and b (logarithmic: only b is used) with matching tick_count and
  // decimal_places, through the setters. True when Minimum or Maximum changed. Non-finite
  // bounds, and a negative b on a logarithmic axis, change nothing (false).
  bool scale_to(double a, double b);

 private:
  void changed() {
    if (on_change) on_change(this);
  }
  double minimum_ = 0.0;
  double maximum_ = 5.0;
  int32_t tick_count_ = 4;
  AxisKind kind_ = AxisKind::linear;
  int32_t tick_length_ = 5;
  int32_t tick_width_ = 2;
  std::string label_;
  int32_t line_width_ = 2;
  int32_t decimal_places_ = 0;
  bool grid_lines_ = true;
  int32_t minor_ticks_ = 0;
  bool autoscale_ = false;
  bool show_numbers_ = true;
};

// lo (in/out) and hi: lo becomes the lower bound rounded down to the coarse grid; returns the
// division step; straddles tells whether the rounded range crosses zero.
double nice_step(double& lo, double hi, bool& straddles);
// Inner ticks and decimals for a range divided by step; false (nothing set) when step is 0.
bool ticks_for_step(double min, double max, double step, int32_t& ticks, int32_t& decimals);
// nice_step from lo (rounded down in place), then ticks_for_step of that bound, hi and the step.
bool nice_ticks_from(double& lo, double hi, double& step, int32_t& ticks, int32_t& decimals);
// Inner ticks for the fixed range lo .. hi (bounds the caller keeps): a step of 1, 2, 2.5 or 5
// times a power of ten that divides the range into 3 to 10 parts and has lo on its grid, so
// every tick is a multiple of the step (0 among them when the range crosses it); of several, the
// one nearest to `preferred` inner ticks (the fewer on a tie). Only steps the axis can print
// with its `decimals` count. -1 when no such step exists.
int32_t nice_ticks_for_range(double lo, double hi, int32_t preferred, int32_t decimals);
// Nice bounds covering a and b; code = ticks + decimals/10.
void nice_range(double a, double b, double& newmin, double& newmax, double& code);
// Next power of ten at or above b (10 for 0 < b < 1, 1 for b = 0); code = decades - 1.
void log_range(double b, double& newmax, double& code);
// Inverse of log10_neg with the same ten-decimal constant.
double pow10(double x);

// Fixed-point text with exactly `decimals` digits after a "." in every locale.
std::string format_x_number(double value, int32_t decimals);
// Scientific notation: `digits` significant digits in total (at least 1), "E", sign and at
// least two exponent digits: 1500 with 2 digits -> 1.5E+03.
std::string format_sci(double value, int32_t digits, char decimal_sep);
// The diagram's y tick text (leading blank; empty when numbers are hidden). Fixed numbers go
// through format_number with yexp significant digits.
std::string format_y_number(double value, int32_t decimals, int32_t y_exp_digits, bool exp_numbers,
                            bool show_numbers, char decimal_sep);
// exp_numbers of the y axis: its Maximum is at least 10^yexp.
bool y_exp_numbers(double y_maximum, int32_t y_exp_digits);

}  // namespace orv
