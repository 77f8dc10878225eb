#include "components/diax.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "analysis/rounding.h"
#include "components/decimal_separator.h"
#include "shell/clock.h"

namespace orv {

Qt::PenStyle to_qt_pen_style(TPenStyle s) {
  switch (s) {
    case TPenStyle::psDash:
      return Qt::DashLine;
    case TPenStyle::psDot:
      return Qt::DotLine;
    case TPenStyle::psDashDot:
      return Qt::DashDotLine;
    case TPenStyle::psDashDotDot:
      return Qt::DashDotDotLine;
    case TPenStyle::psClear:
      return Qt::NoPen;
    default:
      return Qt::SolidLine;
  }
}

namespace {

QRect to_qrect(const DRect& r) {
  return QRect(r.left, r.top, r.width(), r.height());
}

QPen series_pen(const TDaten& d) {
  QPen pen(to_qcolor(d.Color()));
  pen.setWidth(d.Breite());
  pen.setStyle(to_qt_pen_style(d.Style()));
  return pen;
}

DTextSize text_size(const QFontMetrics& fm, const std::string& text) {
  const QString s = QString::fromStdString(text);
  return {fm.horizontalAdvance(s), fm.height()};
}

// Text with its top-left corner at (x, y).
void draw_text_at(QPainter& p, int x, int y, const std::string& text) {
  p.drawText(QPoint(x, y + p.fontMetrics().ascent()), QString::fromStdString(text));
}

}  // namespace

// The drawing area: shows the strips image with the data box image on top and turns mouse
// events into the diagram's events.
class DiaxDrawArea : public QWidget {
 public:
  explicit DiaxDrawArea(Tdiax_n0* dia) : QWidget(dia), dia_(dia) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A resize (by a layout or the user) invalidates the cached images: draw once at the new
    // size. Plain exposures show the cache.
    if (dia_->strips_.size() != size()) dia_->draw_now();
    QPainter p(this);
    if (!dia_->strips_.isNull()) p.drawImage(0, 0, dia_->strips_);
    if (!dia_->working_.isNull())
      p.drawImage(dia_->place_.databox.left, dia_->place_.databox.top, dia_->working_);
  }
  void mousePressEvent(QMouseEvent* e) override { dia_->mouse_press(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { dia_->mouse_release(e); }
  void mouseMoveEvent(QMouseEvent* e) override { dia_->mouse_move(e); }
  void resizeEvent(QResizeEvent*) override { dia_->layout_changed_ = true; }

 private:
  Tdiax_n0* dia_;
};

Tdiax_n0::Tdiax_n0(QWidget* owner) : QFrame(owner) {
  setFrameShape(QFrame::NoFrame);
  resize(150, 150);
  for (auto& s : series_) {
    s = std::make_unique<TDatenX>();
    s->OnChange = [this](TDaten*) { layout_changed_ = true; };
  }
  x_axis_.OnChange = [this](TAchse*) { layout_changed_ = true; };
  y_axis_.OnChange = [this](TAchse*) { layout_changed_ = true; };
  decimal_sep_ = ui_decimal_separator();

  area_ = new DiaxDrawArea(this);
  ruler_panel_ = new QFrame(area_);
  ruler_panel_->setFrameShape(QFrame::Box);
  ruler_panel_->setLineWidth(1);
  auto* lay = new QVBoxLayout(ruler_panel_);
  lay->setContentsMargins(5, 5, 5, 5);
  ruler_label_ = new QLabel(ruler_panel_);
  ruler_label_->setWordWrap(false);
  lay->addWidget(ruler_label_);
  ruler_panel_->hide();
  points_.reset(new RasterPoint[point_buffer_size]);
  qpoints_.reset(new QPoint[point_buffer_size]);
  set_Color(clWhite);
  arrange_children();
  layout_changed_ = true;
  last_draw_ns_ = clock_source().now_ns();
  draw_forced_ = true;
}

Tdiax_n0::~Tdiax_n0() = default;

TDaten& Tdiax_n0::Daten(int n) {
  return *series_[static_cast<size_t>(std::clamp(n, 1, 10) - 1)];
}
const TDaten& Tdiax_n0::Daten(int n) const {
  return *series_[static_cast<size_t>(std::clamp(n, 1, 10) - 1)];
}

QWidget* Tdiax_n0::drawing_area() const {
  return area_;
}

void Tdiax_n0::set_x_Achse_visible(bool v) {
  x_visible_ = v;
  layout_changed_ = true;
}
void Tdiax_n0::set_y_Achse_visible(bool v) {
  y_visible_ = v;
  layout_changed_ = true;
}
void Tdiax_n0::set_x_Achse_Font(const QFont& f) {
  x_font_ = f;
  layout_changed_ = true;
}
void Tdiax_n0::set_y_Achse_Font(const QFont& f) {
  y_font_ = f;
  layout_changed_ = true;
}
void Tdiax_n0::set_Diagrammart(Tdiagrammart v) {
  art_ = v;
  redraw();
}
void Tdiax_n0::set_Rahmen(bool v) {
  rahmen_ = v;
  layout_changed_ = true;
}
void Tdiax_n0::set_Rand(int32_t v) {
  rand_ = static_cast<uint16_t>(std::clamp(v, 0, 65535));
  layout_pass();  // measure and place at once; the paint follows with the next draw
  layout_changed_ = true;
}
void Tdiax_n0::set_Color(TColor v) {
  color_ = v & 0xFFFFFFu;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, to_qcolor(color_));
  setPalette(pal);
  setAutoFillBackground(true);
  if (ruler_panel_) {
    ruler_panel_->setPalette(pal);
    ruler_panel_->setAutoFillBackground(true);
    QPalette lp = pal;
    lp.setColor(QPalette::WindowText, to_qcolor(clRed));
    ruler_label_->setPalette(lp);
  }
  layout_changed_ = true;
}
void Tdiax_n0::set_AlignDia(TAlign v) {
  align_dia_ = v;
  arrange_children();
  layout_changed_ = true;
}
void Tdiax_n0::set_yexp(int32_t v) {
  yexp_ = static_cast<uint8_t>(std::clamp(v, 0, 255));
}
void Tdiax_n0::set_interval(int32_t v) {
  interval_ = static_cast<uint16_t>(std::clamp(v, 0, 65535));
  draw_forced_ = true;
}
void Tdiax_n0::set_decimal_separator(char c) {
  decimal_sep_ = c;
  layout_changed_ = true;
}

std::string Tdiax_n0::format_y_number(double v) const {
  return orv::format_y_number(v, y_axis_.Dezimalstellen(), yexp_, exp_numbers_,
                              y_axis_.show_numbers(), decimal_sep_);
}

void Tdiax_n0::arrange_children() {
  arranged_size_ = size();
  AlignItem item{
      align_dia_,
      DRect{area_->x(), area_->y(), area_->x() + area_->width(), area_->y() + area_->height()},
      true};
  align_children(width(), height(), &item, 1);
  if (area_->geometry() != to_qrect(item.rect)) {
    area_->setGeometry(to_qrect(item.rect));
    layout_changed_ = true;
  }
}

void Tdiax_n0::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  arrange_children();
  layout_changed_ = true;
}

