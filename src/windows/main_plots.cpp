#include "windows/main_plots.h"
#include "windows/display_colours.h"

#include <algorithm>
#include <cmath>

#include "analysis/analysis_params.h"
#include "analysis/rounding.h"
#include "components/diaxn.h"
#include "run/measurement_state.h"
#include "windows/main_rules.h"

namespace orv {

namespace {

constexpr TColor clLimeGreen = 0x00FF00;

void common_settings(TDiaxn& d) {
  d.set_Color(clWhite);
  QFont f(QStringLiteral("Sans Serif"));
  f.setPixelSize(10);
  d.set_x_Achse_Font(f);
  d.set_y_Achse_Font(f);
  d.set_Rand(5);
  d.set_yexp(5);
  d.set_interval(0);
  d.set_AlignDia(TAlign::alClient);
  d.set_Rahmen(true);
  for (int n = 1; n <= 10; ++n) {
    TDaten& s = d.Daten(n);
    s.set_Color(clRed);
    s.set_visible(false);
    s.set_Breite(1);
    s.set_Style(TPenStyle::psSolid);
  }
}

constexpr TNavButtonSet zoom_buttons =
    nav_bit(nbInsert) | nav_bit(nbDelete) | nav_bit(nbEdit);  // zoom in, zoom out, autoscale

}  // namespace

void setup_raw_plot(TDiaxn& d) {
  common_settings(d);
  TAchse& x = d.x_Achse();
  x.set_Minimum(0);
  x.set_Maximum(80);
  x.set_Tickanzahl(3);
  x.set_achslabel("Time [ms]");
  x.set_autoscale(false);
  TAchse& y = d.y_Achse();
  y.set_Minimum(-2500);
  y.set_Maximum(2500);
  y.set_Tickanzahl(9);
  y.set_achslabel("signal amplitude [mV]");
  y.set_autoscale(false);
  d.Daten(1).set_visible(true);
  d.Daten(2).set_Color(clLimeGreen);
  d.Daten(2).set_visible(true);
  d.set_navx_visible(true);
  d.set_navx_align(TAlign::alBottom);
  d.set_navx_visibleButtons(0);
  d.set_navx_flat(false);
  d.set_navy_align(TAlign::alRight);
  d.set_navy_visibleButtons(zoom_buttons);
  d.set_navy_visible(false);
}

void setup_spectrum_plot(TDiaxn& d) {
  common_settings(d);
  TAchse& x = d.x_Achse();
  x.set_Minimum(0);
  x.set_Maximum(500);
  x.set_Tickanzahl(5);
  x.set_achslabel("Frequency [Hz]");
  x.set_autoscale(false);
  TAchse& y = d.y_Achse();
  y.set_Minimum(0);
  y.set_Maximum(500);
  y.set_Tickanzahl(4);
  y.set_achslabel("Doppler amplitude spectrum [mV]");
  y.set_autoscale(true);
  d.Daten(1).set_visible(true);
  d.Daten(2).set_Color(clBlack);
  d.Daten(2).set_visible(true);
  d.Daten(8).set_Color(clAqua);
  d.Daten(9).set_Color(clFuchsia);
  d.Daten(10).set_Color(clPurple);
  d.set_navx_visible(true);
  d.set_navx_align(TAlign::alBottom);
  d.set_navx_visibleButtons(zoom_buttons);
  d.set_navy_visible(true);
  d.set_navy_align(TAlign::alRight);
  d.set_navy_visibleButtons(zoom_buttons);
}

MainPlots::MainPlots(TDiaxn& pia_org, TDiaxn& pia_fft, const MeasurementState& st,
                     const AnalysisParams& params)
    : org_(pia_org), fft_(pia_fft), st_(st), params_(params) {
  fft_.OnAfterDraw = [this](Tdiax_n0*) { pia_fftAfterDraw(); };
  fft_.OnNavXClick = [this](TNavi_n0* bar, int32_t button, bool& change) {
    pia_fftNavXClick(bar, button, change);
  };
}

void MainPlots::reset(const MeasurementState&) {
  raw_plot_reset();
  fft_.y_Achse().set_autoscale(true);
  // Lay both plots out now with the series the blocks will show, so the first block of a
  // measurement costs no more than the others (at 50000 Hz a block leaves about 25 ms).
  if (org_.Daten(2).visible() != st_.koenner) org_.Daten(2).set_visible(st_.koenner);
  org_.draw_now();
}

void MainPlots::plot_block(const MeasurementState& st) {
  plot_raw();
  raw_zero_line();
  plot_spectrum(st.blocklen, st.spec_raw.data(), st.spec_smooth.data());
  if (st.koenner) side_maxima_label();
}

void MainPlots::raw_plot_reset() {
  for (uint8_t n = 0; n <= 10; ++n) {
    org_.clear_series(n);
    fft_.clear_series(n);
  }
  const int32_t n = st_.blocklen;
  org_.Daten(1).set_Punktanzahl(n - 1);
  const float c = static_cast<float>(st_.blocktime_ms / n);
  TDaten& d1 = org_.Daten(1);
  TDaten& d2 = org_.Daten(2);
  for (int32_t i = 0; i <= n; ++i) {
    d1.x_values[i] = i * static_cast<double>(c);
    d2.x_values[i] = i * static_cast<double>(c);
  }
  TAchse& x = org_.x_Achse();
  x.set_autoscale(false);
  x.set_Maximum(80);
  x.set_Tickanzahl(3);
  org_.y_Achse().set_autoscale(false);
  init_spectrum_plot();
}

void MainPlots::init_spectrum_plot() {
  const int32_t n = st_.blocklen;
  for (int s : {1, 2, 10}) {
    TDaten& d = fft_.Daten(s);
    d.set_Punktanzahl(n);
    for (int32_t i = 0; i <= n; ++i) {
      d.x_values[i] = i * static_cast<double>(st_.fres_hz);
      d.y_values[i] = 0;
    }
  }
  TAchse& x = fft_.x_Achse();
  x.set_autoscale(false);
  if (x.Minimum() < params_.f_lower * xscale_) x.set_Minimum(params_.f_lower * xscale_);
  if (x.Maximum() > params_.f_upper * xscale_) x.set_Maximum(params_.f_upper * xscale_);
  TAchse& y = fft_.y_Achse();
  y.set_Maximum(100);
  y.set_autoscale(false);
  double lo = 0, hi = 0, code = 0;
  nice_range(x.Minimum(), x.Maximum(), lo, hi, code);
  x.set_Tickanzahl(round_even_i32(code));
  refresh_spectrum_plot();
}

void MainPlots::plot_spectrum(int32_t count, const double* a, const double* b) {
  TDaten& d1 = fft_.Daten(1);
  TDaten& d2 = fft_.Daten(2);
  TDaten& d10 = fft_.Daten(10);
  for (int32_t i = 0; i < count; ++i) {
    d1.y_values[i] = a[i];
    d2.y_values[i] = b[i];
    d10.y_values[i] = st_.spec_cum[i];
  }
  refresh_spectrum_plot();
}

void MainPlots::refresh_spectrum_plot() {
  const bool expert = st_.koenner;
  if (fft_.Daten(10).visible() != expert) fft_.Daten(10).set_visible(expert);
  if (fft_.Daten(1).visible() == expert) fft_.Daten(1).set_visible(!expert);
  if (fft_.Daten(2).visible() == expert) fft_.Daten(2).set_visible(!expert);
  spectrum_x_values();
  const int64_t draws = fft_.draw_count();
  fft_.draw_if_due();
  // The overlay must be on the screen even when no draw was due; after a draw it already is.
  if (fft_.draw_count() == draws) pia_fftAfterDraw();
}

void MainPlots::spectrum_x_values() {
  TDaten& d1 = fft_.Daten(1);
  TDaten& d2 = fft_.Daten(2);
  TDaten& d10 = fft_.Daten(10);
  const int32_t n = d1.Punktanzahl();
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
  TDaten& d1 = org_.Daten(1);
  TDaten& d2 = org_.Daten(2);
  if (d2.visible() != st_.koenner) d2.set_visible(st_.koenner);
  for (int32_t i = 0; i < n; ++i) {
    d1.y_values[i] = st_.samples_mv[i];
    d2.y_values[i] = st_.samples_mv[n + i];
  }
  d1.set_Punktanzahl(n);
  d2.set_Punktanzahl(n);
  org_.draw_if_due();
}

void MainPlots::expert_mode_changed() {
  const bool expert = st_.koenner;
  TDaten& q = org_.Daten(2);
  if (q.visible() != expert) q.set_visible(expert);
  fft_.Daten(10).set_visible(expert);
  fft_.Daten(1).set_visible(!expert);
  fft_.Daten(2).set_visible(!expert);
  TAchse& y = fft_.y_Achse();
  if (expert) {
    side_maxima_label();
  } else {
    y.set_achslabel("Doppler amplitude spectrum [mV]");
  }
  // The y range of the curves now shown: the cumulative curve lies in 0 ... 1, the spectra in
  // millivolts. Autoscale stays on for the blocks to come.
  double lo = INFINITY, hi = -INFINITY;
  for (int s = 1; s <= 10; ++s) {
    const TDaten& d = fft_.Daten(s);
    if (!d.visible()) continue;
    const int32_t n = std::max<int32_t>(1, d.Punktanzahl());
    for (int32_t i = 0; i < n; ++i) {
      lo = std::min(lo, d.y_values[static_cast<size_t>(i)]);
      hi = std::max(hi, d.y_values[static_cast<size_t>(i)]);
    }
  }
  // Without data yet (all zero) the axis stays as it is.
  if (hi > lo) {
    const bool was_auto = y.autoscale();
    fft_.yautoscale();
    y.set_autoscale(was_auto);
  }
  fft_.redraw();
  org_.redraw();
  raw_zero_line();
  pia_fftAfterDraw();
}

void MainPlots::raw_zero_line() {
  org_.draw_line(clBlack, org_.x_Achse().Minimum(), 0, org_.x_Achse().Maximum(), 0);
}

void MainPlots::side_maxima_label() {
  const TDaten& d1 = fft_.Daten(1);
  float lneg = 0, lpos = 0;
  side_maxima(d1.x_values.data(), d1.y_values.data(), st_.blocklen + 1, lneg, lpos);
  fft_.y_Achse().set_achslabel(orv::side_maxima_label(lneg, lpos, decimal_sep_));
}

void MainPlots::pia_fftAfterDraw() {
  TAchse& x = fft_.x_Achse();
  double lo = x.Minimum(), hi = x.Maximum();
  clamp_to_band(lo, hi, params_.f_lower * xscale_, params_.f_upper * xscale_);
  if (lo != x.Minimum()) x.set_Minimum(lo);
  if (hi != x.Maximum()) x.set_Maximum(hi);
  TAchse& y = fft_.y_Achse();
  double ymax = y.Maximum();
  int32_t ticks = y.Tickanzahl();
  if (cut_spectrum_y(ymax, ticks)) {
    y.set_Maximum(ymax);
    y.set_Tickanzahl(ticks);
  }
  const double y0 = y.Minimum(), y1 = y.Maximum();
  auto rgb = [](const Rgb& c) { return (TColor(c.r) << 16) | (TColor(c.g) << 8) | TColor(c.b); };
  fft_.draw_line(clBlack, 0, y0, 0, y1);
  const double xmean = st_.fmean_hz * xscale_, xmax = st_.fmax_hz * xscale_;
  fft_.draw_line(rgb(display_colours::values), xmean, y0, xmean, y1);
  fft_.draw_line(rgb(display_colours::fmax), xmax, y0, xmax, y1);
  follow_spectrogram_axis();
  if (!st_.koenner) return;
  const TDaten& d1 = fft_.Daten(1);
  auto xv = [&](int32_t i) { return d1.x_values[std::clamp(i, 0, series_capacity - 1)]; };
  const double xs = xv(st_.sigline_bin);
  fft_.draw_line(clBlack, xs, y0, xs, y1);
  if (st_.sig_slope * st_.noise_slope * st_.sig_icpt * st_.noise_icpt != 0) {
    // The fitted lines are in Hz; drawn at their place on the axis.
    const double xa = xv(st_.zero_bin), xb = xv(st_.fend_bin);
    const double fa = xa / xscale_, fb = xb / xscale_;
    fft_.draw_line(clRed, xa, st_.sig_slope * fa + st_.sig_icpt, xb,
                   st_.sig_slope * fb + st_.sig_icpt);
    fft_.draw_line(clLimeGreen, xa, st_.noise_slope * fa + st_.noise_icpt, xb,
                   st_.noise_slope * fb + st_.noise_icpt);
  }
}

void MainPlots::set_velocity_scale(double cm_s_per_hz, const std::string& label) {
  const bool velocity = cm_s_per_hz > 0 && std::isfinite(cm_s_per_hz);
  const double k = velocity ? cm_s_per_hz : 1.0;
  TAchse& x = fft_.x_Achse();
  const std::string text = velocity ? label : std::string("Frequency [Hz]");
  if (k == xscale_ && velocity == velocity_ && x.achslabel() == text) return;
  const double ratio = k / xscale_;
  xscale_ = k;
  velocity_ = velocity;
  x.set_achslabel(text);
  // The same frequencies stay in view.
  double lo = x.Minimum() * ratio, hi = x.Maximum() * ratio;
  if (lo > hi) std::swap(lo, hi);
  x.scale_to(lo, hi);
  x.set_autoscale(false);
  double nlo = 0, nhi = 0, code = 0;
  nice_range(x.Minimum(), x.Maximum(), nlo, nhi, code);
  x.set_Tickanzahl(round_even_i32(code));
  refresh_spectrum_plot();
  fft_.draw_now();
}

void MainPlots::follow_spectrogram_axis() {
  if (!spectrogram_dia) return;
  TAchse& gy = spectrogram_dia->y_Achse();
  const TAchse& x = fft_.x_Achse();
  // The same frequencies as the spectrum's axis, in the spectrogram's unit.
  const double k = spectrogram_y_scale;
  const double lo = x.Minimum() / xscale_ * k, hi = x.Maximum() / xscale_ * k;
  if (gy.Minimum() == lo && gy.Maximum() == hi) return;
  gy.set_Minimum(lo);
  gy.set_Maximum(hi);
  spectrogram_dia->redraw();
}

void MainPlots::pia_fftNavXClick(TNavi_n0*, int32_t button, bool&) {
  TAchse& x = fft_.x_Achse();
  if (button == nav_autoscale_button)
    x.scale_to(params_.f_lower * xscale_, params_.f_upper * xscale_);
  else
    x.scale_to(-x.Maximum(), x.Maximum());
  x.set_autoscale(false);
  refresh_spectrum_plot();
}

}  // namespace orv
