#include "windows/pulse_window.h"

#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "components/diaxn.h"
#include "components/valuewins_display.h"
#include "windows/measurement_plot.h"

namespace orv {

Tf_puls::Tf_puls(const MeasurementState& st, const TimeCourseSection& section, QWidget* parent)
    : TFautoform(parent, QStringLiteral("f_puls")), analysis_(st, section) {
  setWindowTitle(QStringLiteral("pulse"));
  resize(400, 420);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  pia = new TDiaxn(this);
  pia->setObjectName(QStringLiteral("pia"));
  setup_measurement_plot(*pia);
  TAchse& x = pia->x_Achse();
  x.set_Minimum(0);
  x.set_Maximum(5);
  x.set_achslabel("frequency [Hz]   ");
  x.set_autoscale(false);
  TAchse& y = pia->y_Achse();
  y.set_achslabel("spectrum (time course)");
  y.set_autoscale(true);
  pia->set_y_Achse_visible(false);
  pia->set_navy_visible(true);
  pia->Daten(1).set_Color(clRed);
  pia->Daten(1).set_Breite(2);
  pia->Daten(1).set_visible(true);
  lay->addWidget(pia, 1);

  sv_puls = new Tsv(this, QStringLiteral("sv_puls"));
  sv_puls->set_l0_text(QStringLiteral("pulse frequency [Hz]   "));
  sv_puls->set_l2_visible(false);
  sv_puls->set_proz(100);  // the one line carries the whole text
  sv_puls->setMinimumHeight(22);
  lay->addWidget(sv_puls);

  pia->OnAfterDraw = [this](Tdiax_n0*) { piaAfterDraw(); };
  finish_construction();
  // FormCreate: the spectrum is empty until the first analysis.
  pia->set_decimal_separator(QLocale().decimalPoint().at(0).toLatin1());
  pia->clear_series(1);
}

Tf_puls::~Tf_puls() {
  pia->OnAfterDraw = nullptr;
}

void Tf_puls::puls_update() {
  if (!isVisible()) return;
  ++analyses_;
  if (!analysis_.analyse()) return;
  plot_update();
}

void Tf_puls::plot_update() {
  const PulseResult& r = analysis_.result();
  const TSpecArray& p = analysis_.spectrum();
  TDaten& s = pia->Daten(1);
  const int32_t q = std::min(r.q, series_max_points);
  for (int32_t i = 0; i <= q; ++i) {
    s.x_values[static_cast<size_t>(i)] = r.bin_hz(i);
    s.y_values[static_cast<size_t>(i)] = p[static_cast<size_t>(i)];
  }
  s.set_Punktanzahl(q);
  // The x range 0 .. trunc(q / 2T) with nice divisions (five divisions of a 0..6 Hz axis would
  // label 1.2 Hz steps "1", "2", "4"); set only when it changes, as the setters relayout.
  if (r.x_max_hz > 0 && r.x_max_hz != x_range_hz_) {
    x_range_hz_ = r.x_max_hz;
    pia->x_Achse().scale_to(0, r.x_max_hz);
  }
  if (!pia->y_Achse().autoscale()) pia->y_Achse().set_autoscale(true);
  pia->draw_if_due();

  write_pulse_text(r, pia->decimal_separator(), text_);
  if (text_ != shown_) {
    shown_ = text_;
    sv_puls->set_l0_text(QString::fromStdString(text_));
  }
}

void Tf_puls::piaAfterDraw() {
  const PulseResult& r = analysis_.result();
  if (r.peak_bin == 0) return;
  const TAchse& y = pia->y_Achse();
  pia->draw_line(clRed, r.pulse_hz, y.Minimum(), r.pulse_hz, y.Maximum());
}

}  // namespace orv