void Tdiax_n0::loaded() {
  layout_changed_ = true;
}

// --- drawing ---------------------------------------------------------------------------------

bool Tdiax_n0::images_ready() const {
  return !working_.isNull() && !background_.isNull() && working_.size() == background_.size() &&
         !strips_.isNull();
}

void Tdiax_n0::draw_if_due() {
  if (draw_due(clock_source().now_ns(), last_draw_ns_, interval_, draw_forced_)) draw_now();
}

void Tdiax_n0::redraw() {
  layout_changed_ = true;
  draw_if_due();
}

void Tdiax_n0::autoscale_axis(TAchse& axis, bool use_x) {
  double lo = axis.Minimum(), hi = axis.Maximum();
  for (const auto& s : series_) {
    if (!s->visible()) continue;
    const auto& v = use_x ? s->x_values : s->y_values;
    const int32_t n = std::max<int32_t>(1, s->Punktanzahl());
    for (int32_t i = 0; i < n; ++i) {
      const double d = v[static_cast<size_t>(i)];
      if (d < lo) lo = d;
      if (d > hi) hi = d;
    }
  }
  if (lo < axis.Minimum() || hi > axis.Maximum()) axis.scale_to(lo, hi);
}

void Tdiax_n0::draw_now() {
  // Resizes of a hidden panel bring no resize event; catch them here.
  if (size() != arranged_size_) {
    arrange_children();
    layout_changed_ = true;
  }
  if (x_axis_.autoscale()) autoscale_axis(x_axis_, true);
  if (y_axis_.autoscale()) autoscale_axis(y_axis_, false);
  if (layout_changed_) {
    layout_changed_ = false;
    try {
      x_axis_.normalise();
      y_axis_.normalise();
      layout_pass();
      paint_strips();
      paint_background();
      ++layout_count_;
    } catch (const std::bad_alloc&) {
      // Out of memory for the texts and pictures of the strips (a diagram far larger than any
      // screen): the layout is abandoned and the draw goes on with what is there, as it does
      // for images that could not be allocated. Nothing else in the layout throws.
    }
  } else if (working_.size() == background_.size() && !working_.isNull()) {
    std::memcpy(working_.bits(), background_.constBits(),
                static_cast<size_t>(background_.sizeInBytes()));
  }
  if (!images_ready()) {
    // An image that could not be allocated: nothing to draw into, and nothing is drawn.
    last_draw_ns_ = clock_source().now_ns();
    draw_forced_ = false;
    return;
  }
  switch (art_) {
    case Tdiagrammart::Linien:
      try {
        draw_series_lines(false);
      } catch (const std::bad_alloc&) {
        // Out of memory for the painter of dashed lines and circles: this draw shows no lines.
        // The points themselves live in buffers allocated with the diagram.
      }
      break;
    case Tdiagrammart::Balken:
      draw_bars();
      break;
    case Tdiagrammart::Beides:
      draw_bars();
      draw_series_lines(true);
      break;
  }
  if (OnAfterDraw) OnAfterDraw(this);
  draw_ruler();
  area_->update(to_qrect(place_.databox));
  last_draw_ns_ = clock_source().now_ns();
  draw_forced_ = false;
  ++draw_count_;
}

