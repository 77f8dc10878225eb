#include "windows/review/lab_report.h"

#include <QAction>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <memory>

#include "analysis/analysis_params.h"
#include "analysis/time_course.h"
#include "components/decimal_separator.h"
#include "components/display_controls.h"
#include "components/navigating_diagram.h"
#include "run/block_row.h"
#include "run/measurement_state.h"
#include "shell/inifile.h"
#include "shell/languages.h"
#include "shell/settings.h"
#include "shell/ui.h"
#include "windows/common/export_start.h"

namespace orv {

namespace {

QString number(double v, int decimals, char sep) {
  QString t = QString::number(v, 'f', decimals);
  if (sep != '.') t.replace(QLatin1Char('.'), QLatin1Char(sep));
  return t;
}

// The "Kommentare" lines of the settings file, values only, empty ones left out.
QStringList comment_lines() {
  QStringList out;
  if (!settings_open()) {
    IniFile& ini = open_settings();
    std::vector<std::string> lines;
    ini.read_section_values("Kommentare", lines);
    close_settings();
    for (const std::string& l : lines) {
      const size_t eq = l.find('=');
      const QString v = QString::fromStdString(eq == std::string::npos ? l : l.substr(eq + 1));
      if (!v.trimmed().isEmpty()) out << v;
    }
  }
  return out;
}

}  // namespace

bool write_lab_report(const QString& path, const LabReport& r, QString& error) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(150);
  pdf.setPageMargins(QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter);
  pdf.setTitle(r.title);
  pdf.setCreator(QStringLiteral("Orvanta"));
  QPainter p;
  if (!p.begin(&pdf)) {
    error = QStringLiteral("cannot write ") + path;
    return false;
  }
  const QRect page = p.viewport();
  const int w = page.width();
  int y = 0;
  auto font = [&](int pt, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(pt);
    f.setBold(bold);
    p.setFont(f);
    return QFontMetrics(f, &pdf).height();
  };
  auto new_page_if = [&](int needed) {
    if (y + needed <= page.height()) return;
    pdf.newPage();
    y = 0;
  };
  auto line = [&](const QString& text, int pt, bool bold) {
    const int h = font(pt, bold);
    new_page_if(h);
    p.drawText(QRect(0, y, w, h), Qt::AlignLeft | Qt::AlignVCenter, text);
    y += h;
  };
  auto table = [&](const std::vector<std::pair<QString, QString>>& rows) {
    const int h = font(10, false);
    for (const auto& [caption, value] : rows) {
      new_page_if(h);
      p.drawText(QRect(0, y, w / 2, h), Qt::AlignLeft | Qt::AlignVCenter, caption);
      p.drawText(QRect(w / 2, y, w / 2, h), Qt::AlignLeft | Qt::AlignVCenter, value);
      y += h;
    }
  };
  line(r.title, 16, true);
  line(r.when, 10, false);
  line(r.source, 10, false);
  if (!r.reviewed.isEmpty()) line(r.reviewed, 10, false);
  y += font(10, false) / 2;
  line(lang_text(LangRow::report_parameters).empty()
           ? QStringLiteral("Parameters")
           : QString::fromStdString(lang_text(LangRow::report_parameters)),
       12, true);
  table(r.parameters);
  y += font(10, false) / 2;
  line(QString::fromStdString(lang_text(LangRow::report_values)), 12, true);
  table(r.values);
  for (const auto& [caption, img] : r.pictures) {
    if (img.isNull()) continue;
    const int ih = img.height() * w / std::max(1, img.width());
    y += font(10, false) / 2;
    new_page_if(ih + font(12, true));
    line(caption, 12, true);
    p.drawImage(QRect(0, y, w, ih), img);
    y += ih;
  }
  if (!r.comments.isEmpty()) {
    y += font(10, false) / 2;
    line(QString::fromStdString(lang_text(LangRow::report_comments)), 12, true);
    for (const QString& c : r.comments) line(c, 10, false);
  }
  if (!p.end()) {
    error = QStringLiteral("cannot write ") + path;
    return false;
  }
  return true;
}

LabReportExporter::LabReportExporter(LabReportHost host, const MeasurementState& st,
                                     const AnalysisParams& params, Notifier& notifier,
                                     QMenu& file_menu, QAction* before)
    : QObject(&host.window), host_(std::move(host)), st_(st), params_(params), notifier_(notifier) {
  export_report_action = new QAction(QStringLiteral("Export report (PDF)\u2026"), &host_.window);
  export_report_action->setObjectName(QStringLiteral("m_report"));
  file_menu.insertAction(before, export_report_action);
  connect(export_report_action, &QAction::triggered, this,
          &LabReportExporter::on_export_report_clicked);
  connect(&file_menu, &QMenu::aboutToShow, this,
          [this] { export_report_action->setEnabled(st_.running || st_.have_data); });
}

void LabReportExporter::apply_language() {
  const std::string text = lang_text(LangRow::export_report);
  if (!text.empty()) export_report_action->setText(QString::fromStdString(text));
}

