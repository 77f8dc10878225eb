// The main window's layout: the plots side by side, the value panels and the logo, the least
// window size, and the measurement windows it arranges, shows with their check boxes and
// minimises with itself.
#include "windows/main/main_window.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "components/choice_controls.h"
#include "components/display_controls.h"
#include "components/navigating_diagram.h"
#include "components/number_edit.h"
#include "windows/common/logo.h"
#include "windows/common/main_plots.h"
#include "windows/common/main_rules.h"
#include "windows/main/window_placement.h"

namespace orv {

namespace {

constexpr int main_window_min_width = 800;
// Low enough that "fixed" leaves the measurement windows below it a usable height on an 800 or
// 768 pixel high screen.
constexpr int main_window_min_height = 440;

// A value field's caption wider than the field gets a smaller font instead of being cut: on a
// narrow screen the fields share little width.
void fit_caption_font(QLabel* caption, const QFont& base, int width) {
  QFont f = base;
  int px = QFontInfo(f).pixelSize();
  while (px > 8 && QFontMetrics(f).horizontalAdvance(caption->text()) > width - 4)
    f.setPixelSize(--px);
  if (caption->font() != f) caption->setFont(f);
}

}  // namespace

void MainWindow::showEvent(QShowEvent* event) {
  StoredForm::showEvent(event);
  on_show(true);
}

void MainWindow::on_show(bool shown) {
  if (in_show_) return;
  in_show_ = true;
  if (ready() && !windows_restored_) {
    // The first show of the ready program brings back the measurement windows of the stored
    // check boxes (the layout would otherwise tick them after the still hidden windows).
    windows_restored_ = true;
    on_window_check_clicked();
  } else {
    window_layout();
  }
  raise();
  apply_language();
  run_.show_state();
  // The spectrum's x range is autoscaled when the window is shown, not each time it becomes
  // active again: a click into a dialog and back would undo the user's zoom.
  if (shown) on_spectrum_nav_x_clicked(nav_autoscale_button);
  on_fixed_position_clicked();
  in_show_ = false;
}

void MainWindow::changeEvent(QEvent* event) {
  StoredForm::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
      !(windowState() & Qt::WindowMinimized)) {
    on_show(false);  // on_activated
  }
  if (event->type() == QEvent::WindowStateChange) {
    // Minimising the main window minimises the whole program; restoring it brings the
    // other windows back as they were.
    auto* e = static_cast<QWindowStateChangeEvent*>(event);
    const bool now_min = windowState() & Qt::WindowMinimized;
    const bool was_min = e->oldState() & Qt::WindowMinimized;
    if (now_min != was_min) minimise_with_me(now_min, e->oldState());
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close &&
      std::find(windows_.begin(), windows_.end(), watched) != windows_.end()) {
    // on_closed of a measurement window: the check boxes follow once it is hidden.
    QTimer::singleShot(0, this, [this] { window_layout(); });
  }
  if (event->type() == QEvent::Resize) {
    if (watched == ui_.plots_panel) on_plots_panel_resized();
    if (watched == ui_.bottom_panel) on_bottom_panel_resized();
    if (watched == ui_.measured_values_panel) on_measured_values_panel_resized();
    if (watched == ui_.calculated_values_panel) on_calculated_values_panel_resized();
    if (watched == ui_.spectrum_plot)
      ui_.smoothing_points_edit->move(
          ui_.spectrum_plot->width() - ui_.smoothing_points_edit->width() - 4, 4);
  }
  if (event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (watched == ui_.measured_values_label)
      on_measured_values_label_pressed(me->button(), me->modifiers());
    if (watched == ui_.clock_label) on_clock_label_pressed();
  }
  return StoredForm::eventFilter(watched, event);
}

void MainWindow::on_plots_panel_resized() {
  const int w = ui_.plots_panel->width() / 2;
  ui_.raw_signal_plot->setGeometry(0, 0, w, ui_.plots_panel->height());
  ui_.spectrum_plot->setGeometry(w, 0, ui_.plots_panel->width() - w, ui_.plots_panel->height());
}