void Tdiax_n0::layout_pass() {
  const QFontMetrics fx(x_font_), fy(y_font_);
  DiaxMeasureInput in;
  in.x_visible = x_visible_;
  in.y_visible = y_visible_;
  in.x_min_text = text_size(fx, format_x_number(x_axis_.Minimum(), x_axis_.Dezimalstellen()));
  in.x_max_text = text_size(fx, format_x_number(x_axis_.Maximum(), x_axis_.Dezimalstellen()));
  exp_numbers_ = y_visible_ ? y_exp_numbers(y_axis_.Maximum(), yexp_) : exp_numbers_;
  in.y_min_text = text_size(fy, format_y_number(y_axis_.Minimum()));
  in.y_max_text = text_size(fy, format_y_number(y_axis_.Maximum()));
  in.x_tl = x_axis_.Ticklaenge();
  in.x_lb = x_axis_.Linienbreite();
  in.y_tl = y_axis_.Ticklaenge();
  in.y_lb = y_axis_.Linienbreite();
  in.prev_yhalf = metrics_.yhalf;
  // A label strip without text is hidden and takes no room.
  in.xlabel_h = x_axis_.achslabel().empty() ? 0 : fx.height();
  in.ylabel_h = y_axis_.achslabel().empty() ? 0 : fy.height();
  metrics_ = measure_strips(in);
  place_ = place_areas(DRect{0, 0, area_->width(), area_->height()}, rand_, metrics_,
                       x_axis_.Ticklaenge());
  dw_ = std::max(1, place_.databox.width());
  dh_ = std::max(1, place_.databox.height());
  if (working_.width() != dw_ || working_.height() != dh_) {
    working_ = QImage(dw_, dh_, QImage::Format_RGB32);
    background_ = QImage(dw_, dh_, QImage::Format_RGB32);
    // Out of memory (a diagram far larger than any screen): no half-made pair of images.
    if (working_.isNull() || background_.isNull()) {
      working_ = QImage();
      background_ = QImage();
    }
  }
}

