// The main window's exports and file choices: the raw signal as ASCII, every visible window as
// a JPEG picture, the simulation file, the file dialog they are all chosen in, and what the lab
// report shows of the window.
#include "windows/main/main_window.h"

#include <QApplication>
#include <QFileDialog>
#include <exception>

#include "components/navigating_diagram.h"
#include "run/measurement_state.h"
#include "run/review_ring.h"
#include "shell/settings.h"
#include "windows/common/dialog_support.h"
#include "windows/common/export_start.h"
#include "windows/common/jpeg_file.h"
#include "windows/common/main_plots.h"
#include "windows/common/main_rules.h"
#include "windows/common/qt_notifier.h"
#include "windows/measurement/series_window.h"
#include "windows/review/lab_report.h"
#include "windows/review/review_controller.h"

namespace orv {

namespace {

// A settings folder (with its trailing "/") as the start folder of a file dialog.
QString qt_folder(const std::string& folder) {
  return QString::fromStdString(folder);
}

}  // namespace

// Offered only while running or with data kept. The dialog starts in the last export folder, or in
// the program folder as long as none is stored; a cancelled dialog leaves everything unchanged.
void MainWindow::on_export_ascii_clicked() {
  if (!(st_.running || st_.have_data)) return;
  const SettingsRecord& s = settings();
  const std::string folder = s.export_folder.empty() ? s.program_folder : s.export_folder;
  FileRequest r{FileChoice::ascii_export, QStringLiteral("Export ASCII"),
                export_start_folder(folder), QString(), QStringLiteral("*.* (*.*);;*.* (*.*)")};
  const QString chosen = choose(r);
  if (chosen.isEmpty()) return;
  export_ascii(chosen.toStdString());
}

// Hands the plotted points to the writer without copying them: the pointers lead into the plot's
// own series, which must not change until the write returns. The count and the times come from
// series 0 alone, so series 1 must hold at least as many values.
bool MainWindow::export_ascii(const std::string& file_name) {
  const Series& d1 = ui_.raw_signal_plot->series_at(0);
  RawPlotPoints points;
  points.count = d1.point_count();
  points.time_ms = d1.x_values.data();
  points.real_mv = d1.y_values.data();
  points.imag_mv = ui_.raw_signal_plot->series_at(1).y_values.data();
  bool ok = false;
  try {
    ok = write_ascii_export(ascii_file_, file_name, points, decimal_separator());
  } catch (const std::exception& e) {
    // A write error stops the export here: the export folder stays as it was.
    ascii_file_.close_text();
    notifier_.message_box(MsgIcon::error, e.what());
    return false;
  }
  // Also after a file that could not be created (skipped silently).
  ensure_settings();
  settings().export_folder = folder_of(file_name);
  return ok;
}

// Same condition as the ASCII export, and both share one stored export folder, so each dialog
// starts where the other export last went.
void MainWindow::on_export_jpg_clicked() {
  if (!(st_.running || st_.have_data)) return;
  ensure_settings();
  FileRequest r{FileChoice::picture_export, QStringLiteral("Export JPG"),
                export_start_folder(settings().export_folder), QString(),
                QStringLiteral("JPEG picture (*.jpg *.jpeg);;All files (*)")};
  const QString chosen = choose(r);
  if (chosen.isEmpty()) return;
  export_pictures(chosen.toStdString());
}

std::vector<std::string> MainWindow::export_pictures(const std::string& chosen) {
  const PictureName base = picture_name(chosen);
  ensure_settings();
  // Stored before any picture is written, so unlike in export_ascii the folder is remembered even
  // when writing fails.
  settings().export_folder = base.folder;
  // Declared outside the try block so that the pictures finished before an error are still
  // returned.
  std::vector<std::string> written;
  try {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || !w->isWindow()) continue;
      const Qt::WindowType type = w->windowType();
      // Menus, tooltips and splash screens are top-level windows to Qt as well; without this test
      // an open one would get a picture of its own.
      if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) continue;
      // The chosen name is only the base: each window's file name is formed from it and the
      // window's title.
      const std::string file = picture_file(base, w->windowTitle().toStdString());
      // grab() renders the widget itself rather than copying the screen, so a window covered by
      // another still comes out whole.
      write_jpeg(w->grab().toImage(), file);
      written.push_back(file);
    }
  } catch (const std::exception& e) {
    // The try block encloses the whole loop, so the first failure ends the export and the windows
    // after it get no picture.
    notifier_.message_box(MsgIcon::error, e.what());
  }
  return written;
}

// Returns false on a cancelled dialog, with the earlier choice left untouched. The run control
// reaches it as its host's method, the menu command through on_simulation_file_clicked, which
// ignores the result.
bool MainWindow::select_simulation_file() {
  const SimulationFileDialog d = simulation_file_dialog();
  FileRequest r{FileChoice::simulation_file, QStringLiteral("simulation file"), qt_folder(d.folder),
                QString::fromStdString(d.file_name),
                QString::fromStdString(qt_file_filter(d.filter))};
  const QString chosen = choose(r);
  if (chosen.isEmpty()) return false;
  apply_simulation_file_choice(chosen.toStdString());
  return true;
}

// Gathered anew on each call, because the axis scale, the reviewed block and the shown series
// change with use. The entries for measurement windows are null where a window was not added or is
// already gone, and series is null without the series window.
ReportedWindow MainWindow::reported_window() {
  return {
      .device_field = ui_.data_transfer_field,
      .value_fields = {ui_.fmax_field, ui_.fmean_field, ui_.intensity_field, ui_.speed_field,
                       ui_.flow_field, ui_.stdev_field, ui_.fmax_fmean_field, ui_.ri_field},
      .spectrum_plot = ui_.spectrum_plot,
      .measurement_windows = {spectrogram_window(), measurement_window(MeasurementWindow::section),
                              measurement_window(MeasurementWindow::pulse)},
      .axis_per_hz = plots_->x_scale(),
      .velocity = plots_->velocity_scale(),
      .reviewed_block = review_->shown_block(),
      .series = series_shown()};
}

const MeasurementSeries* MainWindow::series_shown() const {
  // qobject_cast gives nullptr both for a null pointer and for a window of another class, so the
  // one test below covers both. The result points to the window's own series and is not a copy.
  const auto* w = qobject_cast<const SeriesWindow*>(measurement_window(MeasurementWindow::series));
  return w ? &w->current() : nullptr;
}

// An installed choose_file hook replaces the dialog entirely. An empty string means that nothing
// was chosen, and the callers rely on that to stop.
QString MainWindow::choose(const FileRequest& r) {
  if (choose_file) return choose_file(r);
  // The simulation file is the one choice that reads a file; the two exports take the save branch
  // below.
  const bool open = r.kind == FileChoice::simulation_file;
  const QString start = open ? QString::fromStdString(open_dialog_start(r.folder.toStdString(),
                                                                        r.file_name.toStdString()))
                             : r.folder;
  QFileDialog dialog(this, r.caption, start, r.filter);
  dialog.setObjectName(QStringLiteral("file_dialog"));
  keep_above_tool_windows(&dialog);
  if (open) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Accepts only a file that exists, so a mistyped name cannot be returned.
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A double negative: false keeps Qt's question before an existing file is overwritten.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

}  // namespace orv
