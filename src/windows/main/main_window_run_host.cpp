// The main window as the run control's host: the events processed inside the run loop, the
// hold while a modal dialog blocks the window, the inputs of the state display, and the state,
// status and values applied from the run control's view records; the feeds of the plots, the
// measurement windows and the audio.
#include "windows/common/quality_note.h"
#include "windows/main/main_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include "components/choice_controls.h"
#include "components/decimal_separator.h"
#include "components/display_controls.h"
#include "components/number_edit.h"
#include "run/run_environment.h"
#include "shell/languages.h"
#include "windows/common/logo.h"
#include "windows/common/main_plots.h"
#include "windows/common/qt_notifier.h"
#include "windows/main/audio_feed.h"
#include "windows/main/velocity_scale.h"
#include "windows/review/open_recording.h"
#include "windows/review/review_controller.h"

namespace orv {

void MainWindow::process_pending_events() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (on_events) on_events();
}

bool MainWindow::event(QEvent* event) {
  // A modal dialog (file dialog, message box) blocks this window while it is open; a
  // measurement is held inside it meanwhile.
  if (event->type() == QEvent::WindowBlocked)
    run_.set_held(true, lang_text(LangRow::held));
  else if (event->type() == QEvent::WindowUnblocked)
    run_.set_held(false, std::string());
  return StoredForm::event(event);
}

void MainWindow::set_break_timer(bool enabled) {
  if (enabled)
    break_timer_->start();
  else
    break_timer_->stop();
}

void MainWindow::close_doppler_dialog() {
  if (dialogs.doppler_params_visible && dialogs.doppler_params_visible() &&
      dialogs.close_doppler_params)
    dialogs.close_doppler_params();
}

void MainWindow::apply_window_checkboxes() {
  on_window_check_clicked();
}

StateInputs MainWindow::state_inputs() {
  StateInputs in;
  in.captions = language_captions();
  in.connection = dialogs.connection_choice ? dialogs.connection_choice() : 1;
  in.calculated_values_shown = ui_.calculated_values_check->isChecked();
  in.logo_hidden = ui_.logo_picture->isHidden();
  return in;
}

bool MainWindow::ready() {
  return ready_ && ready_();
}

char MainWindow::decimal_separator() {
  return ui_decimal_separator();  // "." for a separator that is no single ASCII character
}

std::string MainWindow::time_of_day(int32_t seconds_of_day) {
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  format.remove(QChar('t'));  // no time zone on a duration
  return QTime(0, 0).addSecs(seconds_of_day).toString(format.trimmed()).toStdString();
}

void MainWindow::rawsave_switched_off() {
  ui_.raw_save_button->setText(QStringLiteral("rawsave is off"));
}

void MainWindow::apply_view(const MainView& view, ViewPart part) {
  switch (part) {
    case ViewPart::state:
      apply_state(view.state);
      apply_status(view);
      break;
    case ViewPart::status:
      apply_status(view);
      break;
    case ViewPart::values:
      if (velocity_scale_) velocity_scale_->parameters_changed();
      apply_values(review_ && review_->active() ? review_->values() : view.values);
      ui_.status_panel[1]->setText(QString::fromStdString(view.status[1]));
      break;
  }
}

