#include "windows/section_window.h"
#include "windows/display_colours.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "components/collapse_panel.h"
#include "components/diaxn.h"
#include "components/valuewins_display.h"
#include "run/measurement_state.h"
#include "windows/measurement_plot.h"
#include "windows/time_calipers.h"

namespace orv {

namespace {

Tsv* index_field(QWidget* parent, const char* name, const char* heading) {
  auto* sv = new Tsv(parent, QString::fromLatin1(name));
  sv->set_l0_text(QString::fromUtf8(heading));
  sv->set_l1_text(QString());
  sv->set_l2_visible(false);
  sv->set_proz(60);
  sv->setMinimumHeight(20);
  return sv;
}

// A text wider than its label gets a smaller font instead of a second line: in a narrow window
// (a third of the screen) the three frequencies share little width.
void fit_label_font(QLabel* label, const QFont& base) {
  QFont f = base;
  int px = QFontInfo(f).pixelSize();
  const int room = label->width() - 4;
  while (px > 8 && QFontMetrics(f).horizontalAdvance(label->text()) > room) f.setPixelSize(--px);
  if (label->font() != f) label->setFont(f);
}

}  // namespace

QString Tf_tck::time_axis_label() {
  return QStringLiteral("         \u0394t [sec]");
}

Tf_tck::Tf_tck(const MeasurementState& st, const AnalysisParams* params, QWidget* parent)
    : TFautoform(parent, QStringLiteral("f_tck")), TimeCourseSection(st, 10, params), st_(st) {
  setWindowTitle(QStringLiteral("10 sec section"));
  resize(600, 420);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  pia = new TDiaxn(this);
  pia->setObjectName(QStringLiteral("pia"));
  setup_measurement_plot(*pia);
  TAchse& x = pia->x_Achse();
  x.set_Minimum(0);
  x.set_Maximum(10);
  x.set_Tickanzahl(4);
  x.set_achslabel("time [sec]");
  x.set_autoscale(false);
  TAchse& y = pia->y_Achse();
  y.set_Minimum(0);
  y.set_Maximum(5);
  y.set_achslabel("frequency [Hz]");
  y.set_autoscale(true);
  pia->Daten(1).set_Color(to_tcolor(display_colours::values));  // f-mean, aqua
  pia->Daten(1).set_Breite(2);
  pia->Daten(1).set_visible(true);
  pia->Daten(2).set_Color(to_tcolor(display_colours::fmax));  // f-max, lime
  pia->Daten(2).set_Breite(2);
  pia->Daten(2).set_visible(true);
  pia->Daten(3).set_Style(TPenStyle::psDot);  // carries no data
  lay->addWidget(pia, 1);

  cp_indices = new Tcp(this, QStringLiteral("cp_indices"), QStringLiteral("indices"));
  cp_indices->set_collapsspeed(0);
  auto* il = new QVBoxLayout(cp_indices->content());
  il->setContentsMargins(4, 2, 4, 4);
  il->setSpacing(2);
  sv_freqs = new Tsv(cp_indices->content(), QStringLiteral("sv_freqs"));
  sv_freqs->set_l0_text(QStringLiteral("f (systole)"));
  sv_freqs->set_l1_text(QStringLiteral("f (diastole)"));
  sv_freqs->set_l2_text(QStringLiteral("f (mean)"));
  sv_freqs->set_proz(34);
  sv_freqs->setMinimumHeight(20);
  sv_freqs->installEventFilter(this);
  const QColor face = palette().color(QPalette::Button);
  sv_freqs->set_l1_color(face);
  sv_freqs->set_l2_color(face);
  sv_pi = index_field(cp_indices->content(), "sv_pi", "Pulsation Index PI (Gosling)");
  sv_pi->set_l1_color(face);
  sv_ri = index_field(cp_indices->content(), "sv_ri", "Resistance Index RI (Pourcelot)");
  sv_ri->set_l1_color(to_qcolor(to_tcolor(display_colours::ri)));
  il->addWidget(sv_freqs);
  il->addWidget(sv_pi);
  il->addWidget(sv_ri);
  cp_indices->set_autosize(true);
  lay->addWidget(cp_indices);

  pia->OnNavXClick = [this](TNavi_n0* bar, int32_t button, bool& change) {
    piaNavXClick(bar, button, change);
  };
  pia->OnAfterDraw = [this](Tdiax_n0*) { piaAfterDraw(); };
  calipers = new TimeCalipers(
      *pia, [this] { return y_per_hz_; }, [this] { return y_per_hz_ != 1.0; },
      [this](Qt::MouseButton, int, int) { pia->draw_now(); });
  finish_construction();

  // FormCreate: the run-time axis label, then tck_reset.
  pia->set_decimal_separator(QLocale().decimalPoint().at(0).toLatin1());
  x.set_achslabel(time_axis_label().toStdString());
  reset();
}

Tf_tck::~Tf_tck() {
  // The diagram redraws while the base stores the form: this window is gone by then.
  pia->OnAfterDraw = nullptr;
  pia->OnNavXClick = nullptr;
  pia->OnDatenMouseUp = nullptr;
}

void Tf_tck::reset() {
  TimeCourseSection::reset();
  write_x_values();
  plot_update();
  pia->set_layout_changed();
  if (isVisible()) pia->redraw();
}

void Tf_tck::add(double fmean_hz, double fmax_hz) {
  TimeCourseSection::add(fmean_hz, fmax_hz);
  added_ = true;
}

void Tf_tck::add_points(const double* fmean_hz, const double* fmax_hz, int32_t n) {
  TimeCourseSection::add_points(fmean_hz, fmax_hz, n);
  if (n > 0) added_ = true;
}

void Tf_tck::block_done() {
  if (!added_) return;
  added_ = false;
  show_indices();
  plot_update();
}

void Tf_tck::write_x_values() {
  // x = i * dt does not depend on the capacity: the points beyond a shrunk capacity (dropped
  // with the next block) keep their places.
  const TTimeCourse& tc = time_course();
  const int32_t n = std::min(std::max(tc.capacity + 1, tc.count), series_capacity);
  for (int s = 1; s <= 3; ++s) {
    auto& xs = pia->Daten(s).x_values;
    for (int32_t i = 0; i < n; ++i) xs[static_cast<size_t>(i)] = tc_time_s(tc, i);
  }
}

void Tf_tck::plot_update() {
  plot_data();
  // Hidden, the window keeps its history but does not draw; showing it redraws.
  if (isVisible()) pia->draw_if_due();
}

void Tf_tck::plot_data() {
  const TTimeCourse& tc = time_course();
  const auto count = static_cast<size_t>(std::min(tc.count, series_max_points));
  const double k = y_per_hz_;
  const auto scaled = [k](double f) { return f * k; };
  std::transform(tc.tc_fmean.begin(), tc.tc_fmean.begin() + count, pia->Daten(1).y_values.begin(),
                 scaled);
  std::transform(tc.tc_fmax.begin(), tc.tc_fmax.begin() + count, pia->Daten(2).y_values.begin(),
                 scaled);
  for (int s = 1; s <= 3; ++s) pia->Daten(s).set_Punktanzahl(static_cast<int32_t>(count));
}

void Tf_tck::show_indices() {
  write_section_index_texts(time_course(), pia->decimal_separator(), texts_);
  // Only changed texts reach the labels; a text of another length may need another font size.
  bool refit = false;
  const auto put = [&](std::string& shown, const std::string& now, Tsv* sv, int line) {
    if (shown == now) return;
    if (sv == sv_freqs && shown.size() != now.size()) refit = true;
    shown = now;
    const QString t = QString::fromStdString(now);
    if (line == 0) sv->set_l0_text(t);
    if (line == 1) sv->set_l1_text(t);
    if (line == 2) sv->set_l2_text(t);
  };
  put(shown_.systole, texts_.systole, sv_freqs, 0);
  put(shown_.diastole, texts_.diastole, sv_freqs, 1);
  put(shown_.mean, texts_.mean, sv_freqs, 2);
  put(shown_.pi, texts_.pi, sv_pi, 1);
  put(shown_.ri, texts_.ri, sv_ri, 1);
  if (refit) fit_index_fonts();
}

void Tf_tck::fit_index_fonts() {
  for (int i = 0; i < 3; ++i) fit_label_font(sv_freqs->label(i), cp_indices->font());
}

bool Tf_tck::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sv_freqs && event->type() == QEvent::Resize) fit_index_fonts();
  return TFautoform::eventFilter(watched, event);
}

