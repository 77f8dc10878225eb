#pragma once
// File -> "Export report (PDF)...": A4 pages a student can hand in: date and time, the
// recording or device, in review the block the values are of, the parameters, the measured and
// calculated values as the main window shows them, the spectrum (and the spectrogram, the
// 10-second section and the pulse spectrum when their windows are open) drawn from their data
// in the unit of the frequency axis (Hz or cm/s), the measurement series with its
// table, its plot (drawn from the data, error bars and fitted line) and its fit when one has
// points, and the comment lines of the settings; "page i of n" at the foot of every page. The file
// is written through a temporary file, so a full disk or a device that refuses writes leaves what
// stood at the path and says why.
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/time_course.h"
#include "run/measurement_series.h"

#include "components/diagram_fwd.h"
#include "windows/common/file_choice.h"

class QAction;
class QMenu;
class QWidget;

namespace orv {

struct AnalysisParams;
struct MeasurementState;
class BlockRowBuilder;
class Notifier;
class ValueField;
class ReportDetailsDialog;

// What the report shows of the main window, asked for when the report is made.
struct ReportedWindow {
  const ValueField* device_field = nullptr;     // the data-transfer field: the device's name
  std::vector<const ValueField*> value_fields;  // measured and calculated values, report order
  NavigatingDiagram* spectrum_plot = nullptr;
  std::vector<QWidget*> measurement_windows;  // drawn when open; a null entry is skipped
  double axis_per_hz = 1;                     // the frequency axis' units per Hz
  bool velocity = false;                      // whether that unit is cm/s
  QString reviewed_block;  // the block the value fields show while reviewing; empty: live
  const MeasurementSeries* series = nullptr;  // the series shown in the series window, if any
};

// What the exporter uses of the window it serves.
struct LabReportHost {
  QWidget& window;                    // owns the menu item; the file dialog's parent
  const FileChooser& choose_file;     // empty: the file dialog
  const BlockRowBuilder& block_rows;  // the heart-cycle indices and pulse of the last 10 seconds
  std::function<ReportedWindow()> shown;
};

// The time course as the report plots it: f-max and f-mean per point [Hz] against time [s],
// with the systolic and diastolic frequency as marks (0: none).
struct CourseCurve {
  std::vector<double> t, fmax, fmean;
  double f_sys = 0, f_dia = 0;
};
CourseCurve course_curve(const TimeCourseHistory& tc);

// A plot the report draws with the painter from data: black on white, nice axes, dotted grid,
// lines in their pen styles, points with bars of one standard deviation, labelled horizontal
// marks, and under them a picture of data over the ranges shown (the spectrogram).
struct ReportPlot {
  QString title;  // above the plot; empty: none
  QString x_caption, y_caption;
  struct Line {
    std::vector<double> x, y;
    Qt::PenStyle style = Qt::SolidLine;
    double width = 2;  // in line units
    QString label;     // in the legend; empty: none
  };
  std::vector<Line> lines;
  std::vector<double> px, py, pdy;  // points with their spread (not finite: no bar)
  struct Mark {
    double y;
    QString label;
  };
  std::vector<Mark> marks;  // dashed horizontal lines
  bool with_origin = false;
  // The ranges shown (low, high); unset: those of the data.
  std::optional<std::pair<double, double>> x_range, y_range;
  QImage image;  // fills x_range by y_range under the lines; null: none
};

// The plot of what a diagram shows: its visible series and axis ranges and captions; with
// with_image the data box's picture under them (the spectrogram's image).
ReportPlot diagram_plot(Diagram& diagram, const QString& title, bool with_image);

struct LabReport {
  QString title, when, source;
  QString reviewed;  // which kept block the values are of, and that the indices are the run's
  QString names, group, experiment;  // the report details; empty ones are left out
  QString duration;                  // "12.3 s (150 blocks)"; empty: not shown
  std::vector<std::pair<QString, QString>> parameters, values;  // caption, value with unit
  std::vector<ReportPlot> plots;                                // the windows' plots
  std::vector<CycleValues> cycles;    // the heart cycles of the last 10 seconds
  std::optional<CourseCurve> course;  // drawn from the data when set
  // The frequency unit of the plots and the cycle table: its units per Hz and its name.
  double axis_per_hz = 1;
  QString axis_unit = QStringLiteral("Hz");
  std::optional<MeasurementSeries> series;  // with at least one point
  QStringList comments;
};

// The report's parameter rows (caption, value with unit), the same for a measurement and for
// orvanta-analyze --report.
std::vector<std::pair<QString, QString>> lab_report_parameters(const AnalysisParams& params,
                                                               int32_t transmitter_hz,
                                                               int32_t samplerate, char sep);
// "12.3 s (150 blocks)": how long a measurement or recording ran.
QString recording_duration_text(int64_t blocks, double blocktime_ms);

// Writes the report as PDF; false with a reason.
bool write_lab_report(const QString& path, const LabReport& report, QString& error);

class LabReportExporter : public QObject {
  Q_OBJECT
 public:
  LabReportExporter(LabReportHost host, const MeasurementState& st, const AnalysisParams& params,
                    Notifier& notifier, QMenu& file_menu, QAction* before);

  void on_export_report_clicked();
  // The report of what the host's window shows now.
  LabReport collect() const;
  bool export_report(const QString& path);
  void apply_language();

  QAction* export_report_action;
  QAction* details_action;                        // "Report details...": names, group, experiment
  ReportDetailsDialog* details_dialog = nullptr;  // made at its first use

 private:
  LabReportHost host_;
  const MeasurementState& st_;
  const AnalysisParams& params_;
  Notifier& notifier_;
};

}  // namespace orv
