#include "windows/common/main_plots.h"
#include "windows/common/display_colours.h"

#include <algorithm>
#include <cmath>

#include "analysis/analysis_params.h"
#include "analysis/rounding.h"
#include "components/navigating_diagram.h"
#include "run/measurement_state.h"
#include "windows/common/main_rules.h"
#include "windows/common/measurement_plot.h"

namespace orv {

namespace {

constexpr Colour clLimeGreen = 0x00FF00;

void common_settings(NavigatingDiagram& d) {
  setup_plot_look(d);
  d.set_y_exp_digits(5);
  for (int n = 0; n < 10; ++n) {
    Series& s = d.series_at(n);
    s.set_colour(colour_red);
    s.set_line_width(1);
    s.set_stroke_style(StrokeStyle::solid);
  }
}

constexpr NavButtonSet zoom_buttons = nav_bit(nav_zoom_in) | nav_bit(nav_zoom_out) |
                                      nav_bit(nav_autoscale);  // zoom in, zoom out, autoscale

}  // namespace

void setup_raw_plot(NavigatingDiagram& d) {
  common_settings(d);
  Axis& x = d.x_axis();
  x.set_minimum(0);
  x.set_maximum(80);
  x.set_tick_count(3);
  x.set_label("Time [ms]");
  x.set_autoscale(false);
  Axis& y = d.y_axis();
  y.set_minimum(-2500);
  y.set_maximum(2500);
  y.set_tick_count(9);
  y.set_label("signal amplitude [mV]");
  y.set_autoscale(false);
  d.series_at(0).set_visible(true);
  d.series_at(1).set_colour(clLimeGreen);
  d.series_at(1).set_visible(true);
  d.set_navx_visible(true);
  d.set_navx_align(ControlAlign::bottom);
  d.set_navx_visible_buttons(0);
  d.set_navx_flat(false);
  d.set_navy_align(ControlAlign::right);
  d.set_navy_visible_buttons(zoom_buttons);
  d.set_navy_visible(false);
}

void setup_spectrum_plot(NavigatingDiagram& d) {
  common_settings(d);
  Axis& x = d.x_axis();
  x.set_minimum(0);
  x.set_maximum(500);
  x.set_tick_count(5);
  x.set_label("Frequency [Hz]");
  x.set_autoscale(false);
  Axis& y = d.y_axis();
  y.set_minimum(0);
  y.set_maximum(500);
  y.set_tick_count(4);
  y.set_label("Doppler amplitude spectrum [mV]");
  y.set_autoscale(true);
  d.series_at(0).set_visible(true);
  d.series_at(1).set_colour(colour_black);
  d.series_at(1).set_visible(true);
  d.series_at(7).set_colour(colour_aqua);
  d.series_at(8).set_colour(colour_fuchsia);
  d.series_at(9).set_colour(colour_purple);
  d.set_navx_visible(true);
  d.set_navx_align(ControlAlign::bottom);
  d.set_navx_visible_buttons(zoom_buttons);
  d.set_navy_visible(true);
  d.set_navy_align(ControlAlign::right);
  d.set_navy_visible_buttons(zoom_buttons);
}

MainPlots::MainPlots(NavigatingDiagram& raw_signal_plot, NavigatingDiagram& spectrum_plot,
                     const MeasurementState& st, const AnalysisParams& params)
    : raw_plot_(raw_signal_plot), spectrum_plot_(spectrum_plot), st_(st), params_(params) {
  spectrum_plot_.on_after_draw = [this](Diagram*) { on_spectrum_plot_drawn(); };
  spectrum_plot_.after_navx_click = [this](Navigator* bar, int32_t button, bool& change) {
    on_spectrum_nav_x_clicked(bar, button, change);
  };
}

void MainPlots::reset(const MeasurementState&) {
  raw_plot_reset();
  if (st_.expert_mode)
    cumulative_y_axis();
  else
    spectrum_plot_.y_axis().set_autoscale(true);
  // Lay both plots out now with the series the blocks will show, so the first block of a
  // measurement costs no more than the others (at 50000 Hz a block leaves about 25 ms).
  if (raw_plot_.series_at(1).visible() != st_.expert_mode)
    raw_plot_.series_at(1).set_visible(st_.expert_mode);
  raw_plot_.draw_now();
}

void MainPlots::plot_block(const MeasurementState& st) {
  plot_raw();
  raw_zero_line();
  plot_spectrum(st.blocklen, st.spec_raw.data(), st.spec_smooth.data());
  if (st.expert_mode) side_maxima_label();
}

void MainPlots::raw_plot_reset() {
  for (int n = 0; n < 10; ++n) {
    raw_plot_.clear_series(n);
    spectrum_plot_.clear_series(n);
  }
  const int32_t n = st_.blocklen;
  raw_plot_.series_at(0).set_point_count(n - 1);
  const float c = static_cast<float>(st_.blocktime_ms / n);
  Series& d1 = raw_plot_.series_at(0);
  Series& d2 = raw_plot_.series_at(1);
  for (int32_t i = 0; i <= n; ++i) {
    d1.x_values[i] = i * static_cast<double>(c);
    d2.x_values[i] = i * static_cast<double>(c);
  }
  Axis& x = raw_plot_.x_axis();
  x.set_autoscale(false);
  x.set_maximum(80);
  x.set_tick_count(3);
  raw_plot_.y_axis().set_autoscale(false);
  init_spectrum_plot();
}

void MainPlots::init_spectrum_plot() {
  const int32_t n = st_.blocklen;
  for (int s : {0, 1, 9}) {
    Series& d = spectrum_plot_.series_at(s);
    d.set_point_count(n);
    for (int32_t i = 0; i <= n; ++i) {
      d.x_values[i] = i * static_cast<double>(st_.fres_hz);
      d.y_values[i] = 0;
    }
  }
  Axis& x = spectrum_plot_.x_axis();
  x.set_autoscale(false);
  if (x.minimum() < params_.f_lower * xscale_) x.set_minimum(params_.f_lower * xscale_);
  if (x.maximum() > params_.f_upper * xscale_) x.set_maximum(params_.f_upper * xscale_);
  if (st_.expert_mode) {
    cumulative_y_axis();
  } else {
    Axis& y = spectrum_plot_.y_axis();
    y.set_maximum(100);
    y.set_autoscale(false);
  }
  double lo = 0, hi = 0, code = 0;
  nice_range(x.minimum(), x.maximum(), lo, hi, code);
  x.set_tick_count(round_even_i32(code));
  refresh_spectrum_plot();
}

void MainPlots::plot_spectrum(int32_t count, const double* a, const double* b) {
  Series& d1 = spectrum_plot_.series_at(0);
  Series& d2 = spectrum_plot_.series_at(1);
  Series& d10 = spectrum_plot_.series_at(9);
  for (int32_t i = 0; i < count; ++i) {
    d1.y_values[i] = a[i];
    d2.y_values[i] = b[i];
    d10.y_values[i] = st_.spec_cum[i];
  }
  refresh_spectrum_plot();
}

void MainPlots::refresh_spectrum_plot() {
  const bool expert = st_.expert_mode;
  if (spectrum_plot_.series_at(9).visible() != expert)
    spectrum_plot_.series_at(9).set_visible(expert);
  if (spectrum_plot_.series_at(0).visible() == expert)
    spectrum_plot_.series_at(0).set_visible(!expert);
  if (spectrum_plot_.series_at(1).visible() == expert)
    spectrum_plot_.series_at(1).set_visible(!expert);
  spectrum_x_values();
  const int64_t draws = spectrum_plot_.draw_count();
  spectrum_plot_.draw_if_due();
  // The overlay must be on the screen even when no draw was due; after a draw it already is.
  if (spectrum_plot_.draw_count() == draws) on_spectrum_plot_drawn();
}

void MainPlots::spectrum_x_values() {
  Series& d1 = spectrum_plot_.series_at(0);
  Series& d2 = spectrum_plot_.series_at(1);
  Series& d10 = spectrum_plot_.series_at(9);
  const int32_t n = d1.point_count();
  const double f = st_.fres_hz;
  const double k = xscale_;
  for (int32_t i = 0; i < n; ++i) {
    double x = (i - st_.zero_bin) * f;
    if (k != 1.0) x *= k;
    d1.x_values[i] = x;
    d2.x_values[i] = x;
    d10.x_values[i] = x;
  }
}

void MainPlots::plot_raw() {
  const int32_t n = st_.blocklen;
  Series& d1 = raw_plot_.series_at(0);
  Series& d2 = raw_plot_.series_at(1);
  if (d2.visible() != st_.expert_mode) d2.set_visible(st_.expert_mode);
  for (int32_t i = 0; i < n; ++i) {
    d1.y_values[i] = st_.samples_mv[i];
    d2.y_values[i] = st_.samples_mv[n + i];
  }
  d1.set_point_count(n);
  d2.set_point_count(n);
  raw_plot_.draw_if_due();
}

void MainPlots::expert_mode_changed() {
  const bool expert = st_.expert_mode;
  Series& q = raw_plot_.series_at(1);
  if (q.visible() != expert) q.set_visible(expert);
  spectrum_plot_.series_at(9).set_visible(expert);
  spectrum_plot_.series_at(0).set_visible(!expert);
  spectrum_plot_.series_at(1).set_visible(!expert);
  Axis& y = spectrum_plot_.y_axis();
  if (expert) {
    side_maxima_label();
    cumulative_y_axis();
  } else {
    y.set_label("Doppler amplitude spectrum [mV]");
    y.set_autoscale(true);
  }
  // The y range of the spectra in millivolts; autoscale stays on for the blocks to come.
  double lo = INFINITY, hi = -INFINITY;
  for (int s = 0; s < 10; ++s) {
    const Series& d = spectrum_plot_.series_at(s);
    if (!d.visible()) continue;
    const int32_t n = std::max<int32_t>(1, d.point_count());
    for (int32_t i = 0; i < n; ++i) {
      lo = std::min(lo, d.y_values[static_cast<size_t>(i)]);
      hi = std::max(hi, d.y_values[static_cast<size_t>(i)]);
    }
  }
  // Without data yet (all zero) the axis stays as it is.
  if (!expert && hi > lo) {
    const bool was_auto = y.autoscale();
    spectrum_plot_.autoscale_y();
    y.set_autoscale(was_auto);
  }
  spectrum_plot_.redraw();
  raw_plot_.redraw();
  raw_zero_line();
  on_spectrum_plot_drawn();
}

void MainPlots::cumulative_y_axis() {
  // The cumulative curve runs from 0 to 1 whatever the block holds: a fixed axis with decimals,
  // so its ticks read 0, 0.2 ... 1 from the first block on (autoscaled from the spectra's
  // millivolts it started at 0 ... 100 with the curve on the bottom edge).
  Axis& y = spectrum_plot_.y_axis();
  y.scale_to(0.0, 1.0);
  y.set_autoscale(false);
}

void MainPlots::raw_zero_line() {
  raw_plot_.draw_line(colour_black, raw_plot_.x_axis().minimum(), 0, raw_plot_.x_axis().maximum(),
                      0);
}

void MainPlots::side_maxima_label() {
  const Series& d1 = spectrum_plot_.series_at(0);
  float max_negative = 0, max_positive = 0;
  side_maxima(d1.x_values.data(), d1.y_values.data(), st_.blocklen + 1, max_negative, max_positive);
  spectrum_plot_.y_axis().set_label(
      orv::side_maxima_label(max_negative, max_positive, decimal_sep_));
}

void MainPlots::on_spectrum_plot_drawn() {
  Axis& x = spectrum_plot_.x_axis();
  double lo = x.minimum(), hi = x.maximum();
  clamp_to_band(lo, hi, params_.f_lower * xscale_, params_.f_upper * xscale_);
  if (lo != x.minimum()) x.set_minimum(lo);
  if (hi != x.maximum()) x.set_maximum(hi);
  Axis& y = spectrum_plot_.y_axis();
  double ymax = y.maximum();
  int32_t ticks = y.tick_count();
  if (cut_spectrum_y(ymax, ticks)) {
    y.set_maximum(ymax);
    y.set_tick_count(ticks);
  }
  // Bounds set from the band, by the user or after the cut keep their ticks on round numbers
  // (no -3333, -1667 for a band of 5000 Hz, no 14, 29, 43 on 0 ... 100).
  for (Axis* axis : {&x, &y}) {
    const int32_t nice = nice_ticks_for_range(axis->minimum(), axis->maximum(), axis->tick_count(),
                                              axis->decimal_places());
    if (nice >= 0 && nice != axis->tick_count()) axis->set_tick_count(nice);
  }
  const double y0 = y.minimum(), y1 = y.maximum();
  auto rgb = [](const Rgb& c) { return (Colour(c.r) << 16) | (Colour(c.g) << 8) | Colour(c.b); };
  spectrum_plot_.draw_line(colour_black, 0, y0, 0, y1);
  const double xmean = st_.fmean_hz * xscale_, xmax = st_.fmax_hz * xscale_;
  spectrum_plot_.draw_line(rgb(display_colours::values), xmean, y0, xmean, y1);
  spectrum_plot_.draw_line(rgb(display_colours::fmax), xmax, y0, xmax, y1);
  follow_spectrogram_axis();
  if (!st_.expert_mode) return;
  const Series& d1 = spectrum_plot_.series_at(0);
  auto xv = [&](int32_t i) { return d1.x_values[std::clamp(i, 0, series_capacity - 1)]; };
  const double xs = xv(st_.sigline_bin);
  spectrum_plot_.draw_line(colour_black, xs, y0, xs, y1);
  if (st_.sig_slope * st_.noise_slope * st_.sig_icpt * st_.noise_icpt != 0) {
    // The fitted lines are in Hz; drawn at their place on the axis.
    const double xa = xv(st_.zero_bin), xb = xv(st_.fend_bin);
    const double fa = xa / xscale_, fb = xb / xscale_;
    spectrum_plot_.draw_line(colour_red, xa, st_.sig_slope * fa + st_.sig_icpt, xb,
                             st_.sig_slope * fb + st_.sig_icpt);
    spectrum_plot_.draw_line(clLimeGreen, xa, st_.noise_slope * fa + st_.noise_icpt, xb,
                             st_.noise_slope * fb + st_.noise_icpt);
  }
}

void MainPlots::set_velocity_scale(double cm_s_per_hz, const std::string& label) {
  const bool velocity = cm_s_per_hz > 0 && std::isfinite(cm_s_per_hz);
  const double k = velocity ? cm_s_per_hz : 1.0;
  Axis& x = spectrum_plot_.x_axis();
  const std::string text = velocity ? label : std::string("Frequency [Hz]");
  if (k == xscale_ && velocity == velocity_ && x.label() == text) return;
  const double ratio = k / xscale_;
  xscale_ = k;
  velocity_ = velocity;
  x.set_label(text);
  // The same frequencies stay in view.
  double lo = x.minimum() * ratio, hi = x.maximum() * ratio;
  if (lo > hi) std::swap(lo, hi);
  x.scale_to(lo, hi);
  x.set_autoscale(false);
  double nlo = 0, nhi = 0, code = 0;
  nice_range(x.minimum(), x.maximum(), nlo, nhi, code);
  x.set_tick_count(round_even_i32(code));
  refresh_spectrum_plot();
  spectrum_plot_.draw_now();
}

void MainPlots::follow_spectrogram_axis() {
  if (!spectrogram_diagram) return;
  Axis& gy = spectrogram_diagram->y_axis();
  const Axis& x = spectrum_plot_.x_axis();
  // The same frequencies as the spectrum's axis, in the spectrogram's unit.
  const double k = spectrogram_y_scale;
  const double lo = x.minimum() / xscale_ * k, hi = x.maximum() / xscale_ * k;
  if (gy.minimum() == lo && gy.maximum() == hi) return;
  gy.set_minimum(lo);
  gy.set_maximum(hi);
  spectrogram_diagram->redraw();
}

void MainPlots::on_spectrum_nav_x_clicked(Navigator*, int32_t button, bool&) {
  Axis& x = spectrum_plot_.x_axis();
  if (button == nav_autoscale_button)
    x.scale_to(params_.f_lower * xscale_, params_.f_upper * xscale_);
  else
    x.scale_to(-x.maximum(), x.maximum());
  x.set_autoscale(false);
  refresh_spectrum_plot();
}

}  // namespace orv
