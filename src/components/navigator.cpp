#include "components/navigator.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <bit>
#include <cmath>

namespace orv {

// --- navigator button ------------------------------------------------------------------------

NavigatorButton::NavigatorButton(Navigator* bar, int32_t index) : QToolButton(bar), index_(index) {
  setFocusPolicy(Qt::NoFocus);  // the bar holds the keyboard focus, the button shows the mark
  setAutoRepeat(index <= 5);
  QFont f = font();
  f.setPointSize(10);
  setFont(f);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(this, &QToolButton::pressed, bar, [bar, index] { bar->button_pressed(index); });
  connect(this, &QToolButton::clicked, bar, [bar, index] { bar->click(index); });
}

void NavigatorButton::set_focus_mark(bool on) {
  if (on == focus_mark_) return;
  focus_mark_ = on;
  update();
}

void NavigatorButton::paintEvent(QPaintEvent* e) {
  QToolButton::paintEvent(e);
  if (!focus_mark_) return;
  QPainter p(this);
  QPen pen(Qt::black);
  pen.setStyle(Qt::DotLine);
  p.setPen(pen);
  p.drawRect(rect().adjusted(2, 2, -3, -3));
}

// --- navigator bar ---------------------------------------------------------------------------

namespace {
struct ButtonText {
  const char* h_caption;
  const char* h_hint;
  const char* v_caption;
  const char* v_hint;
};
// Heavy arrows move a screen, thin arrows a division, outlined arrows zoom, double arrows
// autoscale; buttons 7 .. 9 carry symbols without a function.
constexpr ButtonText button_texts[10] = {
    {"\u2B05", "screen left", "\u2B06", "screen up"},
    {"\u2190", "div left", "\u2191", "div up"},
    {"\u2192", "div right", "\u2193", "div down"},
    {"\u27A1", "screen right", "\u2B07", "screen down"},
    {"\u21E6", "zoom div in", "\u21E9", "zoom div in"},
    {"\u21E8", "zoom div out", "\u21E7", "zoom div out"},
    {"\u2B04", "autoscale", "\u21F3", "autoscale"},
    {"\u2639", "", "\u2639", ""},
    {"\u2612", "", "\u2612", ""},
    {"\u263A", "", "\u263A", ""},
};
}  // namespace

const char* Navigator::caption(bool horizontal, int32_t i) {
  const ButtonText& t = button_texts[std::clamp(i, 0, 9)];
  return horizontal ? t.h_caption : t.v_caption;
}

const char* Navigator::hint(bool horizontal, int32_t i) {
  const ButtonText& t = button_texts[std::clamp(i, 0, 9)];
  return horizontal ? t.h_hint : t.v_hint;
}

Navigator::Navigator(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  // No tab stop, and a click leaves the keyboard focus where it is: an edit being typed in is
  // not committed by a click on the bar, and Space goes on to the edit instead of repeating the
  // bar's step.
  setFocusPolicy(Qt::NoFocus);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  for (int32_t i = 0; i < 10; ++i) buttons_[static_cast<size_t>(i)] = new NavigatorButton(this, i);
  resize(250, 18);
  set_horizontal(true);
}

void Navigator::set_captions() {
  for (int32_t i = 0; i < 10; ++i) {
    NavigatorButton* b = buttons_[static_cast<size_t>(i)];
    b->setText(QString::fromUtf8(caption(horizontal_, i)));
    b->setToolTip(QString::fromUtf8(hint(horizontal_, i)));
  }
}

void Navigator::set_horizontal(bool v) {
  horizontal_ = v;
  align_ = v ? ControlAlign::bottom : ControlAlign::right;
  layout_buttons(true);
  set_captions();
}

void Navigator::set_flat(bool v) {
  if (v == flat_) return;
  flat_ = v;
  for (NavigatorButton* b : buttons_) b->setAutoRaise(v);
}

void Navigator::set_visible_buttons(NavButtonSet v) {
  visible_ = v & nav_all_buttons;
  for (int32_t i = 0; i < 10; ++i)
    buttons_[static_cast<size_t>(i)]->setVisible((visible_ & nav_bit(i)) != 0);
  layout_buttons(true);
  update();
}

void Navigator::set_align(ControlAlign a) {
  align_ = a;  // the parent places the bar by it (NavigatingDiagram arranges its children)
  layout_buttons(false);
}

void Navigator::layout_buttons(bool adopt_size) {
  if (in_layout_) return;
  in_layout_ = true;
  for (NavigatorButton* b : buttons_) b->setEnabled(true);
  const NavLayout l =
      nav_layout(horizontal_, visible_, width(), height(), align_ != ControlAlign::none);
  for (int32_t i = 0; i < 10; ++i) {
    const DRect& r = l.buttons[static_cast<size_t>(i)];
    buttons_[static_cast<size_t>(i)]->setGeometry(r.left, r.top, r.width(), r.height());
  }
  const int count = std::max(1, std::popcount(static_cast<unsigned>(visible_)));
  setMinimumSize(horizontal_ ? count * nav_min_button : nav_min_button,
                 horizontal_ ? nav_min_button : count * nav_min_button);
  if (adopt_size && (l.width != width() || l.height != height())) resize(l.width, l.height);
  in_layout_ = false;
}

void Navigator::loaded() {
  layout_buttons(true);
}

void Navigator::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  // Unaligned bars are trimmed to whole buttons; aligned ones keep the size they were given.
  layout_buttons(align_ == ControlAlign::none);
}