void Tdiax_n0::paint_strips() {
  const QSize sz(std::max(1, area_->width()), std::max(1, area_->height()));
  if (strips_.size() != sz) strips_ = QImage(sz, QImage::Format_RGB32);
  if (strips_.isNull()) return;
  const QColor bg = to_qcolor(color_);
  strips_.fill(bg);
  QPainter p(&strips_);
  const DRect xs = place_.xstrip, ys = place_.ystrip;
  p.fillRect(to_qrect(xs), bg);
  p.fillRect(to_qrect(ys), bg);
  const int32_t wy = metrics_.ystrip_w;

  // x-axis strip
  {
    const TAchse& ax = x_axis_;
    const int32_t lb = ax.Linienbreite(), tl = ax.Ticklaenge(), t = ax.Tickanzahl();
    const int32_t z = ax.Zwischenticks();
    p.save();
    p.translate(xs.left, xs.top);
    p.setFont(x_font_);
    if (x_visible_) {
      QPen pen(Qt::black);
      pen.setWidth(lb);
      // Line width 0 puts the line at row -1, outside the strip: no line.
      p.setPen(lb > 0 ? pen : QPen(Qt::NoPen));
      const int32_t y = std::max(lb, 1) - 1;
      p.drawLine(wy - y_axis_.Linienbreite(), y, xs.width() - metrics_.xhalf - 1, y);
      QPen tick(Qt::black);
      tick.setWidth(ax.Tickbreite());
      for (int32_t i = 0; i <= t + 1; ++i) {
        const int32_t xp = x_tick_pos(dw_, i, t, wy);
        if (ax.show_numbers()) {
          p.setPen(Qt::black);
          const std::string txt =
              format_x_number(x_tick_value(ax.Minimum(), ax.Maximum(), i, t), ax.Dezimalstellen());
          const int32_t w = p.fontMetrics().horizontalAdvance(QString::fromStdString(txt));
          draw_text_at(p, xp - round_even_i32(w / 2.0), tl + lb + 2, txt);
        }
        if (tl > 0) {  // width 0 is the thinnest pen (1 pixel), not none
          p.setPen(tick);
          p.drawLine(xp, lb, xp, tl + lb);
          if (i <= t) {
            for (int32_t j = 1; j <= z; ++j) {
              const int32_t xx = x_minor_pos(dw_, j, t, z, xp);
              p.drawLine(xx, lb, xx, round_even_i32(tl / 2.0) + lb);
            }
          }
        }
      }
    }
    p.restore();
  }
  // y-axis strip
  {
    const TAchse& ax = y_axis_;
    const int32_t lb = ax.Linienbreite(), tl = ax.Ticklaenge(), t = ax.Tickanzahl();
    const int32_t z = ax.Zwischenticks(), xtl = x_axis_.Ticklaenge();
    const int32_t sw = ys.width(), sh = ys.height();
    p.save();
    p.translate(ys.left, ys.top);
    p.setFont(y_font_);
    if (y_visible_) {
      QPen pen(Qt::black);
      pen.setWidth(lb);
      p.setPen(lb > 0 ? pen : QPen(Qt::NoPen));
      // Column strip width - width + 1; a 1-pixel line would land just outside the strip,
      // so it takes the strip's last column (width 0 draws no line, as on the x axis).
      const int32_t col = sw - std::max(lb, 1) + 1 - (lb <= 1 ? 1 : 0);
      p.drawLine(col, metrics_.yhalf + 1, col, sh - xtl);
      QPen tick(Qt::black);
      tick.setWidth(ax.Tickbreite());
      const int32_t th = p.fontMetrics().height();
      for (int32_t i = 0; i <= t + 1; ++i) {
        const int32_t yp = y_tick_pos(sh, xtl, dh_, i, t);
        const std::string txt =
            format_y_number(y_tick_value(ax.Minimum(), ax.Maximum(), i, t, ax.is_log()));
        if (!txt.empty()) {
          p.setPen(Qt::black);
          const int32_t w = p.fontMetrics().horizontalAdvance(QString::fromStdString(txt));
          draw_text_at(p, sw - tl - w - lb - 4, yp - round_even_i32(th / 2.0), txt);
        }
        if (tl > 0) {
          p.setPen(tick);
          p.drawLine(sw - lb - 1, yp, sw - lb - tl - 1, yp);
          if (i <= t) {
            for (int32_t j = 1; j <= z; ++j) {
              const int32_t yy = y_minor_pos(dh_, j, t, z, yp);
              p.drawLine(sw - lb - 1, yy, sw - lb - round_even_i32(tl / 2.0) - 1, yy);
            }
          }
        }
      }
    }
    p.restore();
  }
  // label strips
  p.setPen(Qt::black);
  if (!x_axis_.achslabel().empty()) {
    p.setFont(x_font_);
    const DRect& r = place_.xlabel;
    const int32_t w =
        p.fontMetrics().horizontalAdvance(QString::fromStdString(x_axis_.achslabel()));
    draw_text_at(p, r.left + round_even_i32(r.width() - w - 5.0), r.top, x_axis_.achslabel());
  }
  if (!y_axis_.achslabel().empty()) {
    p.setFont(y_font_);
    draw_text_at(p, place_.ylabel.left + 5, place_.ylabel.top, y_axis_.achslabel());
  }
  p.end();
  area_->update();
}

