#include "windows/spectrogram_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/rounding.h"
#include "components/collapse_panel.h"
#include "components/decimal_separator.h"
#include "components/diaxn.h"
#include "components/navi.h"
#include "components/valuewins.h"
#include "run/gwb_rules.h"
#include "run/measurement_state.h"

namespace orv {

namespace {

constexpr TNavButtonSet zoom_buttons =
    nav_bit(nbInsert) | nav_bit(nbDelete) | nav_bit(nbEdit);  // zoom in, zoom out, autoscale

// The colour bar: a plain widget whose painting the frame does.
class ColourBar final : public QWidget {
 public:
  ColourBar(QWidget* parent, std::function<void(QPainter&, int, int)> paint)
      : QWidget(parent), paint_(std::move(paint)) {
    setObjectName(QStringLiteral("pb_gw"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paint_(p, width(), height());
  }

 private:
  std::function<void(QPainter&, int, int)> paint_;
};

QFrame* plain_panel(QWidget* parent, const char* name) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  f->setFrameShape(QFrame::NoFrame);
  return f;
}

Tev* edit(QWidget* parent, const char* name, const char* text, double lo, double hi, double step,
          double value) {
  auto* e = new Tev(parent, QString::fromLatin1(name));
  e->set_text(QString::fromUtf8(text));
  e->set_valmin(lo);
  e->set_valmax(hi);
  e->set_increment(step);
  e->set_anzstellen(0);
  e->set_value(value);
  e->set_proz(55);
  e->setMinimumWidth(170);
  return e;
}

Tsv* info_field(QWidget* parent, const char* name, const char* caption) {
  auto* s = new Tsv(parent, QString::fromLatin1(name));
  s->reg_read = m_anaus::aus;  // read-outs, not settings
  s->reg_write = m_anaus::aus;
  s->set_l0_text(QString::fromLatin1(caption));
  s->set_l1_text(QString());
  s->set_l2_text(QString());
  s->set_proz(25);
  s->set_l1_color(QColor(0xEE, 0xEE, 0xEE));
  s->set_l2_color(QColor(0xEE, 0xEE, 0xEE));
  s->setMinimumSize(190, 20);
  return s;
}

}  // namespace

Tfr_gwb::Tfr_gwb(const MeasurementState& st, QWidget* parent, const QString& name)
    : Tframe(parent, name), st_(st), gi_(std::make_unique<TGwbImage>()) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  cp_frgwb = plain_panel(this, "cp_frgwb");
  outer->addWidget(cp_frgwb);
  auto* lay = new QVBoxLayout(cp_frgwb);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(1);

