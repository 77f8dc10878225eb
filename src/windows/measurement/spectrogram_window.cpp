#include "windows/measurement/spectrogram_window.h"
#include "windows/common/display_colours.h"

#include <QCloseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/analysis_params.h"
#include "components/controls.h"
#include "components/navigating_diagram.h"
#include "components/navigator.h"
#include "run/measurement_state.h"
#include "windows/common/measurement_plot.h"
#include "windows/measurement/spectrogram_frame.h"
#include "windows/measurement/time_calipers.h"

namespace orv {

SpectrogramWindow::SpectrogramWindow(MeasurementState& st, const AnalysisParams& params,
                                     QWidget* parent)
    : StoredForm(parent, QStringLiteral("f_gwbs")), st_(st), params_(params) {
  setWindowTitle(QStringLiteral("time course"));
  // Until it has stored a place of its own: below the main window's default height, at the left.
  const ScreenInfo screen = current_screen();
  resize(640, 420);
  if (screen.height > 0) {
    move(0, screen.height / 2);
    resize(640, std::clamp(screen.height / 2 - 60, 200, 420));
  }
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  spectrogram_frame = new SpectrogramFrame(st, this, QStringLiteral("fr_gwb"));
  // The window's own defaults: the rainbow scale and 20 ms per pixel column.
  spectrogram_frame->palette_choice->set_item_index(1);
  spectrogram_frame->pixel_time_edit->set_value(20);
  lay->addWidget(spectrogram_frame, 1);
  smoothed_check =
      new CheckBox(this, QStringLiteral("cb_smoothed"), QStringLiteral("show  smoothed"));
  smoothed_check->load_switch = StorageSwitch::off;  // always starts with the raw spectrum
  smoothed_check->setChecked(false);
  lay->addWidget(smoothed_check);
  store_stacking();
  finish_construction();

  // on_created.
  spectrogram_frame->init();
  set_track_colours();
  Axis& x = spectrogram_frame->plot->x_axis();
  x.set_minimum(0);
  x.set_maximum(10);
  x.set_autoscale(true);
  spectrogram_frame->plot->after_navx_click = [this](Navigator* bar, int32_t button, bool& change) {
    on_plot_x_nav_clicked(bar, button, change);
  };
  spectrogram_frame->plot->after_navy_click = [this](Navigator* bar, int32_t button, bool& change) {
    on_plot_y_nav_clicked(bar, button, change);
  };
  spectrogram_frame->plot->on_databox_mouse_down = [this](DiagramArea, Qt::MouseButton button,
                                                          Qt::MouseButtons, Qt::KeyboardModifiers,
                                                          int px, int py) {
    if (button == Qt::LeftButton) on_plot_data_pressed(px, py);
  };
  calipers = new TimeCalipers(
      *spectrogram_frame->plot, [this] { return spectrogram_frame->y_scale(); },
      [this] { return spectrogram_frame->y_scale() != 1.0; },
      [this](Qt::MouseButton button, int px, int py) {
        // A left click keeps its cross-hair over the new cursor.
        if (button == Qt::LeftButton)
          on_plot_data_pressed(px, py);
        else
          spectrogram_frame->plot->draw_now();
      });
  spectrogram_frame->on_paint_marks = [this](QPainter& p) {
    const NavigatingDiagram& diagram = *spectrogram_frame->plot;
    calipers->lines([&](Colour c, double x1, double y1, double x2, double y2) {
      p.setPen(QPen(QColor::fromRgb(c), 1, Qt::DashLine));
      p.drawLine(diagram.x_to_pixel(x1), diagram.y_to_pixel(y1), diagram.x_to_pixel(x2),
                 diagram.y_to_pixel(y2));
    });
    calipers->update_text();
    const int px = review_cursor_px();
    if (px < 0) return;
    p.setPen(QPen(QColor(255, 0, 255), 1));
    p.drawLine(px, 0, px, diagram.databox_height());
  };
  configure(true);
}

SpectrogramWindow::~SpectrogramWindow() {
  // on_destroyed: the stored values are written by the base; the engine goes with the frame.
  // The frame may draw while the base stores the form: this window's marks are gone by then.
  spectrogram_frame->on_paint_marks = nullptr;
  spectrogram_frame->plot->on_databox_mouse_up = nullptr;
  spectrogram_frame->release();
}

void SpectrogramWindow::set_track_colours() {
  ColourScales& cs = spectrogram_frame->engine().scales;
  cs.set_entry(0, cs.track_index(1), to_tcolor(display_colours::values));
  cs.set_entry(0, cs.track_index(2), to_tcolor(display_colours::fmax));
  cs.set_entry(1, cs.track_index(1), 0x000000);
  cs.set_entry(1, cs.track_index(2), 0xFFFFFF);
  spectrogram_frame->on_level_width_changed();
}

void SpectrogramWindow::configure(bool reset_size) {
  SpectrogramImage& image_engine = spectrogram_frame->engine();
  image_engine.flip = true;  // -F at the bottom
  const float f = params_.f_upper;
  bins_ = spectrogram_bins(st_, f);
  const int32_t rows = std::max(1, bins_.rows);
  spectrogram_frame->set_scale(rows, (f - (-f)) / static_cast<float>(rows), -f,
                               static_cast<float>(st_.blocklen) * 2500.0f, 0, 0);
  f_lower_ = -f;
  f_upper_ = f;
  if (reset_size) spectrogram_frame->reset();
  bool change = true;
  on_plot_x_nav_clicked(&spectrogram_frame->plot->navx(), nav_spare9, change);
}

void SpectrogramWindow::add_spectrum(const double* spectrum, double dt_ms) {
  SpectrogramImage& image_engine = spectrogram_frame->engine();
  image_engine.set_track(1, static_cast<float>(st_.fmean_hz));
  image_engine.set_track(2, static_cast<float>(st_.fmax_hz));
  spectrogram_frame->plot->series_at(9).set_line_width(2);
  spectrogram_frame->append_column(spectrum + bins_.i_neg, bins_.rows + 1, dt_ms);
}

void SpectrogramWindow::add_column(const MeasurementState& st, float pass_time_ms) {
  add_spectrum(smoothed_check->isChecked() ? st.spec_smooth.data() : st.spec_raw.data(),
               pass_time_ms);
}

void SpectrogramWindow::on_plot_x_nav_clicked(Navigator*, int32_t, bool&) {
  spectrogram_frame->plot->x_axis().set_label(spectrogram_x_label());
  spectrogram_frame->plot->redraw();
  update();
}

void SpectrogramWindow::on_plot_y_nav_clicked(Navigator*, int32_t button, bool&) {
  Axis& y = spectrogram_frame->plot->y_axis();
  const double k = spectrogram_frame->y_scale();
  double lo = y.minimum() / k, hi = y.maximum() / k;
  spectrogram_nav_y(lo, hi, params_.f_upper, button == nav_autoscale);
  y.set_minimum(lo * k);
  y.set_maximum(hi * k);
  y.set_autoscale(false);
  spectrogram_frame->plot->redraw();
}

void SpectrogramWindow::on_plot_data_pressed(int px, int py) {
  NavigatingDiagram& diagram = *spectrogram_frame->plot;
  diagram.draw_now();
  // A cross-hair through the clicked point over the whole data area, in a colour that neither
  // scale uses.
  QPainter p(&diagram.canvas());
  p.setPen(QPen(QColor(255, 0, 255), 1));
  p.drawLine(px, 0, px, diagram.databox_height());
  p.drawLine(0, py, diagram.databox_width(), py);
  p.end();
  diagram.show_canvas();
}

void SpectrogramWindow::set_review_cursor(double back_s) {
  if (back_s == review_back_s_) return;
  review_back_s_ = back_s;
  if (isVisible()) spectrogram_frame->redraw_view(true);
}

int SpectrogramWindow::review_cursor_px() const {
  if (review_back_s_ < 0) return -1;
  const SpectrogramImage& image_engine = spectrogram_frame->engine();
  const double ms_per_px = image_engine.ms_per_view_px();
  if (!image_engine.ready() || !(ms_per_px > 0)) return -1;
  // The newest column is the last one written into the view.
  const double x = image_engine.view_x() - 1 - review_back_s_ * 1000.0 / ms_per_px;
  if (x < 0 || x >= spectrogram_frame->plot->databox_width()) return -1;
  return static_cast<int>(std::floor(x));
}

void SpectrogramWindow::showEvent(QShowEvent* event) {
  // on_show: the expert parts follow the mode.
  smoothed_check->setVisible(st_.expert_mode);
  spectrogram_frame->redraw_view(true);
  StoredForm::showEvent(event);
}

void SpectrogramWindow::closeEvent(QCloseEvent* event) {
  StoredForm::closeEvent(event);
  if (on_close) on_close();
}

}  // namespace orv