void MainWindow::on_bottom_panel_resized() {
  LowerPanelInput in;
  in.bottom_width = ui_.bottom_panel->width();
  in.border = 0;
  in.logo_width = ui_.logo_panel->width();
  in.measured_values_height = values_panel_height;
  in.calculated_values_visible = ui_.calculated_values_panel->isVisibleTo(ui_.bottom_panel);
  const LowerPanelLayout l = lower_panel_layout(in);
  ui_.measured_values_panel->setGeometry(l.measured_values.left, l.measured_values.top,
                                         l.measured_values.width, l.measured_values.height);
  ui_.calculated_values_panel->setGeometry(l.calculated_values.left, l.calculated_values.top,
                                           l.calculated_values.width, l.calculated_values.height);
  ui_.logo_panel->setGeometry(ui_.bottom_panel->width() - ui_.logo_panel->width(), 0,
                              ui_.logo_panel->width(), l.bottom_height);
  ui_.logo_picture->setGeometry(0, 0, ui_.logo_panel->width(), l.bottom_height);
  ui_.clock_label->setGeometry(0, 0, ui_.logo_panel->width(), l.bottom_height);
  if (ui_.bottom_panel->height() != l.bottom_height)
    ui_.bottom_panel->setFixedHeight(l.bottom_height);
  on_calculated_values_panel_resized();
  on_measured_values_panel_resized();
}

void MainWindow::values_panel_resize(QFrame* panel, QLabel* caption) {
  caption->setGeometry(0, 0, caption->width(), panel->height());
  std::vector<ValueField*> fields;
  for (QObject* o : panel->children())
    if (auto* sv = qobject_cast<ValueField*>(o); sv && sv->isVisibleTo(panel)) fields.push_back(sv);
  const int n = static_cast<int>(fields.size());
  const int w = value_field_width(panel->width(), caption->width(), n);
  int x = caption->width();
  for (int i = 0; i < n; ++i) {
    const int width = i + 1 == n ? panel->width() - x : w;  // the last one fills the rest
    fields[i]->setFont(panel->font());
    fields[i]->setGeometry(x, 0, width, panel->height());
    fit_caption_font(fields[i]->label(0), panel->font(), width);
    x += width;
  }
}

void MainWindow::on_measured_values_panel_resized() {
  values_panel_resize(ui_.measured_values_panel, ui_.measured_values_label);
}

void MainWindow::on_calculated_values_panel_resized() {
  values_panel_resize(ui_.calculated_values_panel, ui_.calculated_values_label);
  // The note shares RI's value line, on the left of its right-aligned value.
  const QRect ri = ui_.ri_field->rect();
  ui_.quality_note->setGeometry(2, ri.height() / 2, ri.width() * 2 / 3,
                                ri.height() - ri.height() / 2);
  if (ui_.calculated_values_panel->height() != ui_.measured_values_panel->height())
    ui_.calculated_values_panel->resize(ui_.calculated_values_panel->width(),
                                        ui_.measured_values_panel->height());
}

void MainWindow::update_minimum_size() {
  // Below 800 x 440 the spectrum's tick labels run into each other; the button bar needs the
  // room of the buttons shown (more in expert mode and while measuring).
  const QSize least =
      layout()->totalMinimumSize().expandedTo(QSize(main_window_min_width, main_window_min_height));
  if (minimumSize() != least) setMinimumSize(least);
}