  // Colour controls.
  cp_gw = new Tcp(cp_frgwb, QStringLiteral("cp_gw"), QStringLiteral("grayscale / color"));
  cp_gw->set_collapsspeed(0);
  cp_gw->set_autosize(true);
  auto* gl = new QVBoxLayout(cp_gw->content());
  gl->setContentsMargins(2, 1, 2, 2);
  gl->setSpacing(1);
  zo_gw = new TZoomler(cp_gw->content());
  zo_gw->setObjectName(QStringLiteral("zo_gw"));
  zo_gw->setFixedHeight(16);
  pb_gw = new ColourBar(cp_gw->content(),
                        [this](QPainter& p, int w, int h) { paint_colour_bar(p, w, h); });
  pb_gw->setFixedHeight(16);
  p_graycolor = plain_panel(cp_gw->content(), "p_graycolor");
  auto* row = new QHBoxLayout(p_graycolor);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  rg_color = new Trg(p_graycolor, QStringLiteral("rg_color"));
  rg_color->set_items({QStringLiteral("gray"), QStringLiteral("rainbow")});
  rg_color->set_columns(2);
  rg_color->set_itemindex(0);
  ev_gw = new Tevp(p_graycolor, QStringLiteral("ev_gw"));
  ev_gw->set_text(QStringLiteral("level / width"));
  ev_gw->set_cb_visible(false);
  ev_gw->set_cb_checked(false);
  ev_gw->set_valmin(0);
  ev_gw->set_valmax(100);
  ev_gw->set_increment(1);
  ev_gw->set_val_anzstellen(0);
  ev_gw->set_val1(0);
  ev_gw->set_val2(100);
  ev_gw->set_proz(40);
  ev_gw->setMinimumWidth(230);
  cb_inverted = new Tcb(p_graycolor, QStringLiteral("cb_inverted"), QStringLiteral("inverted"));
  cb_inverted->installEventFilter(this);
  ev_dtfak = edit(p_graycolor, "ev_dtfak", "pixelwidth [ms]:", 5, 1000, 5, 35);
  ev_dtfak->set_proz(62);
  ev_dtfak->setMinimumWidth(230);
  ev_dtfak->setToolTip(QStringLiteral("how broadly is each vertical scanline"));
  l_koenner =
      new QLabel(QStringLiteral("koenner siehe CTRL + right mouse auf inverted"), p_graycolor);
  l_koenner->setObjectName(QStringLiteral("l_koenner"));
  row->addWidget(rg_color);
  row->addWidget(ev_gw);
  row->addWidget(cb_inverted);
  row->addWidget(ev_dtfak);
  row->addWidget(l_koenner);
  row->addStretch(1);
  gl->addWidget(zo_gw);
  gl->addWidget(pb_gw);
  gl->addWidget(p_graycolor);
  lay->addWidget(cp_gw);

  // Resolution of the history.
  cp_resolution = new Tcp(cp_frgwb, QStringLiteral("cp_resolution"), QStringLiteral("resolution"));
  cp_resolution->set_Collapsedenabled(false);
  cp_resolution->set_collapsspeed(0);
  cp_resolution->set_autosize(true);
  auto* rl = new QHBoxLayout(cp_resolution->content());
  rl->setContentsMargins(2, 1, 2, 2);
  cb_fixcolor =
      new Tcb(cp_resolution->content(), QStringLiteral("cb_fixcolor"), QStringLiteral("fixcolor"));
  cb_fixcolor->setChecked(true);
  rg_mode = new Trg(cp_resolution->content(), QStringLiteral("rg_mode"), QStringLiteral("width"));
  rg_mode->set_items({QStringLiteral("fix"), QStringLiteral("max"), QStringLiteral("auto")});
  rg_mode->set_columns(3);
  rg_mode->set_itemindex(1);
  ev_gwx = edit(cp_resolution->content(), "ev_gwx", "x pixel", 100, 100000, 100, 100);
  ev_gwy = edit(cp_resolution->content(), "ev_gwy", "y pixel", 100, 5000, 100, 500);
  rl->addWidget(cb_fixcolor);
  rl->addWidget(rg_mode);
  rl->addWidget(ev_gwx);
  rl->addWidget(ev_gwy);
  rl->addStretch(1);
  lay->addWidget(cp_resolution);

  // The diagram.
  p_dia = plain_panel(cp_frgwb, "p_dia");
  auto* dl = new QVBoxLayout(p_dia);
  dl->setContentsMargins(0, 0, 0, 0);
  Dia = new TNiax(p_dia);
  Dia->setObjectName(QStringLiteral("Dia"));
  dl->addWidget(Dia);
  sv_xy = new Tsv(Dia, QStringLiteral("sv_xy"));
  sv_xy->reg_read = m_anaus::aus;
  sv_xy->reg_write = m_anaus::aus;
  sv_xy->set_proz(0);
  sv_xy->set_l0_text(QString());
  sv_xy->set_l1_color(Qt::white);
  sv_xy->set_l2_color(Qt::white);
  // Small, in the strip above the picture, so it hides none of it.
  QFont small = sv_xy->font();
  small.setPointSize(7);
  sv_xy->setFont(small);
  for (int i = 0; i < 3; ++i) sv_xy->label(i)->setFont(small);
  sv_xy->setGeometry(2, 0, 170, 12);
  lay->addWidget(p_dia, 1);

