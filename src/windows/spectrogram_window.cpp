#include "windows/spectrogram_window.h"
#include "windows/display_colours.h"

#include <QCloseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/analysis_params.h"
#include "components/diaxn.h"
#include "components/navi.h"
#include "components/valuewins.h"
#include "run/measurement_state.h"
#include "windows/spectrogram_frame.h"
#include "windows/time_calipers.h"

namespace orv {

namespace {

uint32_t rgb_of(const Rgb& c) {
  return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

}  // namespace

Tf_gwbs::Tf_gwbs(MeasurementState& st, const AnalysisParams& params, QWidget* parent)
    : TFautoform(parent, QStringLiteral("f_gwbs")), st_(st), params_(params) {
  setWindowTitle(QStringLiteral("time course"));
  // Until it has stored a place of its own: below the main window's default height, at the left.
  const ScreenInfo screen = current_screen();
  resize(640, 420);
  if (screen.height > 0) {
    move(0, screen.height / 2);
    resize(640, std::clamp(screen.height / 2 - 60, 200, 420));
  }
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  fr_gwb = new Tfr_gwb(st, this, QStringLiteral("fr_gwb"));
  // The window's own defaults: the rainbow scale and 20 ms per pixel column.
  fr_gwb->rg_color->set_itemindex(1);
  fr_gwb->ev_dtfak->set_value(20);
  lay->addWidget(fr_gwb, 1);
  cb_smoothed = new Tcb(this, QStringLiteral("cb_smoothed"), QStringLiteral("show  smoothed"));
  cb_smoothed->reg_read = m_anaus::aus;  // always starts with the raw spectrum
  cb_smoothed->setChecked(false);
  lay->addWidget(cb_smoothed);
  finish_construction();

  // FormCreate.
  fr_gwb->frame_init();
  set_track_colours();
  TAchse& x = fr_gwb->Dia->x_Achse();
  x.set_Minimum(0);
  x.set_Maximum(10);
  x.set_autoscale(true);
  fr_gwb->Dia->OnNavXClick = [this](TNavi_n0* bar, int32_t button, bool& change) {
    fr_gwbDiaNavXClick(bar, button, change);
  };
  fr_gwb->Dia->OnNavYClick = [this](TNavi_n0* bar, int32_t button, bool& change) {
    fr_gwbDiaNavYClick(bar, button, change);
  };
  fr_gwb->Dia->OnDatenMouseDown = [this](DiaxArea, Qt::MouseButton button, Qt::MouseButtons,
                                         Qt::KeyboardModifiers, int px, int py) {
    if (button == Qt::LeftButton) fr_gwbDiaDatenMouseDown(px, py);
  };
  calipers = new TimeCalipers(
      *fr_gwb->Dia, [this] { return fr_gwb->y_scale(); },
      [this] { return fr_gwb->y_scale() != 1.0; },
      [this](Qt::MouseButton button, int px, int py) {
        // A left click keeps its cross-hair over the new cursor.
        if (button == Qt::LeftButton)
          fr_gwbDiaDatenMouseDown(px, py);
        else
          fr_gwb->Dia->draw_now();
      });
  fr_gwb->on_paint_marks = [this](QPainter& p) {
    const Tdiaxn_n0& dia = *fr_gwb->Dia;
    calipers->lines([&](TColor c, double x1, double y1, double x2, double y2) {
      p.setPen(QPen(QColor::fromRgb(c), 1, Qt::DashLine));
      p.drawLine(dia.x_to_pixel(x1), dia.y_to_pixel(y1), dia.x_to_pixel(x2), dia.y_to_pixel(y2));
    });
    calipers->update_text();
    const int px = review_cursor_px();
    if (px < 0) return;
    p.setPen(QPen(QColor(255, 0, 255), 1));
    p.drawLine(px, 0, px, dia.datenboxheight());
  };
  gwbs_setup(true);
}

Tf_gwbs::~Tf_gwbs() {
  // FormDestroy: the stored values are written by the base; the engine goes with the frame.
  // The frame may draw while the base stores the form: this window's marks are gone by then.
  fr_gwb->on_paint_marks = nullptr;
  fr_gwb->Dia->OnDatenMouseUp = nullptr;
  fr_gwb->frame_free();
}

void Tf_gwbs::set_track_colours() {
  TColorScales& cs = fr_gwb->engine().scales;
  cs.cs_set_entry(0, cs.track_index(1), rgb_of(display_colours::values));
  cs.cs_set_entry(0, cs.track_index(2), rgb_of(display_colours::fmax));
  cs.cs_set_entry(1, cs.track_index(1), 0x000000);
  cs.cs_set_entry(1, cs.track_index(2), 0xFFFFFF);
  fr_gwb->ev_gwchange();
}

void Tf_gwbs::gwbs_setup(bool reset_size) {
  TGwbImage& gi = fr_gwb->engine();
  gi.flip = true;  // -F at the bottom
  const float f = params_.f_upper;
  bins_ = gwb_bins(st_, f);
  const int32_t rows = std::max(1, bins_.rows);
  fr_gwb->frame_set_scale(rows, (f - (-f)) / static_cast<float>(rows), -f,
                          static_cast<float>(st_.blocklen) * 2500.0f, 0, 0);
  f_lower_ = -f;
  f_upper_ = f;
  if (reset_size) fr_gwb->reset();
  bool change = true;
  fr_gwbDiaNavXClick(&fr_gwb->Dia->navx(), nbRefresh, change);
}

void Tf_gwbs::gwbs_add(const double* spectrum, double dt_ms) {
  TGwbImage& gi = fr_gwb->engine();
  gi.gi_set_track(1, static_cast<float>(st_.fmean_hz));
  gi.gi_set_track(2, static_cast<float>(st_.fmax_hz));
  fr_gwb->Dia->Daten(10).set_Breite(2);
  fr_gwb->frame_add(spectrum + bins_.i_neg, bins_.rows + 1, dt_ms);
}

void Tf_gwbs::add_column(const MeasurementState& st, float pass_time_ms) {
  gwbs_add(cb_smoothed->isChecked() ? st.spec_smooth.data() : st.spec_raw.data(), pass_time_ms);
}

void Tf_gwbs::fr_gwbDiaNavXClick(TNavi_n0*, int32_t, bool&) {
  fr_gwb->Dia->x_Achse().set_achslabel(gwb_x_label());
  fr_gwb->Dia->redraw();
  update();
}

void Tf_gwbs::fr_gwbDiaNavYClick(TNavi_n0*, int32_t button, bool&) {
  TAchse& y = fr_gwb->Dia->y_Achse();
  const double k = fr_gwb->y_scale();
  double lo = y.Minimum() / k, hi = y.Maximum() / k;
  gwb_nav_y(lo, hi, params_.f_upper, button == nbEdit);
  y.set_Minimum(lo * k);
  y.set_Maximum(hi * k);
  y.set_autoscale(false);
  fr_gwb->Dia->redraw();
}

void Tf_gwbs::fr_gwbDiaDatenMouseDown(int px, int py) {
  Tdiaxn_n0& dia = *fr_gwb->Dia;
  dia.draw_now();
  // A cross-hair through the clicked point over the whole data area, in a colour that neither
  // scale uses.
  QPainter p(&dia.canvas());
  p.setPen(QPen(QColor(255, 0, 255), 1));
  p.drawLine(px, 0, px, dia.datenboxheight());
  p.drawLine(0, py, dia.datenboxwidth(), py);
  p.end();
  dia.show_canvas();
}

void Tf_gwbs::set_review_cursor(double back_s) {
  if (back_s == review_back_s_) return;
  review_back_s_ = back_s;
  if (isVisible()) fr_gwb->frame_redraw(true);
}

int Tf_gwbs::review_cursor_px() const {
  if (review_back_s_ < 0) return -1;
  const TGwbImage& gi = fr_gwb->engine();
  const double ms_per_px = gi.ms_per_view_px();
  if (!gi.ready() || !(ms_per_px > 0)) return -1;
  // The newest column is the last one written into the view.
  const double x = gi.view_x() - 1 - review_back_s_ * 1000.0 / ms_per_px;
  if (x < 0 || x >= fr_gwb->Dia->datenboxwidth()) return -1;
  return static_cast<int>(std::floor(x));
}

void Tf_gwbs::showEvent(QShowEvent* event) {
  // FormShow: the expert parts follow the mode.
  cb_smoothed->setVisible(st_.koenner);
  fr_gwb->frame_redraw(true);
  TFautoform::showEvent(event);
}

void Tf_gwbs::closeEvent(QCloseEvent* event) {
  TFautoform::closeEvent(event);
  if (on_close) on_close();
}

}  // namespace orv