LabReport LabReportExporter::collect() const {
  const char sep = ui_decimal_separator();
  const ReportedWindow w = host_.shown();
  LabReport r;
  r.title = QString::fromStdString(lang_text(LangRow::report_title));
  r.when = QLocale().toString(QDateTime::currentDateTime(), QLocale::LongFormat);
  const bool simulation = st_.simulation;
  r.source = (simulation ? QStringLiteral("Recording: ") +
                               QString::fromStdString(settings().simulation_path)
                         : QStringLiteral("Device: ") + w.device_field->value1_text());
  r.parameters = {
      {QStringLiteral("incident angle [\u00b0]"), number(params_.incident_angle_deg, 1, sep)},
      {QStringLiteral("Doppler angle [\u00b0]"), number(params_.doppler_angle_deg, 2, sep)},
      {QStringLiteral("tube diameter [mm]"), number(params_.diameter_mm, 2, sep)},
      {QStringLiteral("sound speed acrylic [m/s]"), number(params_.c_acryl_m_s, 0, sep)},
      {QStringLiteral("sound speed liquid [m/s]"), number(params_.c_liquid_m_s, 0, sep)},
      {QStringLiteral("transmitter frequency [Hz]"), QString::number(st_.transmitter_frequency_hz)},
      {QStringLiteral("sample rate [Hz]"), QString::number(st_.samplerate)},
      {QStringLiteral("evaluation"), params_.evaluation == evaluation_robust
                                         ? QStringLiteral("robust")
                                         : QStringLiteral("standard")},
  };
  for (const ValueField* sv : w.value_fields)
    r.values.emplace_back(sv->caption_text(), sv->value_text());
  // While reviewing, the value fields are those of the reviewed block; the indices and the pulse
  // below are always those of the run's last 10 seconds, and the report says so.
  const bool reviewed = !w.reviewed_block.isEmpty();
  if (reviewed)
    r.reviewed = QStringLiteral("Values of the ") + w.reviewed_block +
                 QStringLiteral("; RI, PI and pulse of the last 10 s of the run");
  const QString span =
      reviewed ? QStringLiteral(" (last 10 s of the run)") : QStringLiteral(" (10 s)");
  // The heart-cycle indices and the pulse of the last 10 seconds of blocks.
  const BlockRowBuilder& rows = host_.block_rows;
  if (rows.blocks() > 0) {
    const OfflineRow& last = rows.last();
    r.values.emplace_back(QStringLiteral("RI") + span, number(std::fabs(last.ri), 2, sep));
    r.values.emplace_back(QStringLiteral("PI") + span, number(std::fabs(last.pi), 2, sep));
    auto spectrum = std::make_unique<SpecArray>();
    const PulseResult pulse = pulse_freq(rows.time_course(), rows.step_ms(), *spectrum);
    bool has_pulse = pulse.valid && pulse.peak_bin != 0;
    double pulse_hz = pulse.pulse_hz;
    const BeatReport beats = rows.beat_report(params_);
    if (params_.robust_beats) {
      has_pulse = beats.has_pulse;
      pulse_hz = beats.pulse_hz;
    }
    r.values.emplace_back(QStringLiteral("pulse [1/min]"),
                          has_pulse ? number(pulse_hz * 60, 0, sep) : QStringLiteral("\u2013"));
    std::string flags;
    write_flag_names(quality_flags(beats, rows.quality(), has_pulse ? pulse_hz : 0), ", ", flags);
    r.values.emplace_back(QStringLiteral("quality flags"),
                          flags.empty() ? QStringLiteral("none") : QString::fromStdString(flags));
  }
  r.pictures.emplace_back(w.spectrum_plot->y_axis().label().empty()
                              ? QStringLiteral("spectrum")
                              : QString::fromStdString(w.spectrum_plot->y_axis().label()),
                          w.spectrum_plot->grab().toImage());
  for (QWidget* window : w.measurement_windows)
    if (window && window->isVisible())
      r.pictures.emplace_back(window->windowTitle(), window->grab().toImage());
  r.comments = comment_lines();
  return r;
}

void LabReportExporter::on_export_report_clicked() {
  if (!(st_.running || st_.have_data)) return;
  ensure_settings();
  const std::string folder = settings().export_folder;
  FileRequest req{FileChoice::report, export_report_action->text(), export_start_folder(folder),
                  QStringLiteral("report.pdf"), QStringLiteral("PDF (*.pdf);;All files (*)")};
  QString chosen;
  if (host_.choose_file) {
    chosen = host_.choose_file(req);
  } else {
    QFileDialog dialog(&host_.window, req.caption, req.folder, req.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(req.file_name);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().front();
  }
  if (!chosen.isEmpty()) export_report(chosen);
}

bool LabReportExporter::export_report(const QString& path) {
  QString error;
  if (!write_lab_report(path, collect(), error)) {
    notifier_.message_box(MsgIcon::error, error.toStdString());
    return false;
  }
  ensure_settings();
  settings().export_folder = folder_of(path.toStdString());
  return true;
}

}  // namespace orv