void Tdiax_n0::paint_background() {
  if (!images_ready()) return;
  working_.fill(to_qcolor(color_));
  {
    QPainter p(&working_);
    QPen grid(QColor(0x80, 0x80, 0x80));
    grid.setWidth(1);
    grid.setStyle(Qt::DotLine);
    p.setPen(grid);
    if (x_axis_.Gitterlinien()) {
      const int32_t t = x_axis_.Tickanzahl();
      for (int32_t i = grid_first_col_index(y_visible_); i <= t + 1; ++i) {
        const int32_t c = grid_col(dw_, i, t);
        p.drawLine(c, 0, c, dh_);
      }
    }
    if (y_axis_.Gitterlinien()) {
      const int32_t t = y_axis_.Tickanzahl();
      for (int32_t i = 0; i <= grid_last_row_index(t, x_visible_); ++i) {
        const int32_t r = grid_row(dh_, i, t);
        p.drawLine(0, r, dw_, r);
      }
    }
    const FrameEdges e = frame_edges(rahmen_, x_visible_, y_visible_);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    if (e.top) p.drawLine(0, 0, dw_ - 1, 0);
    if (e.right) p.drawLine(dw_ - 1, 0, dw_ - 1, dh_ - 1);
    if (e.bottom) p.drawLine(0, dh_ - 1, dw_ - 1, dh_ - 1);
    if (e.left) p.drawLine(0, 0, 0, dh_ - 1);
  }
  if (images_ready())
    std::memcpy(background_.bits(), working_.constBits(),
                static_cast<size_t>(working_.sizeInBytes()));
}

void Tdiax_n0::draw_series_lines(bool skip_bar_series) {
  const DataMap map = make_data_map(x_axis_, y_axis_, dw_, dh_);
  const PixelBuffer buf{reinterpret_cast<uint32_t*>(working_.bits()),
                        static_cast<int32_t>(working_.bytesPerLine() / 4), working_.width(),
                        working_.height()};
  std::optional<QPainter> painter;  // only for dashed pens and circles
  const QColor bg = to_qcolor(color_);
  for (size_t s = 0; s < series_.size(); ++s) {
    const TDaten& d = *series_[s];
    if (!d.visible() || (skip_bar_series && s < 2)) continue;
    const Tlinienstyle ls = d.lineStyle();
    const bool clear = d.Style() == TPenStyle::psClear;
    const bool solid = d.Style() == TPenStyle::psSolid || d.Style() == TPenStyle::psInsideFrame;
    const bool line = !clear && (ls == Tlinienstyle::Linie || ls == Tlinienstyle::LuP);
    // With the clear pen the circles still show their background-coloured filling.
    const bool circles = ls == Tlinienstyle::Punkt || ls == Tlinienstyle::LuP;
    if (!line && !circles) continue;
    const int32_t n = collect_points(d, map, points_.get(), point_buffer_size);
    if (n <= 0) continue;
    if (line && solid) {
      raster_polyline(buf, points_.get(), n, 0xFF000000u | d.Color(), d.Breite());
      if (!circles) continue;
    }
    if (!painter) painter.emplace(&working_);
    for (int32_t k = 0; k < n; ++k)
      qpoints_[static_cast<size_t>(k)] =
          QPoint(points_[static_cast<size_t>(k)].x, points_[static_cast<size_t>(k)].y);
    painter->setPen(series_pen(d));
    if (line && !solid) {
      painter->setBrush(Qt::NoBrush);
      painter->drawPolyline(qpoints_.get(), n);
    }
    if (circles) {
      painter->setBrush(bg);
      for (int32_t k = 0; k < n; ++k) {
        const QPoint& q = qpoints_[static_cast<size_t>(k)];
        painter->drawEllipse(QRect(q.x() - 2, q.y() - 2, 4, 4));
      }
    }
  }
}