  // Expert information.
  cp_koenner = new Tcp(cp_frgwb, QStringLiteral("cp_koenner"), QStringLiteral("koenner"));
  cp_koenner->set_collapsspeed(0);
  cp_koenner->set_autosize(true);
  auto* kl = new QHBoxLayout(cp_koenner->content());
  kl->setContentsMargins(2, 1, 2, 2);
  p_kinfo = plain_panel(cp_koenner->content(), "p_kinfo");
  auto* il = new QHBoxLayout(p_kinfo);
  il->setContentsMargins(0, 0, 0, 0);
  sv1 = info_field(p_kinfo, "sv1", "mem");
  sv2 = info_field(p_kinfo, "sv2", "dt");
  sv6 = info_field(p_kinfo, "sv6", "pos");
  sv2->set_proz(12);
  sv6->setMinimumWidth(420);
  sv6->set_proz(30);
  il->addWidget(sv1);
  il->addWidget(sv2);
  il->addWidget(sv6, 1);
  cb_update =
      new Tcb(cp_koenner->content(), QStringLiteral("cb_update"), QStringLiteral("redraw(alles)"));
  cb_update->reg_read = m_anaus::aus;  // unchecked at every start
  kl->addWidget(p_kinfo, 1);
  kl->addWidget(cb_update);
  lay->addWidget(cp_koenner);

