#include "windows/measurement/section_window.h"
#include "windows/common/display_colours.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "components/collapse_panel.h"
#include "components/decimal_separator.h"
#include "components/display_controls.h"
#include "components/navigating_diagram.h"
#include "run/measurement_state.h"
#include "windows/common/measurement_plot.h"
#include "windows/common/quality_note.h"
#include "windows/measurement/time_calipers.h"

namespace orv {

namespace {

ValueField* index_field(QWidget* parent, const char* name, const char* heading) {
  auto* sv = new ValueField(parent, QString::fromLatin1(name));
  sv->set_caption_text(QString::fromUtf8(heading));
  sv->set_value1_text(QString());
  sv->set_value2_visible(false);
  sv->set_label_percent(60);
  sv->setMinimumHeight(20);
  return sv;
}

// A text wider than its label gets a smaller font instead of a second line: in a narrow window
// (a third of the screen) the three frequencies share little width.
void fit_label_font(QLabel* label, const QFont& base) {
  QFont f = base;
  int px = QFontInfo(f).pixelSize();
  const int room = label->width() - 4;
  while (px > 8 && QFontMetrics(f).horizontalAdvance(label->text()) > room) f.setPixelSize(--px);
  if (label->font() != f) label->setFont(f);
}

}  // namespace

QString SectionWindow::time_axis_label() {
  return QStringLiteral("         \u0394t [sec]");
}

SectionWindow::SectionWindow(const MeasurementState& st, const AnalysisParams* params,
                             QWidget* parent)
    : StoredForm(parent, QStringLiteral("f_tck")), TimeCourseSection(st, 10, params), st_(st) {
  const MeasurementWindowFrame frame =
      build_measurement_window(*this, QStringLiteral("10 sec section"), 600, 420);
  plot = frame.plot;
  Axis& x = plot->x_axis();
  x.set_minimum(0);
  x.set_maximum(10);
  x.set_tick_count(4);
  x.set_label("time [sec]");
  x.set_autoscale(false);
  Axis& y = plot->y_axis();
  y.set_minimum(0);
  y.set_maximum(5);
  y.set_label("frequency [Hz]");
  y.set_autoscale(true);
  show_series(plot->series_at(0), to_tcolor(display_colours::values), 2);  // f-mean, aqua
  show_series(plot->series_at(1), to_tcolor(display_colours::fmax), 2);    // f-max, lime
  plot->series_at(2).set_stroke_style(StrokeStyle::dot);                   // carries no data

  indices_panel = new CollapsePanel(this, QStringLiteral("cp_indices"), QStringLiteral("indices"));
  indices_panel->set_collapse_speed(0);
  auto* il = new QVBoxLayout(indices_panel->content());
  il->setContentsMargins(4, 2, 4, 4);
  il->setSpacing(2);
  frequencies_field = new ValueField(indices_panel->content(), QStringLiteral("sv_freqs"));
  frequencies_field->set_caption_text(QStringLiteral("f (systole)"));
  frequencies_field->set_value1_text(QStringLiteral("f (diastole)"));
  frequencies_field->set_value2_text(QStringLiteral("f (mean)"));
  frequencies_field->set_label_percent(34);
  frequencies_field->setMinimumHeight(20);
  frequencies_field->installEventFilter(this);
  const QColor face = palette().color(QPalette::Button);
  frequencies_field->set_value1_color(face);
  frequencies_field->set_value2_color(face);
  pi_field = index_field(indices_panel->content(), "sv_pi", "Pulsation Index PI (Gosling)");
  pi_field->set_value1_color(face);
  ri_field = index_field(indices_panel->content(), "sv_ri", "Resistance Index RI (Pourcelot)");
  ri_field->set_value1_color(to_qcolor(to_tcolor(display_colours::ri)));
  directions_label = new QLabel(indices_panel->content());
  directions_label->setObjectName(QStringLiteral("l_directions"));
  directions_label->hide();
  quality_note = quality_note_label(indices_panel->content(), "l_quality");
  il->addWidget(frequencies_field);
  il->addWidget(pi_field);
  il->addWidget(ri_field);
  il->addWidget(directions_label);
  il->addWidget(quality_note);
  indices_panel->set_autosize(true);
  frame.column->addWidget(indices_panel);

  plot->after_navx_click = [this](Navigator* bar, int32_t button, bool& change) {
    on_plot_x_nav_clicked(bar, button, change);
  };
  plot->on_after_draw = [this](Diagram*) { on_plot_drawn(); };
  calipers = new TimeCalipers(
      *plot, [this] { return y_per_hz_; }, [this] { return y_per_hz_ != 1.0; },
      [this](Qt::MouseButton, int, int) { plot->draw_now(); });
  store_stacking();
  finish_construction();

  // on_created: the run-time axis label, then reset.
  plot->set_decimal_separator(ui_decimal_separator());
  x.set_label(time_axis_label().toStdString());
  reset();
}

SectionWindow::~SectionWindow() {
  // The diagram redraws while the base stores the form: this window is gone by then.
  plot->on_after_draw = nullptr;
  plot->after_navx_click = nullptr;
  plot->on_databox_mouse_up = nullptr;
}

void SectionWindow::reset() {
  TimeCourseSection::reset();
  write_x_values();
  plot_update();
  plot->set_layout_changed();
  if (isVisible()) plot->redraw();
}

void SectionWindow::add(double fmean_hz, double fmax_hz) {
  TimeCourseSection::add(fmean_hz, fmax_hz);
  added_ = true;
}

void SectionWindow::add_points(const double* fmean_hz, const double* fmax_hz, int32_t n) {
  TimeCourseSection::add_points(fmean_hz, fmax_hz, n);
  if (n > 0) added_ = true;
}

void SectionWindow::block_done() {
  if (!added_) return;
  added_ = false;
  TimeCourseSection::block_done();
  show_indices();
  plot_update();
}

void SectionWindow::write_x_values() {
  // x = i * dt does not depend on the capacity: the points beyond a shrunk capacity (dropped
  // with the next block) keep their places.
  const TimeCourseHistory& tc = time_course();
  const int32_t n = std::min(std::max(tc.capacity + 1, tc.count), series_capacity);
  for (int s = 1; s <= 3; ++s) {
    auto& xs = plot->series_at(s - 1).x_values;
    for (int32_t i = 0; i < n; ++i) xs[static_cast<size_t>(i)] = time_course_point_time_s(tc, i);
  }
}

void SectionWindow::plot_update() {
  plot_data();
  // Hidden, the window keeps its history but does not draw; showing it redraws.
  if (isVisible()) plot->draw_if_due();
}

void SectionWindow::plot_data() {
  const TimeCourseHistory& tc = time_course();
  const auto count = static_cast<size_t>(std::min(tc.count, series_max_points));
  const double k = y_per_hz_;
  const auto scaled = [k](double f) { return f * k; };
  std::transform(tc.fmean_series.begin(), tc.fmean_series.begin() + count,
                 plot->series_at(0).y_values.begin(), scaled);
  std::transform(tc.fmax_series.begin(), tc.fmax_series.begin() + count,
                 plot->series_at(1).y_values.begin(), scaled);
  for (int s = 1; s <= 3; ++s) plot->series_at(s - 1).set_point_count(static_cast<int32_t>(count));
}

void SectionWindow::show_indices() {
  write_section_index_texts(*this, plot->decimal_separator(), texts_);
  // Only changed texts reach the labels; a text of another length may need another font size.
  bool refit = false;
  const auto put = [&](std::string& shown, const std::string& now, ValueField* sv, int line) {
    if (shown == now) return;
    if (sv == frequencies_field && shown.size() != now.size()) refit = true;
    shown = now;
    const QString t = QString::fromStdString(now);
    if (line == 0) sv->set_caption_text(t);
    if (line == 1) sv->set_value1_text(t);
    if (line == 2) sv->set_value2_text(t);
  };
  put(shown_.systole, texts_.systole, frequencies_field, 0);
  put(shown_.diastole, texts_.diastole, frequencies_field, 1);
  put(shown_.mean, texts_.mean, frequencies_field, 2);
  put(shown_.pi, texts_.pi, pi_field, 1);
  put(shown_.ri, texts_.ri, ri_field, 1);
  if (refit) fit_index_fonts();
  if (shown_.directions != texts_.directions) {
    shown_.directions = texts_.directions;
    directions_label->setText(QString::fromStdString(texts_.directions));
    directions_label->setVisible(!texts_.directions.empty());
  }
  if (shown_.note != texts_.note) {
    shown_.note = texts_.note;
    show_quality_note(quality_note, quality_flags());
  }
}

void SectionWindow::fit_index_fonts() {
  for (int i = 0; i < 3; ++i) fit_label_font(frequencies_field->label(i), indices_panel->font());
}

bool SectionWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == frequencies_field && event->type() == QEvent::Resize) fit_index_fonts();
  return StoredForm::eventFilter(watched, event);
}

