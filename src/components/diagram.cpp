#include "components/diagram.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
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

Qt::PenStyle to_qt_pen_style(StrokeStyle s) {
  switch (s) {
    case StrokeStyle::dash:
      return Qt::DashLine;
    case StrokeStyle::dot:
      return Qt::DotLine;
    case StrokeStyle::dash_dot:
      return Qt::DashDotLine;
    case StrokeStyle::dash_dot_dot:
      return Qt::DashDotDotLine;
    case StrokeStyle::none:
      return Qt::NoPen;
    default:
      return Qt::SolidLine;
  }
}

namespace {

QRect to_qrect(const DRect& r) {
  return QRect(r.left, r.top, r.width(), r.height());
}

QPen series_pen(const Series& d) {
  QPen pen(to_qcolor(d.colour()));
  pen.setWidth(d.line_width());
  pen.setStyle(to_qt_pen_style(d.stroke_style()));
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
class DiagramDrawArea : public QWidget {
 public:
  explicit DiagramDrawArea(Diagram* diagram) : QWidget(diagram), dia_(diagram) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    // A resize (by a layout or the user) invalidates the cached images: draw once at the new
    // size. Plain exposures show the cache.
    if (dia_->strips_.size() != size()) dia_->draw_now();
    QPainter p(this);
    const QImage& box = dia_->working_;
    const QRect box_rect(dia_->place_.databox.left, dia_->place_.databox.top, box.width(),
                         box.height());
    // Each new block repaints the data box alone, which the opaque data box image covers
    // entirely: the strips underneath would only be copied to be overwritten.
    const bool box_covers_all =
        !box.isNull() && !box.hasAlphaChannel() && box_rect.contains(e->rect());
    if (!dia_->strips_.isNull() && !box_covers_all) p.drawImage(0, 0, dia_->strips_);
    if (!box.isNull()) p.drawImage(box_rect.topLeft(), box);
  }
  void mousePressEvent(QMouseEvent* e) override { dia_->mouse_press(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { dia_->mouse_release(e); }
  void mouseMoveEvent(QMouseEvent* e) override { dia_->mouse_move(e); }
  void resizeEvent(QResizeEvent*) override { dia_->layout_changed_ = true; }

 private:
  Diagram* dia_;
};

Diagram::Diagram(QWidget* owner) : QFrame(owner) {
  setFrameShape(QFrame::NoFrame);
  resize(150, 150);
  for (auto& s : series_) {
    s = std::make_unique<Series>();
    s->on_change = [this](Series*) { layout_changed_ = true; };
  }
  x_axis_.on_change = [this](Axis*) { layout_changed_ = true; };
  y_axis_.on_change = [this](Axis*) { layout_changed_ = true; };
  decimal_sep_ = ui_decimal_separator();

  area_ = new DiagramDrawArea(this);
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
  set_colour(colour_white);
  arrange_children();
  layout_changed_ = true;
  last_draw_ns_ = clock_source().now_ns();
  draw_forced_ = true;
}

Diagram::~Diagram() = default;

Series& Diagram::series_at(int n) {
  return *series_[static_cast<size_t>(std::clamp(n, 0, 9))];
}
const Series& Diagram::series_at(int n) const {
  return *series_[static_cast<size_t>(std::clamp(n, 0, 9))];
}

QWidget* Diagram::drawing_area() const {
  return area_;
}

void Diagram::set_x_axis_visible(bool v) {
  x_visible_ = v;
  layout_changed_ = true;
}
void Diagram::set_y_axis_visible(bool v) {
  y_visible_ = v;
  layout_changed_ = true;
}
void Diagram::set_x_axis_font(const QFont& f) {
  x_font_ = f;
  layout_changed_ = true;
}
void Diagram::set_y_axis_font(const QFont& f) {
  y_font_ = f;
  layout_changed_ = true;
}
void Diagram::set_kind(DiagramKind v) {
  kind_ = v;
  redraw();
}
void Diagram::set_framed(bool v) {
  framed_ = v;
  layout_changed_ = true;
}
void Diagram::set_margin(int32_t v) {
  margin_ = static_cast<uint16_t>(std::clamp(v, 0, 65535));
  layout_pass();  // measure and place at once; the paint follows with the next draw
  layout_changed_ = true;
}
void Diagram::set_colour(Colour v) {
  color_ = v & 0xFFFFFFu;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, to_qcolor(color_));
  setPalette(pal);
  setAutoFillBackground(true);
  if (ruler_panel_) {
    ruler_panel_->setPalette(pal);
    ruler_panel_->setAutoFillBackground(true);
    QPalette lp = pal;
    lp.setColor(QPalette::WindowText, to_qcolor(colour_red));
    ruler_label_->setPalette(lp);
  }
  layout_changed_ = true;
}
void Diagram::set_drawing_area_align(ControlAlign v) {
  drawing_area_align_ = v;
  arrange_children();
  layout_changed_ = true;
}
void Diagram::set_y_exp_digits(int32_t v) {
  y_exp_digits_ = static_cast<uint8_t>(std::clamp(v, 0, 255));
}
void Diagram::set_interval(int32_t v) {
  interval_ = static_cast<uint16_t>(std::clamp(v, 0, 65535));
  draw_forced_ = true;
}
void Diagram::set_decimal_separator(char c) {
  decimal_sep_ = c;
  layout_changed_ = true;
}

std::string Diagram::format_y_number(double v) const {
  return orv::format_y_number(v, y_axis_.decimal_places(), y_exp_digits_, exp_numbers_,
                              y_axis_.show_numbers(), decimal_sep_);
}

void Diagram::arrange_children() {
  arranged_size_ = size();
  AlignItem item{
      drawing_area_align_,
      DRect{area_->x(), area_->y(), area_->x() + area_->width(), area_->y() + area_->height()},
      true};
  align_children(width(), height(), &item, 1);
  if (area_->geometry() != to_qrect(item.rect)) {
    area_->setGeometry(to_qrect(item.rect));
    layout_changed_ = true;
  }
}

void Diagram::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  arrange_children();
  layout_changed_ = true;
}

void Diagram::loaded() {
  layout_changed_ = true;
}

// --- drawing ---------------------------------------------------------------------------------

bool Diagram::images_ready() const {
  return !working_.isNull() && !background_.isNull() && working_.size() == background_.size() &&
         !strips_.isNull();
}

void Diagram::draw_if_due() {
  if (draw_due(clock_source().now_ns(), last_draw_ns_, interval_, draw_forced_)) draw_now();
}

void Diagram::redraw() {
  layout_changed_ = true;
  draw_if_due();
}

void Diagram::autoscale_axis(Axis& axis, bool use_x) {
  double lo = axis.minimum(), hi = axis.maximum();
  for (const auto& s : series_) {
    if (!s->visible()) continue;
    const auto& v = use_x ? s->x_values : s->y_values;
    const int32_t n = std::max<int32_t>(1, s->point_count());
    for (int32_t i = 0; i < n; ++i) {
      const double d = v[static_cast<size_t>(i)];
      if (d < lo) lo = d;
      if (d > hi) hi = d;
    }
  }
  if (lo < axis.minimum() || hi > axis.maximum()) axis.scale_to(lo, hi);
}

void Diagram::draw_now() {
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
  switch (kind_) {
    case DiagramKind::lines:
      try {
        draw_series_lines(false);
      } catch (const std::bad_alloc&) {
        // Out of memory for the painter of dashed lines and circles: this draw shows no lines.
        // The points themselves live in buffers allocated with the diagram.
      }
      break;
    case DiagramKind::bars:
      draw_bars();
      break;
    case DiagramKind::both:
      draw_bars();
      draw_series_lines(true);
      break;
  }
  if (on_after_draw) on_after_draw(this);
  draw_ruler();
  area_->update(to_qrect(place_.databox));
  last_draw_ns_ = clock_source().now_ns();
  draw_forced_ = false;
  ++draw_count_;
}

void Diagram::layout_pass() {
  const QFontMetrics fx(x_font_), fy(y_font_);
  DiagramMeasureInput in;
  in.x_visible = x_visible_;
  in.y_visible = y_visible_;
  in.x_min_text = text_size(fx, format_x_number(x_axis_.minimum(), x_axis_.decimal_places()));
  in.x_max_text = text_size(fx, format_x_number(x_axis_.maximum(), x_axis_.decimal_places()));
  exp_numbers_ = y_visible_ ? y_exp_numbers(y_axis_.maximum(), y_exp_digits_) : exp_numbers_;
  in.y_min_text = text_size(fy, format_y_number(y_axis_.minimum()));
  in.y_max_text = text_size(fy, format_y_number(y_axis_.maximum()));
  in.x_tick_length = x_axis_.tick_length();
  in.x_line_width = x_axis_.line_width();
  in.y_tick_length = y_axis_.tick_length();
  in.y_line_width = y_axis_.line_width();
  in.prev_yhalf = metrics_.yhalf;
  // A label strip without text is hidden and takes no room.
  in.xlabel_h = x_axis_.label().empty() ? 0 : fx.height();
  in.ylabel_h = y_axis_.label().empty() ? 0 : fy.height();
  metrics_ = measure_strips(in);
  place_ = place_areas(DRect{0, 0, area_->width(), area_->height()}, margin_, metrics_,
                       x_axis_.tick_length());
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

void Diagram::paint_strips() {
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
    const Axis& ax = x_axis_;
    const int32_t lb = ax.line_width(), tl = ax.tick_length(), t = ax.tick_count();
    const int32_t z = ax.minor_ticks();
    p.save();
    p.translate(xs.left, xs.top);
    p.setFont(x_font_);
    if (x_visible_) {
      QPen pen(Qt::black);
      pen.setWidth(lb);
      // Line width 0 puts the line at row -1, outside the strip: no line.
      p.setPen(lb > 0 ? pen : QPen(Qt::NoPen));
      const int32_t y = std::max(lb, 1) - 1;
      p.drawLine(wy - y_axis_.line_width(), y, xs.width() - metrics_.xhalf - 1, y);
      QPen tick(Qt::black);
      tick.setWidth(ax.tick_width());
      for (int32_t i = 0; i <= t + 1; ++i) {
        const int32_t xp = x_tick_pos(dw_, i, t, wy);
        if (ax.show_numbers()) {
          p.setPen(Qt::black);
          const std::string txt =
              format_x_number(x_tick_value(ax.minimum(), ax.maximum(), i, t), ax.decimal_places());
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
    const Axis& ax = y_axis_;
    const int32_t lb = ax.line_width(), tl = ax.tick_length(), t = ax.tick_count();
    const int32_t z = ax.minor_ticks(), xtl = x_axis_.tick_length();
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
      tick.setWidth(ax.tick_width());
      const int32_t th = p.fontMetrics().height();
      for (int32_t i = 0; i <= t + 1; ++i) {
        const int32_t yp = y_tick_pos(sh, xtl, dh_, i, t);
        const std::string txt =
            format_y_number(y_tick_value(ax.minimum(), ax.maximum(), i, t, ax.is_log()));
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
  if (!x_axis_.label().empty()) {
    p.setFont(x_font_);
    const DRect& r = place_.xlabel;
    const int32_t w = p.fontMetrics().horizontalAdvance(QString::fromStdString(x_axis_.label()));
    draw_text_at(p, r.left + round_even_i32(r.width() - w - 5.0), r.top, x_axis_.label());
  }
  if (!y_axis_.label().empty()) {
    p.setFont(y_font_);
    draw_text_at(p, place_.ylabel.left + 5, place_.ylabel.top, y_axis_.label());
  }
  p.end();
  area_->update();
}

void Diagram::paint_background() {
  if (!images_ready()) return;
  working_.fill(to_qcolor(color_));
  {
    QPainter p(&working_);
    QPen grid(QColor(0x80, 0x80, 0x80));
    grid.setWidth(1);
    grid.setStyle(Qt::DotLine);
    p.setPen(grid);
    if (x_axis_.grid_lines()) {
      const int32_t t = x_axis_.tick_count();
      for (int32_t i = grid_first_col_index(y_visible_); i <= t + 1; ++i) {
        const int32_t c = grid_col(dw_, i, t);
        p.drawLine(c, 0, c, dh_);
      }
    }
    if (y_axis_.grid_lines()) {
      const int32_t t = y_axis_.tick_count();
      for (int32_t i = 0; i <= grid_last_row_index(t, x_visible_); ++i) {
        const int32_t r = grid_row(dh_, i, t);
        p.drawLine(0, r, dw_, r);
      }
    }
    const FrameEdges e = frame_edges(framed_, x_visible_, y_visible_);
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

void Diagram::draw_series_lines(bool skip_bar_series) {
  const DataMap map = make_data_map(x_axis_, y_axis_, dw_, dh_);
  const PixelBuffer buf{reinterpret_cast<uint32_t*>(working_.bits()),
                        static_cast<int32_t>(working_.bytesPerLine() / 4), working_.width(),
                        working_.height()};
  std::optional<QPainter> painter;  // only for dashed pens and circles
  const QColor bg = to_qcolor(color_);
  for (size_t s = 0; s < series_.size(); ++s) {
    const Series& d = *series_[s];
    if (!d.visible() || (skip_bar_series && s < 2)) continue;
    const LineStyle ls = d.line_style();
    const bool clear = d.stroke_style() == StrokeStyle::none;
    const bool solid =
        d.stroke_style() == StrokeStyle::solid || d.stroke_style() == StrokeStyle::inside_frame;
    const bool line = !clear && (ls == LineStyle::line || ls == LineStyle::line_and_points);
    // With the clear pen the circles still show their background-coloured filling.
    const bool circles = ls == LineStyle::points || ls == LineStyle::line_and_points;
    if (!line && !circles) continue;
    const int32_t n = collect_points(d, map, points_.get(), point_buffer_size);
    if (n <= 0) continue;
    if (line && solid) {
      raster_polyline(buf, points_.get(), n, 0xFF000000u | d.colour(), d.line_width());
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

void Diagram::draw_bars() {
  const Series& d1 = *series_[0];
  const Series& d2 = *series_[1];
  const int32_t m = d1.visible() && d2.visible() ? 2 : 1;
  const double ymin = y_axis_.minimum(), ymax = y_axis_.maximum();
  QPainter p(&working_);
  if (d1.visible()) {
    const QColor c = to_qcolor(d1.colour());
    const int32_t n = d1.point_count();
    for (int32_t i = 0; i < n; ++i)
      p.fillRect(
          to_qrect(bar_rect(i, n, m, 0, d1.y_values[static_cast<size_t>(i)], ymin, ymax, dw_, dh_)),
          c);
  }
  if (d2.visible()) {
    const QColor c = to_qcolor(d2.colour());
    const int32_t n = d2.point_count();
    const int32_t o = d1.visible() ? 0 : 1;
    for (int32_t i = 0; i < n; ++i)
      p.fillRect(to_qrect(bar_rect(i, n, m, 1 - o, d2.y_values[static_cast<size_t>(i)], ymin, ymax,
                                   dw_, dh_)),
                 c);
  }
}

void Diagram::draw_ruler() {
  ruler_panel_->setVisible(ruler_.on);
  if (!ruler_.on) return;
  {
    QPainter p(&working_);
    QPen pen(to_qcolor(colour_red));
    pen.setWidth(series_at(9).line_width());
    pen.setStyle(to_qt_pen_style(series_at(9).stroke_style()));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const RulerCursor* c : {&ruler_.c1, &ruler_.c2}) {
      if (!c->set) continue;
      const int32_t px = x_to_pixel(c->x), py = y_to_pixel(c->y);
      p.drawEllipse(QRect(px - 4, py - 4, 8, 8));
    }
  }
  if (ruler_.c1.set && ruler_.c2.set)
    draw_line(colour_red, ruler_.c1.x, ruler_.c1.y, ruler_.c2.x, ruler_.c2.y);
  QString text = QString::fromStdString(ruler_text(ruler_, decimal_sep_));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  ruler_label_->setText(text);
  ruler_panel_->adjustSize();
  ruler_panel_->move(place_.databox.right - ruler_panel_->width(), place_.databox.top);
  ruler_panel_->raise();
}

bool Diagram::ruler_panel_visible() const {
  return !ruler_panel_->isHidden();
}

QString Diagram::ruler_panel_text() const {
  return ruler_label_->text();
}

void Diagram::show_canvas() {
  area_->update(to_qrect(place_.databox));
}

void Diagram::clear_series(int n) {
  if (n >= 0 && n < 10) series_at(n).clear();
}

void Diagram::draw_line(Colour color, double x1, double y1, double x2, double y2) {
  if (working_.isNull()) return;
  QPainter p(&working_);
  QPen pen(to_qcolor(color));
  pen.setWidth(series_at(9).line_width());
  pen.setStyle(to_qt_pen_style(series_at(9).stroke_style()));
  p.setPen(pen);
  p.drawLine(x_to_pixel(x1), y_to_pixel(y1), x_to_pixel(x2), y_to_pixel(y2));
  p.end();
  show_canvas();
}

// --- coordinates -----------------------------------------------------------------------------

void Diagram::pixel_to_value(int32_t X, int32_t Y, double& x, double& y) const {
  orv::pixel_to_value(X, Y, x_axis_.minimum(), x_axis_.maximum(), y_axis_.minimum(),
                      y_axis_.maximum(), dw_, dh_, x, y);
}
int32_t Diagram::x_to_pixel(double x) const {
  return orv::x_to_pixel(x, x_axis_.minimum(), x_axis_.maximum(), dw_);
}
int32_t Diagram::y_to_pixel(double y) const {
  return orv::y_to_pixel(y, y_axis_.minimum(), y_axis_.maximum(), dh_);
}

// --- mouse -----------------------------------------------------------------------------------

DRect Diagram::area_rect(DiagramArea a) const {
  switch (a) {
    case DiagramArea::ylabel:
      return place_.ylabel;
    case DiagramArea::xlabel:
      return place_.xlabel;
    case DiagramArea::xaxis:
      return place_.xstrip;
    case DiagramArea::yaxis:
      return place_.ystrip;
    case DiagramArea::databox:
      return place_.databox;
    default:
      return DRect{0, 0, area_->width(), area_->height()};
  }
}

DiagramArea Diagram::area_at(int x, int y) const {
  // Topmost first: the data box, the y strip (it overlaps the x strip), then the rest.
  for (DiagramArea a : {DiagramArea::databox, DiagramArea::yaxis, DiagramArea::xaxis,
                        DiagramArea::xlabel, DiagramArea::ylabel}) {
    const DRect r = area_rect(a);
    if (r.contains(x, y)) return a;
  }
  return DiagramArea::drawing_area;
}

bool Diagram::data_mouse_down(Qt::MouseButton button, Qt::MouseButtons held,
                              Qt::KeyboardModifiers keys, int x, int y) {
  double vx = 0, vy = 0;
  pixel_to_value(x, y, vx, vy);
  const bool handled = ruler_mouse_down(ruler_, held.testFlag(Qt::LeftButton),
                                        held.testFlag(Qt::RightButton), vx, vy);
  if (handled) {
    draw_if_due();
  } else if (on_databox_mouse_down) {
    on_databox_mouse_down(DiagramArea::databox, button, held, keys, x, y);
  }
  return handled;
}

void Diagram::mouse_press(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (area_at(pos.x(), pos.y()) != DiagramArea::databox) return;
  data_mouse_down(e->button(), e->buttons() | e->button(), e->modifiers(),
                  pos.x() - place_.databox.left, pos.y() - place_.databox.top);
}

void Diagram::mouse_release(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (area_at(pos.x(), pos.y()) != DiagramArea::databox || !on_databox_mouse_up) return;
  on_databox_mouse_up(DiagramArea::databox, e->button(), e->buttons(), e->modifiers(),
                      pos.x() - place_.databox.left, pos.y() - place_.databox.top);
}

void Diagram::mouse_move(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  const DiagramArea a = area_at(pos.x(), pos.y());
  const DRect r = area_rect(a);
  if (a == DiagramArea::databox && on_databox_mouse_move)
    on_databox_mouse_move(a, e->buttons(), e->modifiers(), pos.x() - r.left, pos.y() - r.top);
}

// --- settings --------------------------------------------------------------------------------

void Diagram::reg_settings(IniFile& ini, bool write, const std::string& section) {
  const std::string key = objectName().toStdString() + "_interval";
  if (write)
    ini.write_integer(section, key, interval_);
  else
    set_interval(ini.read_integer(section, key, interval_));
}

}  // namespace orv
