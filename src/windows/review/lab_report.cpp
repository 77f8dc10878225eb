#include "windows/review/lab_report.h"

#include <QAction>
#include <QBuffer>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "analysis/analysis_params.h"
#include "analysis/time_course.h"
#include "components/axis.h"
#include "components/decimal_separator.h"
#include "components/display_controls.h"
#include "components/navigating_diagram.h"
#include "components/series.h"
#include "run/block_row.h"
#include "run/measurement_state.h"
#include "shell/inifile.h"
#include "shell/languages.h"
#include "shell/replace_file.h"
#include "shell/settings.h"
#include "shell/ui.h"
#include "windows/common/export_start.h"
#include "windows/dialogs/report_details_dialog.h"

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

namespace {

void draw_plot(QPainter& p, const QRect& box, const ReportPlot& v, char sep) {
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  const auto take = [&](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  for (const auto& l : v.lines)
    for (size_t i = 0; i < l.x.size(); ++i) take(l.x[i], l.y[i]);
  for (size_t i = 0; i < v.px.size(); ++i) {
    const double e = std::isfinite(v.pdy[i]) ? v.pdy[i] : 0;
    take(v.px[i], v.py[i] - e);
    take(v.px[i], v.py[i] + e);
  }
  if (v.x_range && v.y_range) {
    take(v.x_range->first, v.y_range->first);
    take(v.x_range->second, v.y_range->second);
  }
  if (!std::isfinite(x0)) return;
  for (const auto& m : v.marks) take(x0, m.y);
  if (v.with_origin) take(0, 0);
  Axis ax, ay;
  const double mx = x1 > x0 ? (x1 - x0) / 20 : 1, my = y1 > y0 ? (y1 - y0) / 20 : 1;
  if (v.x_range)
    ax.scale_to(v.x_range->first, v.x_range->second);
  else
    ax.scale_to(x0 - (v.px.empty() ? 0 : mx), x1 + (v.px.empty() ? 0 : mx));
  if (v.y_range)
    ay.scale_to(v.y_range->first, v.y_range->second);
  else
    ay.scale_to(y0 - my, y1 + my);
  const QFontMetrics fm(p.font(), p.device());
  const int lh = fm.height();
  const QRect area = box.adjusted(fm.horizontalAdvance(QStringLiteral("-0000.00")) + lh, lh, -lh,
                                  -2 * lh - lh / 2);
  const auto px = [&](double x) {
    return area.left() + static_cast<int>(std::lround(
                             (x - ax.minimum()) / (ax.maximum() - ax.minimum()) * area.width()));
  };
  const auto py = [&](double y) {
    return area.bottom() - static_cast<int>(std::lround(
                               (y - ay.minimum()) / (ay.maximum() - ay.minimum()) * area.height()));
  };
  const int unit = std::max(1, lh / 12);
  p.save();
  // Lossless: the spectrogram's levels are data, and JPEG would smear them.
  p.setRenderHint(QPainter::LosslessImageRendering);
  if (!v.image.isNull() && v.x_range && v.y_range)
    p.drawImage(QRect(QPoint(px(v.x_range->first), py(v.y_range->second)),
                      QPoint(px(v.x_range->second), py(v.y_range->first))),
                v.image);
  p.setPen(QPen(Qt::black, unit));
  p.drawRect(area);
  // tick_count inner ticks: tick_count + 1 divisions, as the diagrams draw them.
  for (int i = 0; i <= ax.tick_count() + 1; ++i) {
    const double x = ax.minimum() + (ax.maximum() - ax.minimum()) * i / (ax.tick_count() + 1);
    p.setPen(QPen(Qt::gray, unit, Qt::DotLine));
    p.drawLine(px(x), area.top(), px(x), area.bottom());
    p.setPen(QPen(Qt::black, unit));
    p.drawText(QRect(px(x) - 4 * lh, area.bottom() + lh / 4, 8 * lh, lh), Qt::AlignHCenter,
               number(x, ax.decimal_places(), sep));
  }
  for (int i = 0; i <= ay.tick_count() + 1; ++i) {
    const double y = ay.minimum() + (ay.maximum() - ay.minimum()) * i / (ay.tick_count() + 1);
    p.setPen(QPen(Qt::gray, unit, Qt::DotLine));
    p.drawLine(area.left(), py(y), area.right(), py(y));
    p.setPen(QPen(Qt::black, unit));
    p.drawText(QRect(box.left(), py(y) - lh / 2, area.left() - box.left() - lh / 3, lh),
               Qt::AlignRight | Qt::AlignVCenter, number(y, ay.decimal_places(), sep));
  }
  p.drawText(QRect(area.left(), area.bottom() + lh + lh / 3, area.width(), lh), Qt::AlignRight,
             v.x_caption);
  p.drawText(QRect(area.left(), box.top(), area.width(), lh), Qt::AlignLeft, v.y_caption);
  // The legend at the top right: each line's pen and label.
  int legend_x = area.right();
  for (auto l = v.lines.rbegin(); l != v.lines.rend(); ++l) {
    if (l->label.isEmpty()) continue;
    const int tw = fm.horizontalAdvance(l->label);
    legend_x -= tw;
    p.setPen(QPen(Qt::black, unit));
    p.drawText(QRect(legend_x, box.top(), tw, lh), Qt::AlignLeft, l->label);
    legend_x -= 2 * lh + lh / 3;
    p.setPen(QPen(Qt::black, l->width * unit, l->style));
    p.drawLine(legend_x, box.top() + lh / 2, legend_x + 2 * lh, box.top() + lh / 2);
    legend_x -= lh;
  }
  p.setClipRect(area);
  for (const auto& m : v.marks) {
    p.setPen(QPen(Qt::black, unit, Qt::DashLine));
    p.drawLine(area.left(), py(m.y), area.right(), py(m.y));
    p.setPen(QPen(Qt::black, unit));
    p.drawText(QRect(area.left() + lh / 3, py(m.y) - lh, area.width(), lh),
               Qt::AlignLeft | Qt::AlignBottom, m.label);
  }
  for (const auto& l : v.lines) {
    p.setPen(QPen(Qt::black, l.width * unit, l.style));
    QPolygon poly;
    for (size_t i = 0; i < l.x.size(); ++i)
      if (std::isfinite(l.x[i]) && std::isfinite(l.y[i])) poly << QPoint(px(l.x[i]), py(l.y[i]));
    p.drawPolyline(poly);
  }
  p.setPen(QPen(Qt::black, unit));
  const int r = std::max(2, lh / 5);
  for (size_t i = 0; i < v.px.size(); ++i) {
    if (!std::isfinite(v.px[i]) || !std::isfinite(v.py[i])) continue;
    const int X = px(v.px[i]), Y = py(v.py[i]);
    if (std::isfinite(v.pdy[i]) && v.pdy[i] > 0) {
      const int top = py(v.py[i] + v.pdy[i]), bottom = py(v.py[i] - v.pdy[i]);
      p.drawLine(X, top, X, bottom);
      p.drawLine(X - r, top, X + r, top);
      p.drawLine(X - r, bottom, X + r, bottom);
    }
    p.fillRect(QRect(X - r, Y - r, 2 * r + 1, 2 * r + 1), Qt::black);
  }
  p.restore();
}

// The series: its points with error bars and the fitted line across the points' x range.
ReportPlot series_plot(const MeasurementSeries& s) {
  ReportPlot v;
  v.x_caption = QString::fromStdString(axis_caption(s, s.plot.x));
  v.y_caption = QString::fromStdString(axis_caption(s, s.plot.y));
  std::vector<double> dx;
  axis_values(s, s.plot.x, v.px, dx);
  axis_values(s, s.plot.y, v.py, v.pdy);
  v.with_origin = s.plot.through_origin;
  const LineFit f = series_fit(s);
  if (f.valid) {
    double lo = INFINITY, hi = -INFINITY;
    for (double x : v.px)
      if (std::isfinite(x)) lo = std::min(lo, x), hi = std::max(hi, x);
    if (s.plot.through_origin) lo = std::min(lo, 0.0), hi = std::max(hi, 0.0);
    v.lines.push_back({{lo, hi},
                       {f.slope * lo + f.intercept, f.slope * hi + f.intercept},
                       Qt::SolidLine,
                       2,
                       QStringLiteral("least-squares line")});
  }
  return v;
}

// The pages of the report on a PDF device; the number of pages it took.
int paint_report(QPdfWriter& pdf, const LabReport& r, int total_pages, bool& ok) {
  QPainter p;
  ok = p.begin(&pdf);
  if (!ok) return 0;
  const char sep = ui_decimal_separator();
  const QRect full = p.viewport();
  auto font = [&](int pt, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(pt);
    f.setBold(bold);
    p.setFont(f);
    return QFontMetrics(f, &pdf).height();
  };
  const int footer = font(9, false) * 2;
  const QRect page(full.left(), full.top(), full.width(), full.height() - footer);
  const int w = page.width();
  int y = 0, pages = 1;
  auto page_number = [&] {
    font(9, false);
    const QString text = total_pages > 0
                             ? QStringLiteral("page %1 of %2").arg(pages).arg(total_pages)
                             : QStringLiteral("page %1").arg(pages);
    p.drawText(QRect(0, full.height() - footer / 2, w, footer / 2),
               Qt::AlignRight | Qt::AlignVCenter, text);
  };
  auto new_page_if = [&](int needed) {
    if (y + needed <= page.height()) return;
    page_number();
    pdf.newPage();
    ++pages;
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
  for (const auto& [caption, value] : {std::pair{QStringLiteral("Names: "), r.names},
                                       {QStringLiteral("Group: "), r.group},
                                       {QStringLiteral("Experiment: "), r.experiment}})
    if (!value.isEmpty()) line(caption + value, 10, false);
  line(r.source, 10, false);
  if (!r.duration.isEmpty()) line(QStringLiteral("Duration: ") + r.duration, 10, false);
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
  // The heart cycles one by one, then their mean and standard deviation.
  y += font(10, false) / 2;
  line(QStringLiteral("Heart cycles (the last 10 s of the time course)"), 12, true);
  if (r.cycles.empty()) {
    line(QStringLiteral("no whole heart cycle found"), 10, false);
  } else {
    const int h = font(9, false);
    const QString unit = QStringLiteral(" [") + r.axis_unit + QStringLiteral("]");
    const QStringList head{QStringLiteral("cycle"),        QStringLiteral("f_sys") + unit,
                           QStringLiteral("f_dia") + unit, QStringLiteral("RI"),
                           QStringLiteral("PI"),           QStringLiteral("length [s]")};
    // Frequencies in the axis unit; cm/s get a decimal, as the speed values have.
    const int f_decimals = r.axis_per_hz == 1 ? 0 : 1;
    const int cw = w / static_cast<int>(head.size());
    auto cycle_row = [&](const QStringList& cells, bool bold) {
      new_page_if(h);
      font(9, bold);
      for (int c = 0; c < cells.size(); ++c)
        p.drawText(QRect(c * cw, y, cw - h / 2, h), Qt::AlignRight | Qt::AlignVCenter, cells[c]);
      y += h;
    };
    cycle_row(head, true);
    std::array<std::vector<double>, 5> columns;
    for (size_t i = 0; i < r.cycles.size(); ++i) {
      const CycleValues& c = r.cycles[i];
      const double v[5] = {c.f_sys_hz * r.axis_per_hz, c.f_dia_hz * r.axis_per_hz, c.ri, c.pi,
                           c.length_s};
      QStringList cells{QString::number(i + 1)};
      for (size_t k = 0; k < 5; ++k) {
        columns[k].push_back(v[k]);
        cells << number(v[k], k < 2 ? f_decimals : 2, sep);
      }
      cycle_row(cells, false);
    }
    QStringList means{QStringLiteral("mean")}, spreads{QStringLiteral("sd")};
    for (size_t k = 0; k < 5; ++k) {
      const MeanSd m = mean_sd(columns[k].data(), static_cast<int32_t>(columns[k].size()));
      means << number(m.mean, k < 2 ? f_decimals : 2, sep);
      spreads << number(m.sd, k < 2 ? f_decimals : 3, sep);
    }
    p.drawLine(0, y, w, y);
    cycle_row(means, true);
    cycle_row(spreads, false);
  }
  if (r.course && !r.course->t.empty()) {
    const CourseCurve& c = *r.course;
    const int plot_h = w * 7 / 16;
    y += font(10, false) / 2;
    new_page_if(plot_h + font(12, true));
    line(QStringLiteral("Time course of f-max and f-mean (the last 10 s)"), 12, true);
    ReportPlot v;
    v.x_caption = QStringLiteral("time [s]");
    const double k = r.axis_per_hz;
    v.y_caption = (r.axis_unit == QStringLiteral("Hz") ? QStringLiteral("frequency [")
                                                       : QStringLiteral("velocity [")) +
                  r.axis_unit + QStringLiteral("]");
    std::vector<double> fmax = c.fmax, fmean = c.fmean;
    for (double& f : fmax) f *= k;
    for (double& f : fmean) f *= k;
    v.lines.push_back({c.t, fmax, Qt::SolidLine, 2, QStringLiteral("f-max")});
    v.lines.push_back({c.t, fmean, Qt::DashLine, 1.5, QStringLiteral("f-mean")});
    const int decimals = k == 1 ? 0 : 1;
    const QString in_unit = QStringLiteral(" ") + r.axis_unit;
    if (c.f_sys != 0)
      v.marks.push_back({c.f_sys * k, QStringLiteral("f (systole) ") +
                                          number(c.f_sys * k, decimals, sep) + in_unit});
    if (c.f_dia != 0)
      v.marks.push_back({c.f_dia * k, QStringLiteral("f (diastole) ") +
                                          number(c.f_dia * k, decimals, sep) + in_unit});
    font(9, false);
    draw_plot(p, QRect(0, y, w, plot_h), v, sep);
    y += plot_h;
  }
  for (const ReportPlot& plot : r.plots) {
    const int plot_h = w * 7 / 16;
    y += font(10, false) / 2;
    new_page_if(plot_h + font(12, true));
    line(plot.title, 12, true);
    font(9, false);
    draw_plot(p, QRect(0, y, w, plot_h), plot, sep);
    y += plot_h;
  }
  if (r.series) {
    const MeasurementSeries& s = *r.series;
    y += font(10, false) / 2;
    line(QStringLiteral("Measurement series: ") + QString::fromStdString(s.title), 12, true);
    // The table: the user value, then each quantity's mean with its standard deviation below
    // it ("± sd"), then the note; the header gives each column's caption over its unit.
    const int h = font(8, false);
    const auto head_cell = [&](int32_t axis) {
      std::string caption, unit;
      if (axis == series_user_axis) {
        caption = s.user_caption.empty() ? "user value" : s.user_caption;
        unit = s.user_unit;
      } else {
        caption = quantity_info(static_cast<SeriesQuantity>(axis)).caption;
        unit = quantity_info(static_cast<SeriesQuantity>(axis)).unit;
      }
      return QString::fromStdString(unit.empty() ? caption : caption + "\n[" + unit + "]");
    };
    QStringList head{QStringLiteral("#"), head_cell(series_user_axis)};
    for (int32_t q = 0; q < series_quantity_count; ++q) head << head_cell(q);
    head << QStringLiteral("note");
    std::vector<int> col(static_cast<size_t>(head.size()), w * 9 / 100);
    col[0] = w * 3 / 100;
    col[1] = w * 12 / 100;
    col.back() = w - col[0] - col[1] - 9 * w / 100 * series_quantity_count;
    auto row = [&](const QStringList& cells, bool bold, int lines) {
      new_page_if(lines * h + h / 3);  // the page number changes the font
      font(8, bold);
      int x = 0;
      for (int c = 0; c < cells.size(); ++c) {
        // Only the captions wrap at their words; a number's lines are set by the cell.
        p.drawText(QRect(x, y, col[static_cast<size_t>(c)] - h / 4, lines * h),
                   Qt::AlignLeft | Qt::AlignTop | (bold ? Qt::TextWordWrap : 0), cells[c]);
        x += col[static_cast<size_t>(c)];
      }
      y += lines * h + h / 3;
    };
    row(head, true, 3);
    p.drawLine(0, y - h / 6, w, y - h / 6);
    for (size_t i = 0; i < s.points.size(); ++i) {
      const SeriesPoint& pt = s.points[i];
      QStringList cells{QString::number(i + 1),
                        QString::fromStdString(series_value_text(pt.user_value, sep))};
      for (const MeanSd& v : pt.values) {
        QString cell = QString::fromStdString(series_value_text(v.mean, sep));
        if (std::isfinite(v.mean) && std::isfinite(v.sd))
          cell +=
              QStringLiteral("\n\u00b1 ") + QString::fromStdString(series_value_text(v.sd, sep));
        cells << cell;
      }
      cells << QString::fromStdString(pt.note);
      row(cells, false, 2);
    }
    y += h / 2;
    const QString fit = QString::fromStdString(fit_text(s, series_fit(s), sep));
    for (const QString& l : fit.split(QLatin1Char('\n'))) line(l, 10, false);
    const int plot_h = w * 9 / 16;
    new_page_if(plot_h);
    font(9, false);
    draw_plot(p, QRect(0, y, w, plot_h), series_plot(s), sep);
    y += plot_h;
  }
  if (!r.comments.isEmpty()) {
    y += font(10, false) / 2;
    line(QString::fromStdString(lang_text(LangRow::report_comments)), 12, true);
    for (const QString& c : r.comments) line(c, 10, false);
  }
  page_number();
  ok = p.end();
  return pages;
}

}  // namespace

std::vector<std::pair<QString, QString>> lab_report_parameters(const AnalysisParams& params_,
                                                               int32_t transmitter_hz,
                                                               int32_t samplerate, char sep) {
  return {
      {QStringLiteral("incident angle [\u00b0]"), number(params_.incident_angle_deg, 1, sep)},
      {QStringLiteral("Doppler angle [\u00b0]"), number(params_.doppler_angle_deg, 2, sep)},
      {QStringLiteral("tube diameter [mm]"), number(params_.diameter_mm, 2, sep)},
      {QStringLiteral("sound speed acrylic [m/s]"), number(params_.c_acryl_m_s, 0, sep)},
      {QStringLiteral("sound speed liquid [m/s]"), number(params_.c_liquid_m_s, 0, sep)},
      {QStringLiteral("transmitter frequency [Hz]"), QString::number(transmitter_hz)},
      {QStringLiteral("sample rate [Hz]"), QString::number(samplerate)},
      {QStringLiteral("evaluation"), params_.evaluation == evaluation_robust
                                         ? QStringLiteral("robust")
                                         : QStringLiteral("standard")},
  };
}

QString recording_duration_text(int64_t blocks, double blocktime_ms) {
  return QStringLiteral("%1 s (%2 blocks)")
      .arg(QString::number(blocks * blocktime_ms / 1000, 'f', 1))
      .arg(blocks);
}

ReportPlot diagram_plot(Diagram& d, const QString& title, bool with_image) {
  ReportPlot v;
  v.title = title;
  v.x_caption = QString::fromStdString(d.x_axis().label());
  v.y_caption = QString::fromStdString(d.y_axis().label());
  v.x_range = std::pair{d.x_axis().minimum(), d.x_axis().maximum()};
  v.y_range = std::pair{d.y_axis().minimum(), d.y_axis().maximum()};
  // The series told apart by their pens, as printed in black and white.
  static constexpr Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                            Qt::DashDotLine, Qt::DashDotDotLine};
  size_t shown = 0;
  for (int n = 0; n < 10; ++n) {
    const Series& s = d.series_at(n);
    if (!s.visible() || s.point_count() == 0) continue;
    ReportPlot::Line l;
    l.style = styles[shown % std::size(styles)];
    l.width = shown == 0 ? 2 : 1.5;
    const int32_t stop = std::min<int32_t>(s.stop_point(), s.point_count());
    for (int32_t i = s.start_point(); i < stop; ++i) {
      l.x.push_back(s.x_values[static_cast<size_t>(i)]);
      l.y.push_back(s.y_values[static_cast<size_t>(i)]);
    }
    v.lines.push_back(std::move(l));
    ++shown;
  }
  if (with_image) v.image = d.canvas().copy();
  return v;
}

CourseCurve course_curve(const TimeCourseHistory& tc) {
  CourseCurve c;
  for (int32_t i = 0; i < tc.count; ++i) {
    c.t.push_back(time_course_point_time_s(tc, i));
    c.fmax.push_back(tc.fmax_series[static_cast<size_t>(i)]);
    c.fmean.push_back(tc.fmean_series[static_cast<size_t>(i)]);
  }
  c.f_sys = tc.f_sys;
  c.f_dia = tc.f_dia;
  return c;
}

bool write_lab_report(const QString& path, const LabReport& r, QString& error) {
  // Laid out twice: once to count the pages, once with "page i of n". The PDF is made in memory
  // and written as a whole through a temporary file next to the target.
  QByteArray bytes;
  int pages = 0;
  for (int pass = 0; pass < 2; ++pass) {
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(150);
    pdf.setPageMargins(QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter);
    pdf.setTitle(r.title);
    pdf.setCreator(QStringLiteral("Orvanta"));
    bool ok = false;
    pages = paint_report(pdf, r, pages, ok);
    if (!ok) {
      error =
          QStringLiteral("cannot write ") + path + QStringLiteral(": the PDF could not be made");
      return false;
    }
  }
  std::string why;
  if (!replace_file_contents(path.toStdString(),
                             std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                             why)) {
    error = QString::fromStdString(why);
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
  details_action = new QAction(QStringLiteral("Report details\u2026"), &host_.window);
  details_action->setObjectName(QStringLiteral("m_reportdetails"));
  file_menu.insertAction(before, details_action);
  connect(details_action, &QAction::triggered, this, [this] {
    if (!details_dialog) details_dialog = new ReportDetailsDialog(&host_.window);
    details_dialog->open_with_stored();
  });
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
  r.duration = recording_duration_text(st_.runs, st_.blocktime_ms);
  r.parameters = lab_report_parameters(params_, st_.transmitter_frequency_hz, st_.samplerate, sep);
  if (w.velocity && w.axis_per_hz > 0) {
    r.axis_per_hz = w.axis_per_hz;
    r.axis_unit = QStringLiteral("cm/s");
  }
  // The frequencies of the value fields in the axis unit too (the fields themselves keep Hz).
  const QString hz = QStringLiteral("[Hz]");
  for (const ValueField* sv : w.value_fields) {
    QString caption = sv->caption_text(), value = sv->value_text();
    QString plain = value.trimmed();
    plain.replace(QLatin1Char(sep), QLatin1Char('.'));
    bool is_number = false;
    const double f = plain.toDouble(&is_number);
    if (r.axis_per_hz != 1 && caption.contains(hz) && is_number) {
      caption.replace(hz, QStringLiteral("[cm/s]"));
      value = number(f * r.axis_per_hz, 1, sep);
    }
    r.values.emplace_back(caption, value);
  }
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
  r.plots.push_back(diagram_plot(*w.spectrum_plot, QStringLiteral("spectrum"), false));
  // Each open window's plot from its data; the spectrogram (a diagram without series) as the
  // picture of its data box.
  for (QWidget* window : w.measurement_windows) {
    if (!window || !window->isVisible()) continue;
    for (Diagram* d : window->findChildren<Diagram*>()) {
      if (!d->isVisible()) continue;
      bool has_series = false;
      for (int n = 0; n < 10; ++n)
        has_series = has_series || (d->series_at(n).visible() && d->series_at(n).point_count());
      const QString title = window->objectName() == QStringLiteral("f_puls")
                                ? QStringLiteral("pulse spectrum")
                                : window->windowTitle();
      r.plots.push_back(diagram_plot(*d, title, !has_series));
      break;
    }
  }
  const ReportDetails details = stored_report_details();
  r.names = details.names;
  r.group = details.group;
  r.experiment = details.experiment;
  if (host_.block_rows.blocks() > 0) {
    r.cycles = time_course_cycle_list(host_.block_rows.time_course());
    // Drawn from the data unless the 10-second section's picture shows the same course.
    bool section_pictured = false;
    for (QWidget* window : w.measurement_windows)
      if (window && window->isVisible() && window->objectName() == QStringLiteral("f_tck"))
        section_pictured = true;
    if (!section_pictured) r.course = course_curve(host_.block_rows.time_course());
  }
  if (w.series && !w.series->points.empty()) r.series = *w.series;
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
