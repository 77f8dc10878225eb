// The main window's commands: the buttons, menu items and keys, the clicks on the value panels
// and the logo, the expert mode, and closing (refused while measuring).
#include "windows/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTime>
#include <QTimer>
#include <QToolTip>
#include <string>

#include "components/diaxn.h"
#include "components/valuewins_choice.h"
#include "components/valuewins_display.h"
#include "components/valuewins_edit.h"
#include "run/measurement_state.h"
#include "shell/languages.h"
#include "windows/logo.h"
#include "windows/main_plots.h"
#include "windows/review_controller.h"

namespace orv {

void Tfmain::b_startClick() {
  if (!ready()) return;
  review_->leave();
  run_.b_startClick();
}

void Tfmain::b_breakClick() {
  if (!ready()) return;
  review_->leave();
  run_.b_breakClick();
}

void Tfmain::b_param3Click() {
  if (dialogs.toggle_measurement_params) dialogs.toggle_measurement_params();
}

void Tfmain::m_paramdopplerClick() {
  if (dialogs.toggle_doppler_params) dialogs.toggle_doppler_params();
}

void Tfmain::m_portClick() {
  if (st_.running) return;
  if (dialogs.show_data_transfer) dialogs.show_data_transfer();
  run_.show_state();
}

void Tfmain::m_ExitClick() {
  close();
}

void Tfmain::m_aboutClick() {
  if (dialogs.show_about) dialogs.show_about();
}

void Tfmain::m_testsClick() {
  st_.koenner = !st_.koenner;
  expert_mode_changed();
}

void Tfmain::expert_mode_changed() {
  ui_.m_tests->menuAction()->setVisible(st_.koenner);
  run_.show_state();
  plots_->expert_mode_changed();
}

void Tfmain::m_simulselectClick() {
  select_simulation_file();
}

void Tfmain::m_samplerateClick() {
  if (dialogs.measure_sample_rate && dialogs.measure_sample_rate())
    notifier_.message_box(MsgIcon::information,
                          "sample rate = " + std::to_string(st_.samplerate) + "Hz");
}

void Tfmain::b_rawsaveClick() {
  st_.rawsave_on = !st_.rawsave_on;
  ui_.b_rawsave->setText(st_.rawsave_on ? QStringLiteral("rawsave is on")
                                        : QStringLiteral("rawsave is off"));
}

void Tfmain::cb_Click() {
  if (ready()) {
    for (int32_t k = 0; k < measurement_window_count; ++k) {
      QWidget* w = windows_[static_cast<size_t>(k)];
      if (!w) continue;
      const bool want = window_checkbox(static_cast<MeasurementWindow>(k))->isChecked();
      if (want == w->isVisible()) continue;
      if (want) {
        w->show();
        w->raise();
      } else {
        w->hide();
      }
    }
  }
  window_layout();
}

void Tfmain::cb_wpositionClick() {
  // "fixed" docks the windows (window_layout); unticked they stay where they are, free.
  window_layout();
}

void Tfmain::ev_fmeanmanualvaluechanged() {
  st_.win_fmean.median = ui_.ev_fmeanmanual->value();
  run_.refresh_values();
}

void Tfmain::l_mvaluesMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  if (button != Qt::RightButton || !(keys & Qt::ControlModifier)) return;
  ui_.cb_calced->setChecked(!ui_.cb_calced->isChecked());
  run_.show_state();
}

void Tfmain::Im_logoMouseDown(Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    ui_.Im_logo->hide();
    Timer_uhrzeitTimer();
  } else {
    m_aboutClick();
  }
  run_.show_state();
}

void Tfmain::l_logoMouseDown() {
  ui_.Im_logo->show();
  ui_.p_logo->setToolTip(QTime::currentTime().toString(QLocale().timeFormat(QLocale::ShortFormat)));
  run_.show_state();
}

void Tfmain::Timer_uhrzeitTimer() {
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  format.remove(QChar('t'));
  ui_.l_logo->setText(QTime::currentTime().toString(format.trimmed()) + QStringLiteral(" ") +
                      clock_prefix_);
}

bool Tfmain::clock_running() const {
  return clock_timer_->isActive();
}

void Tfmain::pia_fftNavXClick(int32_t button) {
  bool change = true;
  plots_->pia_fftNavXClick(&ui_.pia_fft->navx(), button, change);
}

void Tfmain::closeEvent(QCloseEvent* event) {
  if (st_.running) {
    event->ignore();
    refuse_close();
    return;
  }
  TFautoform::closeEvent(event);
}

void Tfmain::reject() {
  if (st_.running) {
    refuse_close();
    return;
  }
  TFautoform::reject();
}

void Tfmain::refuse_close() {
  refused_close_text_ = QString::fromStdString(lang_text(LangRow::close_refused));
  // A short notice over the window: a message box would hold the measurement.
  QToolTip::showText(mapToGlobal(QPoint(width() / 2, height() / 2)), refused_close_text_, this,
                     QRect(), 4000);
}

}  // namespace orv
