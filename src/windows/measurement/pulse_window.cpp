#include "windows/measurement/pulse_window.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "components/decimal_separator.h"
#include "components/display_controls.h"
#include "components/navigating_diagram.h"
#include "windows/common/measurement_plot.h"
#include "windows/common/quality_note.h"

namespace orv {

PulseWindow::PulseWindow(const MeasurementState& st, const TimeCourseSection& section,
                         QWidget* parent)
    : StoredForm(parent, QStringLiteral("f_puls")), section_(section), analysis_(st, section) {
  const MeasurementWindowFrame frame =
      build_measurement_window(*this, QStringLiteral("pulse"), 400, 420);
  plot = frame.plot;
  Axis& x = plot->x_axis();
  x.set_minimum(0);
  x.set_maximum(5);
  x.set_label("frequency [Hz]   ");
  x.set_autoscale(false);
  Axis& y = plot->y_axis();
  y.set_label("spectrum (time course)");
  y.set_autoscale(true);
  plot->set_y_axis_visible(false);
  plot->set_navy_visible(true);
  show_series(plot->series_at(0), colour_red, 2);

  pulse_field = new ValueField(this, QStringLiteral("sv_puls"));
  pulse_field->set_caption_text(QStringLiteral("pulse frequency [Hz]   "));
  pulse_field->set_value2_visible(false);
  pulse_field->set_label_percent(100);  // the one line carries the whole text
  pulse_field->setMinimumHeight(22);
  frame.column->addWidget(pulse_field);
  quality_note = quality_note_label(this, "l_quality");
  frame.column->addWidget(quality_note);

  plot->on_after_draw = [this](Diagram*) { on_plot_drawn(); };
  store_stacking();
  finish_construction();
  // on_created: the spectrum is empty until the first analysis.
  plot->set_decimal_separator(ui_decimal_separator());
  plot->clear_series(0);
}

PulseWindow::~PulseWindow() {
  plot->on_after_draw = nullptr;
}

void PulseWindow::update_pulse() {
  if (!isVisible()) return;
  ++analyses_;
  show_quality_note(quality_note, section_.quality_flags());
  if (!analysis_.analyse()) return;
  plot_update();
}

bool PulseWindow::pulse_shown(double& hz) const {
  if (section_.robust()) {
    hz = section_.beats().pulse_hz;
    return section_.beats().has_pulse;
  }
  hz = analysis_.result().pulse_hz;
  return analysis_.result().peak_bin != 0;
}

void PulseWindow::plot_update() {
  const PulseResult& r = analysis_.result();
  const SpecArray& p = analysis_.spectrum();
  Series& s = plot->series_at(0);
  const int32_t q = std::min(r.q, series_max_points);
  for (int32_t i = 0; i <= q; ++i) {
    s.x_values[static_cast<size_t>(i)] = r.bin_hz(i);
    s.y_values[static_cast<size_t>(i)] = p[static_cast<size_t>(i)];
  }
  s.set_point_count(q);
  // The x range 0 .. trunc(q / 2T) with nice divisions (five divisions of a 0..6 Hz axis would
  // label 1.2 Hz steps "1", "2", "4"); set only when it changes, as the setters relayout.
  const double x_max = analysis_.axis_max_hz();
  if (x_max > 0 && x_max != x_range_hz_) {
    x_range_hz_ = x_max;
    plot->x_axis().scale_to(0, x_max);
  }
  if (!plot->y_axis().autoscale()) plot->y_axis().set_autoscale(true);
  plot->draw_if_due();

  if (section_.robust())
    write_pulse_text(section_.beats(), plot->decimal_separator(), text_);
  else
    write_pulse_text(r, plot->decimal_separator(), text_);
  if (text_ != shown_) {
    shown_ = text_;
    pulse_field->set_caption_text(QString::fromStdString(text_));
  }
}

void PulseWindow::on_plot_drawn() {
  double hz = 0;
  if (!pulse_shown(hz)) return;
  const Axis& y = plot->y_axis();
  plot->draw_line(colour_red, hz, y.minimum(), hz, y.maximum());
}

}  // namespace orv
