// The main window's commands: the buttons, menu items and keys, the clicks on the value panels
// and the logo, the expert mode, and closing (refused while measuring).
#include "windows/main/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTime>
#include <QTimer>
#include <QToolTip>
#include <string>

#include "components/choice_controls.h"
#include "components/display_controls.h"
#include "components/navigating_diagram.h"
#include "components/number_edit.h"
#include "run/measurement_state.h"
#include "shell/languages.h"
#include "windows/common/logo.h"
#include "windows/common/main_plots.h"
#include "windows/review/review_controller.h"

namespace orv {

// Nothing happens until ready() is true. Review is left before the run control gets the command,
// so the run never starts or stops while the window is still in review; on_pause_clicked keeps the
// same order.
void MainWindow::on_start_clicked() {
  if (!ready()) return;
  review_->leave();
  run_.on_start_clicked();
}

void MainWindow::on_pause_clicked() {
  if (!ready()) return;
  review_->leave();
  run_.on_pause_clicked();
}

void MainWindow::on_measurement_params_clicked() {
  if (dialogs.toggle_measurement_params) dialogs.toggle_measurement_params();
}

void MainWindow::on_doppler_params_clicked() {
  if (dialogs.toggle_doppler_params) dialogs.toggle_doppler_params();
}

// The toggle comes first and visibility is asked afterwards, which tells an opening key press from
// a closing one: only a dialog that is now visible takes the focus. Without the visibility hook no
// focus is given.
void MainWindow::on_doppler_params_key() {
  on_doppler_params_clicked();
  if (dialogs.doppler_params_visible && dialogs.doppler_params_visible() &&
      dialogs.focus_doppler_params)
    dialogs.focus_doppler_params();
}

void MainWindow::on_data_transfer_clicked() {
  if (st_.running) return;
  if (dialogs.show_data_transfer) dialogs.show_data_transfer();
  // Runs once the modal dialog has returned, so the state display picks up whatever was changed in
  // it.
  run_.show_state();
}

// Goes through closeEvent, so the menu item is refused while measuring just like the window's
// close button.
void MainWindow::on_exit_clicked() {
  close();
}

void MainWindow::on_about_clicked() {
  if (dialogs.show_about) dialogs.show_about();
}

void MainWindow::on_expert_toggled() {
  st_.expert_mode = !st_.expert_mode;
  expert_mode_changed();
}

// Reads st_.expert_mode and does not change it: the caller must have set the flag first, as
// on_expert_toggled does.
void MainWindow::expert_mode_changed() {
  ui_.expert_menu->menuAction()->setVisible(st_.expert_mode);
  run_.show_state();
  plots_->expert_mode_changed();
}

void MainWindow::on_simulation_file_clicked() {
  select_simulation_file();
}

void MainWindow::on_sample_rate_clicked() {
  // The text is built only after the hook has returned true, so st_.samplerate is read after the
  // measurement.
  if (dialogs.measure_sample_rate && dialogs.measure_sample_rate())
    notifier_.message_box(MsgIcon::information,
                          "sample rate = " + std::to_string(st_.samplerate) + "Hz");
}

void MainWindow::on_raw_save_clicked() {
  st_.rawsave_on = !st_.rawsave_on;
  // The caption names the state now in force, not what the next click would do, so it has to
  // change together with the flag.
  ui_.raw_save_button->setText(st_.rawsave_on ? QStringLiteral("rawsave is on")
                                              : QStringLiteral("rawsave is off"));
}

void MainWindow::on_window_check_clicked() {
  if (ready()) {
    for (int32_t k = 0; k < measurement_window_count; ++k) {
      QWidget* w = windows_[static_cast<size_t>(k)];
      if (!w) continue;
      const bool want = window_checkbox(static_cast<MeasurementWindow>(k))->isChecked();
      // A window already in the wanted state is skipped, so ticking one box does not raise the
      // others.
      if (want == w->isVisible()) continue;
      if (want) {
        w->show();
        w->raise();
      } else {
        w->hide();
      }
    }
  }
  // Must follow the showing and hiding: window_layout sets each box from its window's real
  // visibility, so running it earlier would undo the user's tick.
  window_layout();
}

void MainWindow::on_fixed_position_clicked() {
  // "fixed" docks the windows (window_layout); unticked they stay where they are, free.
  window_layout();
}

void MainWindow::on_fmean_manual_changed() {
  st_.win_fmean.median = ui_.fmean_manual_edit->value();
  run_.refresh_values();
}

void MainWindow::on_measured_values_label_pressed(Qt::MouseButton button,
                                                  Qt::KeyboardModifiers keys) {
  if (button != Qt::RightButton || !(keys & Qt::ControlModifier)) return;
  ui_.calculated_values_check->setChecked(!ui_.calculated_values_check->isChecked());
  run_.show_state();
}

void MainWindow::on_logo_pressed(Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    ui_.logo_picture->hide();
    // Fills the label at once instead of leaving old text there until the timer's next tick.
    on_clock_timer();
  } else {
    on_about_clicked();
  }
  run_.show_state();
}

void MainWindow::on_clock_label_pressed() {
  ui_.logo_picture->show();
  ui_.logo_panel->setToolTip(
      QTime::currentTime().toString(QLocale().timeFormat(QLocale::ShortFormat)));
  run_.show_state();
}

void MainWindow::on_clock_timer() {
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  // In Qt time formats "t" stands for the time zone. "HH:mm:ss t" becomes "HH:mm:ss " here, and
  // trimmed() then drops the space left at the end.
  format.remove(QChar('t'));
  ui_.clock_label->setText(QTime::currentTime().toString(format.trimmed()) + QStringLiteral(" ") +
                           clock_prefix_);
}

bool MainWindow::clock_running() const {
  return clock_timer_->isActive();
}

void MainWindow::on_spectrum_nav_x_clicked(int32_t button) {
  bool change = true;
  plots_->on_spectrum_nav_x_clicked(&ui_.spectrum_plot->navx(), button, change);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (st_.running) {
    event->ignore();
    refuse_close();
    return;
  }
  StoredForm::closeEvent(event);
}

// Escape in a Qt dialog arrives here without a close event, so the running check of closeEvent has
// to be repeated.
void MainWindow::reject() {
  if (st_.running) {
    refuse_close();
    return;
  }
  StoredForm::reject();
}

// Keeps the text for refused_close_text() and shows it for four seconds from the window's middle;
// at 800 x 440 that is the point (400, 220), mapped to the screen because tooltips take global
// positions.
void MainWindow::refuse_close() {
  refused_close_text_ = QString::fromStdString(lang_text(LangRow::close_refused));
  // A short notice over the window: a message box would hold the measurement.
  QToolTip::showText(mapToGlobal(QPoint(width() / 2, height() / 2)), refused_close_text_, this,
                     QRect(), 4000);
}

}  // namespace orv