void Tdiax_n0::draw_bars() {
  const TDaten& d1 = *series_[0];
  const TDaten& d2 = *series_[1];
  const int32_t m = d1.visible() && d2.visible() ? 2 : 1;
  const double ymin = y_axis_.Minimum(), ymax = y_axis_.Maximum();
  QPainter p(&working_);
  if (d1.visible()) {
    const QColor c = to_qcolor(d1.Color());
    const int32_t n = d1.Punktanzahl();
    for (int32_t i = 0; i < n; ++i)
      p.fillRect(
          to_qrect(bar_rect(i, n, m, 0, d1.y_values[static_cast<size_t>(i)], ymin, ymax, dw_, dh_)),
          c);
  }
  if (d2.visible()) {
    const QColor c = to_qcolor(d2.Color());
    const int32_t n = d2.Punktanzahl();
    const int32_t o = d1.visible() ? 0 : 1;
    for (int32_t i = 0; i < n; ++i)
      p.fillRect(to_qrect(bar_rect(i, n, m, 1 - o, d2.y_values[static_cast<size_t>(i)], ymin, ymax,
                                   dw_, dh_)),
                 c);
  }
}

void Tdiax_n0::draw_ruler() {
  ruler_panel_->setVisible(ruler_.on);
  if (!ruler_.on) return;
  {
    QPainter p(&working_);
    QPen pen(to_qcolor(clRed));
    pen.setWidth(Daten(10).Breite());
    pen.setStyle(to_qt_pen_style(Daten(10).Style()));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const RulerCursor* c : {&ruler_.c1, &ruler_.c2}) {
      if (!c->set) continue;
      const int32_t px = x_to_pixel(c->x), py = y_to_pixel(c->y);
      p.drawEllipse(QRect(px - 4, py - 4, 8, 8));
    }
  }
  if (ruler_.c1.set && ruler_.c2.set)
    draw_line(clRed, ruler_.c1.x, ruler_.c1.y, ruler_.c2.x, ruler_.c2.y);
  QString text = QString::fromStdString(ruler_text(ruler_, decimal_sep_));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  ruler_label_->setText(text);
  ruler_panel_->adjustSize();
  ruler_panel_->move(place_.databox.right - ruler_panel_->width(), place_.databox.top);
  ruler_panel_->raise();
}

bool Tdiax_n0::ruler_panel_visible() const {
  return !ruler_panel_->isHidden();
}

QString Tdiax_n0::ruler_panel_text() const {
  return ruler_label_->text();
}

void Tdiax_n0::show_canvas() {
  area_->update(to_qrect(place_.databox));
}

void Tdiax_n0::clear_series(uint8_t n) {
  if (n >= 1 && n <= 10) Daten(n).clear();
}

void Tdiax_n0::draw_line(TColor color, double x1, double y1, double x2, double y2) {
  if (working_.isNull()) return;
  QPainter p(&working_);
  QPen pen(to_qcolor(color));
  pen.setWidth(Daten(10).Breite());
  pen.setStyle(to_qt_pen_style(Daten(10).Style()));
  p.setPen(pen);
  p.drawLine(x_to_pixel(x1), y_to_pixel(y1), x_to_pixel(x2), y_to_pixel(y2));
  p.end();
  show_canvas();
}

