#pragma once
// The main window's two plots: the raw signal of the current block (raw_signal_plot) and its
// Doppler spectrum (spectrum_plot) with the f-mean and f-max lines and, in expert mode, the
// cumulative curve, the fitted lines and the side maxima. The run control feeds them through
// PlotsFeed.
#include <cstdint>
#include <string>

#include "components/diagram_fwd.h"
#include "run/run_host.h"

namespace orv {

struct AnalysisParams;
struct MeasurementState;
class Navigator;
class NavigatingDiagram;
class Diagram;

// Index of the autoscale button of a navigator bar.
constexpr int32_t nav_autoscale_button = 6;

// The settings of both diagrams as placed on the main window.
void setup_raw_plot(NavigatingDiagram& raw_signal_plot);
void setup_spectrum_plot(NavigatingDiagram& spectrum_plot);

class MainPlots : public PlotsFeed {
 public:
  MainPlots(NavigatingDiagram& raw_signal_plot, NavigatingDiagram& spectrum_plot,
            const MeasurementState& st, const AnalysisParams& params);

  // PlotsFeed: raw-plot reset with the spectrum set-up and y autoscale on; one block.
  void reset(const MeasurementState& st) override;
  void plot_block(const MeasurementState& st) override;

  void raw_plot_reset();
  void init_spectrum_plot();
  void plot_spectrum(int32_t count, const double* a, const double* b);
  void refresh_spectrum_plot();
  void spectrum_x_values();
  void plot_raw();
  void raw_zero_line();
  void side_maxima_label();
  // The expert spectrum's y axis: the cumulative curve's 0 ... 1.
  void cumulative_y_axis();
  // Expert mode was switched: the other series, their y range and label, drawn at once (not
  // only with the next block).
  void expert_mode_changed();

  // The spectrum's after-draw overlay and its x-navigator handler.
  void on_spectrum_plot_drawn();
  void on_spectrum_nav_x_clicked(Navigator* sender, int32_t button, bool& change);
  // After-draw step: the spectrogram's y range takes the spectrum's x range when they differ.
  void follow_spectrogram_axis();

  // The spectrogram's diagram (nullptr: none); its frequency axis follows the spectrum's x range.
  Diagram* spectrogram_diagram = nullptr;
  double spectrogram_y_scale = 1.0;  // its frequency axis' units per Hz

  // The frequency axis in cm/s: cm_s_per_hz > 0 is the speed of 1 Hz (the Doppler relation of
  // the speed value); 0 or an unusable factor: Hz. The visible range keeps its place.
  void set_velocity_scale(double cm_s_per_hz, const std::string& label);
  bool velocity_scale() const { return velocity_; }
  double x_scale() const { return xscale_; }  // axis units per Hz

  // The decimal separator of the label texts (the locale's).
  void set_decimal_separator(char c) { decimal_sep_ = c; }

 private:
  NavigatingDiagram& raw_plot_;
  NavigatingDiagram& spectrum_plot_;
  const MeasurementState& st_;
  const AnalysisParams& params_;
  char decimal_sep_ = '.';
  double xscale_ = 1.0;  // axis units per Hz
  bool velocity_ = false;
};

}  // namespace orv
