/*
 * Fills a lab report from a finished analysis and hands it to the program's report writer, which
 * produces the file. The summary supplies the values and flags, the state the block time and
 * rates, and the time course the cycles and the curve. Without ORVANTA_ANALYZE_REPORT the same two
 * functions are built as stubs that report the feature as absent, so callers need no condition of
 * their own.
 */
#include "analyze_report.h"

#ifdef ORVANTA_ANALYZE_REPORT
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <cmath>
#include <memory>

#include "analysis/quality_flags.h"
#include "analysis/time_course.h"
#include "run/offline_analysis.h"
#include "shell/languages.h"
#include "windows/review/lab_report.h"
#endif

namespace orv::analyze {

#ifdef ORVANTA_ANALYZE_REPORT

bool report_available() {
  return true;
}

namespace {

// A value that is not finite becomes a dash, so the report shows no "nan".
QString fixed(double v, int decimals) {
  return std::isfinite(v) ? QString::number(v, 'f', decimals) : QStringLiteral("\u2013");
}

}  // namespace

bool write_recording_report(const std::string& path, const std::string& recording,
                            const OfflineAnalysis& analysis, int64_t blocks, std::string& error) {
  // Fonts and the PDF painter need a GUI application; without a display its offscreen
  // platform serves.
  std::unique_ptr<QGuiApplication> app;
  // Qt allows one application object per process, so an existing one is used. One made here is
  // destroyed on return, after the report data declared below it.
  if (!QCoreApplication::instance()) {
    // Must be set before the application is constructed, which is when Qt picks its platform. A
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and the argv pointer, so both have to outlive it;
    // static storage ensures that.
    static int argc = 1;
    static char name[] = "orvanta-analyze";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  const OfflineSummary s = analysis.summary();
  const MeasurementState& st = analysis.state();
  LabReport r;
  r.title = QString::fromStdString(lang_text(LangRow::report_title));
  r.when = QLocale().toString(QDateTime::currentDateTime(), QLocale::LongFormat);
  r.source = QStringLiteral("Recording: ") + QString::fromStdString(recording);
  r.duration = recording_duration_text(blocks, st.blocktime_ms);
  r.parameters =
      lab_report_parameters(analysis.params(), st.transmitter_frequency_hz, st.samplerate, '.');
  // RI and PI are shown without their sign, whereas the JSON summary keeps it. The pulse is
  // converted from Hz to beats per minute: 1.2 Hz is shown as 72.
  r.values = {
      {QStringLiteral("f-max [Hz] (median, last blocks)"), fixed(s.med_fmax, 0)},
      {QStringLiteral("f-mean [Hz] (median, last blocks)"), fixed(s.med_fmean, 0)},
      {QStringLiteral("speed [cm/s]"), fixed(s.speed_cm_s, 1)},
      {QStringLiteral("flow [l/min]"), fixed(s.flow_l_min, 2)},
      {QStringLiteral("f (systole) [Hz]"), fixed(s.f_sys, 0)},
      {QStringLiteral("f (diastole) [Hz]"), fixed(s.f_dia, 0)},
      {QStringLiteral("RI (10 s)"), fixed(std::fabs(s.ri), 2)},
      {QStringLiteral("PI (10 s)"), fixed(std::fabs(s.pi), 2)},
      {QStringLiteral("pulse [1/min]"),
       s.has_pulse ? fixed(s.pulse_hz * 60, 0) : QStringLiteral("\u2013")},
  };
  std::string flags;
  write_flag_names(s.flags, ", ", flags);
  r.values.emplace_back(QStringLiteral("quality flags"),
                        flags.empty() ? QStringLiteral("none") : QString::fromStdString(flags));
  r.cycles = time_course_cycle_list(analysis.time_course());
  r.course = course_curve(analysis.time_course());
  QString why;
  if (!write_lab_report(QString::fromStdString(path), r, why)) {
    error = why.toStdString();
    return false;
  }
  return true;
}

#else

bool report_available() {
  return false;
}

// The path and the analysis are ignored; the call always fails with this reason.
bool write_recording_report(const std::string&, const std::string&, const OfflineAnalysis&, int64_t,
                            std::string& error) {
  error = "--report needs the program's libraries; this build has none (ORVANTA_GUI=OFF)";
  return false;
}

#endif

}  // namespace orv::analyze