  connect(rg_color, &Trg::OnClick, this, [this] { ev_gwchange(); });
  connect(ev_gw, &Tevp::value1changed, this, [this] { ev_gwchange(); });
  connect(ev_gw, &Tevp::value2changed, this, [this] { ev_gwchange(); });
  connect(cb_inverted, &QCheckBox::toggled, this, [this] { cb_invertedClick(); });
  connect(rg_mode, &Trg::OnClick, this, [this] { reset(); });
  for (Tev* e : {ev_gwx, ev_gwy, ev_dtfak})
    connect(e, &Tev::valuechanged, this, [this] { reset(); });
  zo_gw->OnZooming = [this](TZoomler*) { zo_gwZooming(); };
  zo_gw->OnScrolling = [this](TZoomler*) { zo_gwZooming(); };
  zo_gw->OnChanged = [this](TZoomler*) { zo_gwChanged(); };
}

Tfr_gwb::~Tfr_gwb() {
  frame_free();
}

double Tfr_gwb::level() const {
  return ev_gw->val1();
}
double Tfr_gwb::width() const {
  return ev_gw->val2();
}

void Tfr_gwb::frame_init() {
  cb_update->setChecked(false);
  apply_expert_mode();
  cp_resolution->hide();
  // Axis fonts carry the capital delta of the x label as Unicode; nothing to switch.
  Dia->set_Color(clWhite);
  Dia->setCursor(Qt::CrossCursor);
  for (int n = 1; n <= 10; ++n) Dia->Daten(n).set_visible(false);
  Dia->x_Achse().set_Gitterlinien(false);
  Dia->y_Achse().set_Gitterlinien(false);
  Dia->set_navx_visible(true);
  Dia->set_navx_align(TAlign::alBottom);
  Dia->set_navx_visibleButtons(zoom_buttons);
  Dia->set_navy_visible(true);
  Dia->set_navy_align(TAlign::alRight);
  Dia->set_navy_visibleButtons(zoom_buttons);
  for (TNavi_n0* bar : {&Dia->navx(), &Dia->navy()}) {
    bar->button(nbInsert)->setToolTip(QStringLiteral("zoom in"));
    bar->button(nbDelete)->setToolTip(QStringLiteral("zoom out"));
  }
  TAchse& x = Dia->x_Achse();
  x.set_Minimum(0);
  x.set_Maximum(10);
  x.set_autoscale(true);
  Dia->y_Achse().set_Maximum(10);
  gi_->gi_init();
  reset();
  Dia->OnAfterDraw = [this](Tdiax_n0*) { DiaAfterDraw(); };
  Dia->OnDatenMouseMove = [this](DiaxArea, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
    DiaDatenMouseMove(x, y);
  };
  Dia->installEventFilter(this);
}

void Tfr_gwb::frame_free() {
  if (!gi_) return;
  Dia->OnAfterDraw = nullptr;
  gi_->gi_free();
}

void Tfr_gwb::apply_expert_mode() {
  const bool expert = st_.koenner;
  if (cp_koenner->isVisibleTo(this) != expert) cp_koenner->setVisible(expert);
  if (l_koenner->isVisibleTo(this) != expert) l_koenner->setVisible(expert);
  if (ev_dtfak->isVisibleTo(this) != expert) ev_dtfak->setVisible(expert);
}

void Tfr_gwb::reset() {
  if (!gi_ || !gi_->ready()) return;
  const int32_t mode = std::clamp(rg_mode->itemindex(), 0, 2);
  gi_->width_mode = static_cast<GwbWidthMode>(mode);
  ev_gwx->setEnabled(gi_->width_mode == GwbWidthMode::fix);
  zo_gw->set_Min(0);
  zo_gw->set_Max(100);
  zo_gw->setToolTip(QStringLiteral("level / width"));
  const double w = std::min(ev_gwx->value(), static_cast<double>(gwb_max_columns));
  gi_->gi_resize(ev_gwy->rvalue(), static_cast<int32_t>(w), ev_dtfak->value());
  pb_gw->setFixedHeight(zo_gw->height());
  ev_gwchange();
  cb_invertedClick();
}

void Tfr_gwb::ev_gwchange() {
  if (syncing_zoom_) return;
  const double l = level();
  double w = width();
  gwb_level_width(l, w);
  syncing_zoom_ = true;
  if (w != width()) ev_gw->set_val2(w);
  zo_gw->set_Start(l);
  zo_gw->set_Finish(l + w);
  zo_gw->update();
  syncing_zoom_ = false;
  if (!gi_ || !gi_->ready()) return;
  gi_->scales.cs_select(rg_color->itemindex(), round_even_i32(w), round_even_i32(l));
  view_image_.set_colour_table(gi_->scales.argb_table());
  show_view_on_canvas();
  pb_gw->update();
}

void Tfr_gwb::cb_invertedClick() {
  if (!gi_) return;
  if (cb_inverted->isChecked() != gi_->scales.inverted()) {
    gi_->scales.cs_invert();
    ev_gwchange();
  }
}

void Tfr_gwb::cb_invertedMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  if (button == Qt::RightButton &&
      (keys & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) ==
          Qt::ControlModifier)
    cp_resolution->setVisible(!cp_resolution->isVisible());
  cp_frgwb->layout()->activate();
}

void Tfr_gwb::zo_gwZooming() {
  if (syncing_zoom_) return;
  const double l = std::round(zo_gw->Start());
  const double w = std::round(zo_gw->Finish() - zo_gw->Start());
  zo_gw->setToolTip(QString());
  syncing_zoom_ = true;
  ev_gw->set_val1(l);
  ev_gw->set_val2(w);
  syncing_zoom_ = false;
  ev_gwchange();
}

void Tfr_gwb::zo_gwChanged() {
  if (syncing_zoom_) return;
  zo_gwZooming();
  frame_redraw(true);
}

void Tfr_gwb::paint_colour_bar(QPainter& p, int32_t w, int32_t h) {
  for (int32_t q = 0; q <= cs_cnt; ++q) {
    const int32_t a = round_even_i32(static_cast<double>(q) * w / cs_cnt);
    const int32_t b = round_even_i32(static_cast<double>(q + 1) * w / cs_cnt);
    p.fillRect(a, 0, std::max(1, b - a), h, QColor::fromRgb(gi_->scales.cs_color(q)));
  }
}