void MainWindow::apply_state(const StateView& v) {
  ui_.start_button->setText(QString::fromStdString(v.start_button_caption));
  ui_.pause_button->setText(QString::fromStdString(v.pause_button_caption));
  const DataTransferView& dt = v.data_transfer;
  ui_.data_transfer_field->set_caption_text(QString::fromStdString(dt.text));
  ui_.data_transfer_field->setToolTip(display_text(dt.hint));
  ui_.data_transfer_field->set_value1_text(recording_opener_->data_transfer_value(dt.value));
  ui_.data_transfer_field->set_font_color(QColor(dt.font.r, dt.font.g, dt.font.b));
  ui_.data_transfer_field->setEnabled(dt.enabled);
  ui_.doppler_params_button->setVisible(v.expert_controls_visible);
  ui_.expert_menu->menuAction()->setVisible(v.expert_controls_visible);
  ui_.fmean_manual_edit->setVisible(v.expert_controls_visible);
  // While measuring the menus stay in their place, greyed: a bar emptied of its menus looked
  // broken, and the greyed names say that they come back after the measurement.
  for (QMenu* m : {ui_.file_menu, ui_.preferences_menu})
    m->menuAction()->setEnabled(v.menus_enabled);
  ui_.exit_action->setEnabled(v.menus_enabled);
  exit_while_running_->setEnabled(!v.menus_enabled);
  ui_.data_transfer_action->setEnabled(v.menus_enabled);
  ui_.about_action->setEnabled(v.menus_enabled);
  ui_.menu_bar->setToolTip(v.menus_enabled
                               ? QString()
                               : QString::fromStdString(lang_text(LangRow::menus_while_measuring)));
  ui_.export_jpg_button->setEnabled(v.jpg_button_enabled);
  ui_.export_ascii_button->setEnabled(v.ascii_button_enabled);
  ui_.raw_save_button->setVisible(v.rawsave_button_visible);
  ui_.exit_button->setEnabled(v.exit_button_enabled);
  ui_.pause_button->setVisible(v.pause_button_visible);
  ui_.status_bar->setVisible(v.status_bar_visible);
  if (ui_.calculated_values_panel->isVisibleTo(ui_.bottom_panel) !=
      v.calculated_values_panel_visible)
    ui_.calculated_values_panel->setVisible(v.calculated_values_panel_visible);
  on_bottom_panel_resized();
  if (review_) review_->state_changed();
  ui_.clock_label->setVisible(v.clock_label_visible);
  update_minimum_size();
  if (v.clock_label_visible) {
    if (!clock_timer_->isActive()) clock_timer_->start();
  } else {
    clock_timer_->stop();
  }
  update();
}

void MainWindow::apply_status(const MainView& view) {
  for (int i = 0; i < 7; ++i) {
    const QString t = QString::fromStdString(view.status[static_cast<size_t>(i)]);
    if (ui_.status_panel[i]->text() != t) ui_.status_panel[i]->setText(t);
  }
}

void MainWindow::apply_values(const ValuesView& v) {
  auto set = [](ValueField* sv, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (sv->value_text() != t) sv->set_value_text(t);
  };
  set(ui_.diameter_field, v.diameter_text);
  set(ui_.angle_field, v.angle_text);
  set(ui_.fmax_field, v.fmax_text);
  set(ui_.fmean_field, v.fmean_text);
  set(ui_.intensity_field, v.integral_text);
  const QColor ic = v.integral_colour == IntensityColour::red ? QColor(Qt::red)
                                                              : palette().color(QPalette::Button);
  if (ui_.intensity_field->value_color() != ic) ui_.intensity_field->set_value_color(ic);
  set(ui_.speed_field, v.speed_text);
  set(ui_.flow_field, v.flow_text);
  set(ui_.stdev_field, v.stdev_text);
  set(ui_.fmax_fmean_field, v.maxmean_text);
  set(ui_.ri_field, v.ri_text);
  show_quality_note(ui_.quality_note, v.quality_flags);
}

PlotsFeed* MainWindow::plots() {
  return plots_.get();
}

SpectrogramFeed* MainWindow::spectrogram() {
  return windows_[static_cast<size_t>(MeasurementWindow::spectrogram)] ? feeds_.spectrogram
                                                                       : nullptr;
}

SectionFeed* MainWindow::section() {
  return windows_[static_cast<size_t>(MeasurementWindow::section)] ? feeds_.section : nullptr;
}

PulseFeed* MainWindow::pulse() {
  return windows_[static_cast<size_t>(MeasurementWindow::pulse)] ? feeds_.pulse : nullptr;
}

AudioFeed* MainWindow::audio() {
  return audio_feed_.get();
}

}  // namespace orv