void Navigator::click(int32_t index) {
  if (on_click) on_click(this, index);
}

void Navigator::button_pressed(int32_t index) {
  const int32_t old = focused_;
  focused_ = index;
  if (focusPolicy() & Qt::TabFocus) {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  }
  if (old != focused_) update_focus_marks();
}

void Navigator::update_focus_marks() {
  for (int32_t i = 0; i < 10; ++i)
    buttons_[static_cast<size_t>(i)]->set_focus_mark(hasFocus() && i == focused_);
}

void Navigator::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Space: {
      NavigatorButton* b = buttons_[static_cast<size_t>(focused_)];
      if (b->isEnabled()) click(focused_);
      return;
    }
    case Qt::Key_Left:
      for (int32_t i = focused_ - 1; i >= 0; --i)
        if (visible_ & nav_bit(i)) {
          focused_ = i;
          break;
        }
      update_focus_marks();
      return;
    case Qt::Key_Right:
      for (int32_t i = focused_ + 1; i <= 9; ++i)
        if (visible_ & nav_bit(i)) {
          focused_ = i;
          break;
        }
      update_focus_marks();
      return;
    default:
      QFrame::keyPressEvent(e);
  }
}

void Navigator::focusInEvent(QFocusEvent* e) {
  QFrame::focusInEvent(e);
  update_focus_marks();
}

void Navigator::focusOutEvent(QFocusEvent* e) {
  QFrame::focusOutEvent(e);
  update_focus_marks();
}

void Navigator::changeEvent(QEvent* e) {
  QFrame::changeEvent(e);
  // Disabling the bar disables its buttons (they follow their parent); enabling it again
  // enables all ten.
  if (e->type() == QEvent::EnabledChange && isEnabled())
    for (NavigatorButton* b : buttons_) b->setEnabled(true);
}

// --- zoom bar --------------------------------------------------------------------------------

ZoomBar::ZoomBar(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  resize(200, 14);
  model_.set_length(200);
}

void ZoomBar::set_total_min(double v) {
  model_.set_total_min(v);
  update();
}
void ZoomBar::set_total_max(double v) {
  model_.set_total_max(v);
  update();
}
void ZoomBar::set_start(double v) {
  model_.set_start(v);
  update();
}
void ZoomBar::set_finish(double v) {
  model_.set_finish(v);
  update();
}
void ZoomBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  model_.set_length(width());
}