void MainWindow::add_measurement_window(MeasurementWindow kind, QWidget* window,
                                        MeasurementWindowFeeds feeds) {
  windows_[static_cast<size_t>(kind)] = window;
  switch (kind) {
    case MeasurementWindow::spectrogram:
      feeds_.spectrogram = feeds.spectrogram;
      break;
    case MeasurementWindow::section:
      feeds_.section = feeds.section;
      break;
    case MeasurementWindow::pulse:
      feeds_.pulse = feeds.pulse;
      break;
    case MeasurementWindow::series:
      break;  // it takes the kept blocks when a point is taken, nothing per block
  }
  if (!window) return;  // the window goes (shutdown): the run loop no longer feeds it
  window->installEventFilter(this);
  window_checkbox(kind)->show();
  ui_.windows_group->show();
}

void MainWindow::set_spectrogram_window(QWidget* window, SpectrogramFeed* feed, Diagram* diagram) {
  add_measurement_window(MeasurementWindow::spectrogram, window, {.spectrogram = feed});
  plots_->spectrogram_diagram = diagram;
}

QWidget* MainWindow::measurement_window(MeasurementWindow kind) const {
  return windows_[static_cast<size_t>(kind)];
}

CheckBox* MainWindow::window_checkbox(MeasurementWindow kind) const {
  switch (kind) {
    case MeasurementWindow::spectrogram:
      return ui_.spectrogram_check;
    case MeasurementWindow::section:
      return ui_.section_check;
    case MeasurementWindow::pulse:
      return ui_.pulse_check;
    case MeasurementWindow::series:
      return ui_.series_check;
  }
  return ui_.section_check;
}

void MainWindow::window_layout() {
  // Minimised, the measurement windows are hidden with the main window; their boxes stay.
  if (!ready() || (windowState() & Qt::WindowMinimized)) return;
  // Restored (its activation may come before the state change): the windows come back first.
  if (!hidden_with_me_.empty()) minimise_with_me(false, windowState());
  // The check boxes follow the windows (a window that does not exist leaves its box alone).
  ArrangementInput in;
  for (int32_t k = 0; k < measurement_window_count; ++k) {
    const QWidget* w = windows_[static_cast<size_t>(k)];
    if (!w) continue;
    const bool shown = w->isVisible();
    window_checkbox(static_cast<MeasurementWindow>(k))->setChecked(shown);
    in.visible[static_cast<size_t>(k)] = shown;
  }
  in.area = available_area();
  in.fixed = ui_.fixed_position_check->isChecked();
  in.can_place = window_system_places_windows();
  in.main_height = frame_height(this);
  in.main_min_height = minimum_frame_height(this);
  in.main_maximised = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
  const Arrangement a = arrange_windows(in);
  if (a.main_to_normal) setWindowState(Qt::WindowNoState);
  // A height the arrangement leaves as it is stays the client height it is now.
  apply_window_target(this, a.main, a.main.frame.height == in.main_height ? height() : 0);
  for (int32_t k = 0; k < measurement_window_count; ++k)
    apply_window_target(windows_[static_cast<size_t>(k)], a.windows[static_cast<size_t>(k)]);
  // Painted at once: before a measurement this leaves its first pass only its own drawing.
  if (isVisible()) repaint();
}

void MainWindow::minimise_with_me(bool minimised, Qt::WindowStates old_state) {
  if (minimised) {
    // The measurement windows hide (their check boxes stay as they are), the other windows of
    // the program minimise.
    state_before_minimise_ = old_state;
    minimised_with_me_.clear();
    hidden_with_me_.clear();
    for (const QPointer<QWidget>& w : windows_) {
      if (!w || !w->isVisible()) continue;
      hidden_with_me_.push_back(w);
      w->hide();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w == this || !w->isVisible() || w->windowType() == Qt::Popup ||
          w->windowType() == Qt::ToolTip)
        continue;
      minimised_with_me_.push_back(w);
      w->showMinimized();
    }
    return;
  }
  for (const QPointer<QWidget>& w : minimised_with_me_)
    if (w) w->showNormal();
  minimised_with_me_.clear();
  for (const QPointer<QWidget>& w : hidden_with_me_)
    if (w) w->show();
  hidden_with_me_.clear();
}

}  // namespace orv