void SectionWindow::on_plot_x_nav_clicked(Navigator*, int32_t, bool& change) {
  if (!change) return;
  if (set_axis(plot->x_axis().maximum())) write_x_values();
  plot->x_axis().set_label(time_axis_label().toStdString());
  plot->redraw();
}

void SectionWindow::on_plot_drawn() {
  const TimeCourseHistory& tc = time_course();
  const double x0 = plot->x_axis().minimum();
  const double x1 = plot->x_axis().maximum();
  const Colour olive = to_tcolor(display_colours::ri);
  double lines[3] = {tc.f_sys, tc.f_dia, tc.fmax_cycle_mean};
  if (robust()) {
    // The dominant direction's values, on its side of the signed curve.
    const BeatReport& b = beats();
    const DirectionIndices& d = dominant_indices(b);
    const double sign = b.dominant < 0 ? -1 : 1;
    lines[0] = sign * d.f_sys;
    lines[1] = sign * d.f_dia;
    lines[2] = sign * d.cycle_mean;
  }
  for (double f : lines) plot->draw_line(olive, x0, f * y_per_hz_, x1, f * y_per_hz_);
  calipers->lines([this](Colour c, double x1, double y1, double x2, double y2) {
    plot->draw_line(c, x1, y1, x2, y2);
  });
  calipers->update_text();
  double xc = review_cursor_x();
  if (xc >= 0) {
    // The newest point lies on the axis' end, one pixel beyond the data box: drawn on its last.
    if (plot->x_to_pixel(xc) >= plot->databox_width()) {
      double y_unused = 0;
      plot->pixel_to_value(plot->databox_width() - 1, 0, xc, y_unused);
    }
    const Axis& y = plot->y_axis();
    plot->draw_line(colour_fuchsia, xc, y.minimum(), xc, y.maximum());
  }
}