namespace {
const QColor face(0xC0, 0xC0, 0xC0);
const QColor dark_shadow(0x69, 0x69, 0x69);
const QColor trough(0xE0, 0xE0, 0xE0);
const QColor grip(0x80, 0x80, 0x80);

// Box along the bar from a to b (b outside) across from c to d, raised or sunken.
void box(QPainter& p, int a, int b, int c, int d, bool raised, bool fill) {
  QRect r(a, c, b - a, d - c);
  if (r.width() <= 0 || r.height() <= 0) return;
  if (fill) p.fillRect(r, face);
  const QColor tl = raised ? QColor(Qt::white) : dark_shadow;
  const QColor br = raised ? dark_shadow : QColor(Qt::white);
  p.setPen(tl);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(br);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}
}  // namespace

void ZoomBar::paintEvent(QPaintEvent*) {
  const int32_t l = model_.length(), t = height();
  const int32_t ps = model_.ps(), pf = model_.pf();
  QPainter p(this);
  box(p, 0, l, 0, t, false, true);
  const QRect tr(2, 2, l - 4, t - 4);
  p.fillRect(tr, trough);
  p.setPen(trough);
  p.drawRect(tr.adjusted(0, 0, -1, -1));
  box(p, ps, pf, 1, t - 1, true, true);
  box(p, ps + 10, pf - 10, 3, t - 3, false, false);
  p.setPen(grip);
  for (int g : {ps + 5, pf - 5}) p.drawLine(g, 3, g, t - 4);
  box(p, 1, 11, 1, t - 1, !back_pressed_, true);
  box(p, l - 11, l - 2, 1, t - 1, !forward_pressed_, true);
  // Triangles pointing outward, the tip in the middle across the bar.
  const int mid = (t - 4) / 2 + 2;
  const int half = std::max(1, (t - 8) / 2);
  p.setPen(Qt::NoPen);
  p.setBrush(grip);
  p.drawPolygon(QPolygon({QPoint(3, mid), QPoint(8, mid - half), QPoint(8, mid + half)}));
  p.drawPolygon(
      QPolygon({QPoint(l - 5, mid), QPoint(l - 9, mid - half), QPoint(l - 9, mid + half)}));
}

void ZoomBar::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  const int32_t a = pos.x();
  switch (model_.hit(a, pos.y(), height())) {
    case ZoomHit::back_arrow:
      model_.step_back();
      back_pressed_ = true;
      fire(on_changed);
      break;
    case ZoomHit::page_back:
      model_.page_back(a);
      fire(on_changed);
      break;
    case ZoomHit::start_grip:
      drag_ = ZoomDrag::start_edge;
      break;
    case ZoomHit::thumb:
      drag_ = ZoomDrag::thumb;
      break;
    case ZoomHit::finish_grip:
      drag_ = ZoomDrag::finish_edge;
      break;
    case ZoomHit::page_forward:
      model_.page_forward(a);
      fire(on_changed);
      break;
    case ZoomHit::forward_arrow:
      model_.step_forward();
      forward_pressed_ = true;
      fire(on_changed);
      break;
    default:
      break;
  }
  last_pos_ = a;
  update();
}

void ZoomBar::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  const int32_t a = pos.x();
  const ZoomHit h = model_.hit(a, pos.y(), height());
  if (h == ZoomHit::start_grip || h == ZoomHit::finish_grip)
    setCursor(Qt::SizeHorCursor);
  else if (h == ZoomHit::thumb)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
  if (drag_ == ZoomDrag::none || a == last_pos_) return;
  const double d = (a - last_pos_) / model_.scale();
  model_.drag(drag_, d);
  fire(drag_ == ZoomDrag::thumb ? on_scrolling : on_zooming);
  last_pos_ = a;
  update();
}

void ZoomBar::mouseReleaseEvent(QMouseEvent*) {
  back_pressed_ = false;
  forward_pressed_ = false;
  const bool dragging = drag_ != ZoomDrag::none;
  drag_ = ZoomDrag::none;
  if (dragging) fire(on_changed);
  update();
}

void ZoomBar::mouseDoubleClickEvent(QMouseEvent*) {
  model_.reset();
  update();
  fire(on_changed);
}

}  // namespace orv