void Tfr_gwb::frame_set_scale(int32_t rows, float step, float offset, float ref, float lo,
                              float hi) {
  gi_->gi_set_scale(rows, step, offset, ref, lo, hi);
  TAchse& y = Dia->y_Achse();
  y.set_Minimum(static_cast<double>(round_even(offset)) * y_per_hz_);
  y.set_Maximum(static_cast<double>(round_even(rows * static_cast<double>(step) + offset)) *
                y_per_hz_);
}

void Tfr_gwb::set_y_scale(double per_hz, const std::string& label) {
  if (!(per_hz > 0) || !std::isfinite(per_hz)) return;
  TAchse& y = Dia->y_Achse();
  if (per_hz == y_per_hz_ && y.achslabel() == label) return;
  if (y_per_hz_ == 1.0) hz_label_ = y.achslabel();
  const double ratio = per_hz / y_per_hz_;
  y_per_hz_ = per_hz;
  y.set_achslabel(per_hz == 1.0 ? hz_label_ : label);
  y.set_Minimum(y.Minimum() * ratio);
  y.set_Maximum(y.Maximum() * ratio);
  Dia->redraw();
}

void Tfr_gwb::frame_add(const double* column, int32_t count, double dt_ms) {
  last_dt_ms_ = dt_ms;
  gi_->gi_add(column, count, dt_ms);
  if (isVisible()) frame_redraw(cb_update->isChecked());
}

void Tfr_gwb::show_view_on_canvas() {
  const QImage& img = view_image_.wrap(gi_->view());
  if (img.isNull()) return;
  blit_indexed(img, Dia->canvas(), 0, 0);
  if (on_paint_marks) {
    QPainter p(&Dia->canvas());
    on_paint_marks(p);
  }
  Dia->show_canvas();
}

void Tfr_gwb::frame_redraw(bool rebuild) {
  apply_expert_mode();
  if (!gi_->ready() || gi_->total_ms() <= 0) return;
  const TAchse& x = Dia->x_Achse();
  const TAchse& y = Dia->y_Achse();
  if (gi_->gi_view(rebuild, Dia->datenboxwidth(), Dia->datenboxheight(), y.Maximum() / y_per_hz_,
                   y.Minimum() / y_per_hz_, x.Maximum() * 1000.0, x.Minimum() * 1000.0)) {
    view_image_.set_colour_table(gi_->scales.argb_table());
    show_view_on_canvas();
  }
  refresh_info();
}

void Tfr_gwb::refresh_info() {
  if (!st_.koenner) return;
  const GwbInfoTexts t = gwb_info_texts(gi_->stats(), last_dt_ms_, ui_decimal_separator());
  sv1->set_l1_text(QString::fromStdString(t.memory));
  sv2->set_l1_text(QString::fromStdString(t.step));
  sv6->set_l1_text(QString::fromStdString(t.history));
  sv6->set_l2_text(QString::fromStdString(t.view));
}

void Tfr_gwb::DiaAfterDraw() {
  if (in_after_draw_) return;
  in_after_draw_ = true;
  frame_redraw(true);
  in_after_draw_ = false;
}

void Tfr_gwb::DiaResize() {
  frame_redraw(true);
}

void Tfr_gwb::DiaDatenMouseMove(int px, int py) {
  double x = 0, y = 0;
  Dia->pixel_to_value(px, py, x, y);
  const char sep = ui_decimal_separator();
  const QString xt = QString::fromStdString(gwb_cursor_text("x", x, sep));
  const QString yt = QString::fromStdString(gwb_cursor_text("y", y, sep));
  sv_xy->set_l1_text(xt);
  sv_xy->set_l2_text(yt);
  sv6->set_l0_text(xt + QStringLiteral(" ") + yt);
}

bool Tfr_gwb::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cb_inverted && event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    cb_invertedMouseDown(me->button(), me->modifiers());
  } else if (watched == Dia && event->type() == QEvent::Resize) {
    DiaResize();
  }
  return Tframe::eventFilter(watched, event);
}

}  // namespace orv