// --- coordinates -----------------------------------------------------------------------------

void Tdiax_n0::pixel_to_value(int32_t X, int32_t Y, double& x, double& y) const {
  orv::pixel_to_value(X, Y, x_axis_.Minimum(), x_axis_.Maximum(), y_axis_.Minimum(),
                      y_axis_.Maximum(), dw_, dh_, x, y);
}
int32_t Tdiax_n0::x_to_pixel(double x) const {
  return orv::x_to_pixel(x, x_axis_.Minimum(), x_axis_.Maximum(), dw_);
}
int32_t Tdiax_n0::y_to_pixel(double y) const {
  return orv::y_to_pixel(y, y_axis_.Minimum(), y_axis_.Maximum(), dh_);
}

// --- mouse -----------------------------------------------------------------------------------

DRect Tdiax_n0::area_rect(DiaxArea a) const {
  switch (a) {
    case DiaxArea::ylabel:
      return place_.ylabel;
    case DiaxArea::xlabel:
      return place_.xlabel;
    case DiaxArea::xaxis:
      return place_.xstrip;
    case DiaxArea::yaxis:
      return place_.ystrip;
    case DiaxArea::databox:
      return place_.databox;
    default:
      return DRect{0, 0, area_->width(), area_->height()};
  }
}

DiaxArea Tdiax_n0::area_at(int x, int y) const {
  // Topmost first: the data box, the y strip (it overlaps the x strip), then the rest.
  for (DiaxArea a :
       {DiaxArea::databox, DiaxArea::yaxis, DiaxArea::xaxis, DiaxArea::xlabel, DiaxArea::ylabel}) {
    const DRect r = area_rect(a);
    if (r.contains(x, y)) return a;
  }
  return DiaxArea::drawing_area;
}

bool Tdiax_n0::data_mouse_down(Qt::MouseButton button, Qt::MouseButtons held,
                               Qt::KeyboardModifiers keys, int x, int y) {
  double vx = 0, vy = 0;
  pixel_to_value(x, y, vx, vy);
  const bool handled = ruler_mouse_down(ruler_, held.testFlag(Qt::LeftButton),
                                        held.testFlag(Qt::RightButton), vx, vy);
  if (handled) {
    draw_if_due();
  } else if (OnDatenMouseDown) {
    OnDatenMouseDown(DiaxArea::databox, button, held, keys, x, y);
  }
  return handled;
}

void Tdiax_n0::mouse_press(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (area_at(pos.x(), pos.y()) != DiaxArea::databox) return;
  data_mouse_down(e->button(), e->buttons() | e->button(), e->modifiers(),
                  pos.x() - place_.databox.left, pos.y() - place_.databox.top);
}

void Tdiax_n0::mouse_release(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (area_at(pos.x(), pos.y()) != DiaxArea::databox || !OnDatenMouseUp) return;
  OnDatenMouseUp(DiaxArea::databox, e->button(), e->buttons(), e->modifiers(),
                 pos.x() - place_.databox.left, pos.y() - place_.databox.top);
}

void Tdiax_n0::mouse_move(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  const DiaxArea a = area_at(pos.x(), pos.y());
  const DRect r = area_rect(a);
  if (a == DiaxArea::databox) {
    if (OnDatenMouseMove)
      OnDatenMouseMove(a, e->buttons(), e->modifiers(), pos.x() - r.left, pos.y() - r.top);
  } else if (OnMouseMove) {
    OnMouseMove(a, e->buttons(), e->modifiers(), pos.x() - r.left, pos.y() - r.top);
  }
}

// --- settings --------------------------------------------------------------------------------

void Tdiax_n0::reg_settings(TNwmeminifile& ini, bool write, const std::string& section) {
  const std::string key = objectName().toStdString() + "_interval";
  if (write)
    ini.WriteInteger(section, key, interval_);
  else
    set_interval(ini.ReadInteger(section, key, interval_));
}

}  // namespace orv