void SectionWindow::set_y_scale(double per_hz, const std::string& label) {
  if (!(per_hz > 0) || !std::isfinite(per_hz)) return;
  Axis& y = plot->y_axis();
  if (y_per_hz_ == 1.0) hz_label_ = y.label();
  const std::string text = per_hz == 1.0 ? hz_label_ : label;
  if (per_hz == y_per_hz_ && y.label() == text) return;
  const double ratio = per_hz / y_per_hz_;
  y_per_hz_ = per_hz;
  y.set_label(text);
  // The same frequencies stay in view (the autoscale only widens the range).
  y.scale_to(y.minimum() * ratio, y.maximum() * ratio);
  plot_data();
  plot->set_layout_changed();
  if (isVisible()) plot->redraw();
}

void SectionWindow::set_review_cursor(double back_s) {
  if (back_s == review_back_s_) return;
  review_back_s_ = back_s;
  if (isVisible()) plot->redraw();
}

double SectionWindow::review_cursor_x() const {
  const TimeCourseHistory& tc = time_course();
  if (review_back_s_ < 0 || tc.count < 1) return -1;
  const double x =
      time_course_point_time_s(tc, std::min(tc.count, series_max_points) - 1) - review_back_s_;
  return x >= 0 ? x : -1;
}

void SectionWindow::showEvent(QShowEvent* event) {
  StoredForm::showEvent(event);
  plot->redraw();
}

}  // namespace orv