void Tf_tck::piaNavXClick(TNavi_n0*, int32_t, bool& change) {
  if (!change) return;
  if (set_axis(pia->x_Achse().Maximum())) write_x_values();
  pia->x_Achse().set_achslabel(time_axis_label().toStdString());
  pia->redraw();
}

void Tf_tck::piaAfterDraw() {
  const TTimeCourse& tc = time_course();
  const double x0 = pia->x_Achse().Minimum();
  const double x1 = pia->x_Achse().Maximum();
  const TColor olive = to_tcolor(display_colours::ri);
  for (double f : {tc.f_sys, tc.f_dia, tc.fmax_cycle_mean})
    pia->draw_line(olive, x0, f * y_per_hz_, x1, f * y_per_hz_);
  calipers->lines([this](TColor c, double x1, double y1, double x2, double y2) {
    pia->draw_line(c, x1, y1, x2, y2);
  });
  calipers->update_text();
  double xc = review_cursor_x();
  if (xc >= 0) {
    // The newest point lies on the axis' end, one pixel beyond the data box: drawn on its last.
    if (pia->x_to_pixel(xc) >= pia->datenboxwidth()) {
      double y_unused = 0;
      pia->pixel_to_value(pia->datenboxwidth() - 1, 0, xc, y_unused);
    }
    const TAchse& y = pia->y_Achse();
    pia->draw_line(clFuchsia, xc, y.Minimum(), xc, y.Maximum());
  }
}

void Tf_tck::set_y_scale(double per_hz, const std::string& label) {
  if (!(per_hz > 0) || !std::isfinite(per_hz)) return;
  TAchse& y = pia->y_Achse();
  if (y_per_hz_ == 1.0) hz_label_ = y.achslabel();
  const std::string text = per_hz == 1.0 ? hz_label_ : label;
  if (per_hz == y_per_hz_ && y.achslabel() == text) return;
  const double ratio = per_hz / y_per_hz_;
  y_per_hz_ = per_hz;
  y.set_achslabel(text);
  // The same frequencies stay in view (the autoscale only widens the range).
  y.scale_to(y.Minimum() * ratio, y.Maximum() * ratio);
  plot_data();
  pia->set_layout_changed();
  if (isVisible()) pia->redraw();
}

void Tf_tck::set_review_cursor(double back_s) {
  if (back_s == review_back_s_) return;
  review_back_s_ = back_s;
  if (isVisible()) pia->redraw();
}

double Tf_tck::review_cursor_x() const {
  const TTimeCourse& tc = time_course();
  if (review_back_s_ < 0 || tc.count < 1) return -1;
  const double x = tc_time_s(tc, std::min(tc.count, series_max_points) - 1) - review_back_s_;
  return x >= 0 ? x : -1;
}

void Tf_tck::showEvent(QShowEvent* event) {
  TFautoform::showEvent(event);
  pia->redraw();
}

}  // namespace orv
