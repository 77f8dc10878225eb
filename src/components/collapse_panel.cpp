#include "components/collapse_panel.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "shell/inifile.h"

namespace orv {

int32_t collapsed_panel_height(int32_t header_height, bool has_bevel, int32_t bevel_width,
                               bool single_border) {
  return header_height + (has_bevel ? bevel_width : 0) + (single_border ? 3 : 0);
}

int32_t collapse_header_height(int32_t font_size, bool has_text) {
  return has_text ? 2 * font_size + 1 : 0;
}

namespace {
constexpr int32_t bevel_width = 1;

int32_t font_points(const QFont& f) {
  if (f.pointSize() > 0) return f.pointSize();
  return std::max(1, f.pixelSize() * 72 / 96);
}
}  // namespace

CollapsePanel::CollapsePanel(QWidget* parent, const QString& name, const QString& caption)
    : QFrame(parent), caption_(caption) {
  if (!name.isEmpty()) setObjectName(name);
  header_font_ = font();
  header_ = new QWidget(this);
  header_->setAutoFillBackground(true);
  auto* hl = new QHBoxLayout(header_);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->setSpacing(0);
  button_ = new QToolButton(header_);
  QFont bf(QStringLiteral("Courier"), 10);
  bf.setStyleHint(QFont::Monospace);
  bf.setBold(true);
  button_->setFont(bf);
  button_->setText(QStringLiteral("-"));
  button_->setFocusPolicy(Qt::NoFocus);
  label_ = new QLabel(header_);
  label_->setAlignment(Qt::AlignCenter);
  label_->setAutoFillBackground(true);
  label_->installEventFilter(this);
  hl->addWidget(button_);
  hl->addWidget(label_, 1);
  content_ = new QWidget(this);
  content_->installEventFilter(this);
  timer_ = new QTimer(this);
  timer_->setInterval(1500);
  connect(timer_, &QTimer::timeout, this, [this] {
    collapse();
    timer_->stop();
  });
  connect(button_, &QToolButton::clicked, this, [this] { header_click(button_); });
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  target_height_ = 100;
  resize(200, target_height_);
  set_header_color(QApplication::palette().color(QPalette::Button));
  update_header();
}

void CollapsePanel::set_collapsed(bool c) {
  if (c == collapsed_) return;
  if (c)
    collapse();
  else
    expand();
}

void CollapsePanel::set_collapse_enabled(bool e) {
  collapsed_enabled_ = e;
  update_header();
}

void CollapsePanel::set_auto_close(bool a) {
  auto_close_ = a;
  button_->setCheckable(a);
  if (!a) {
    button_->setChecked(false);
    pinned_ = false;
    timer_->stop();
  }
}

void CollapsePanel::set_header_caption(const QString& c) {
  header_caption_ = c;
  update_header();
}

void CollapsePanel::set_header_color(const QColor& c) {
  for (QWidget* w : {header_, static_cast<QWidget*>(label_)}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
  }
}

void CollapsePanel::set_caption(const QString& c) {
  caption_ = c;
  update_header();
}

void CollapsePanel::set_border_width(int32_t b) {
  border_width_ = std::max(0, b);
  if (!collapsed_) saved_border_ = border_width_;
  relayout();
  update();
}

void CollapsePanel::set_bevel_outer(Bevel b) {
  bevel_outer_ = b;
  relayout();
  update();
}

void CollapsePanel::set_border_single(bool s) {
  border_single_ = s;
  relayout();
  update();
}

void CollapsePanel::set_autosize(bool a) {
  autosize_ = a;
  if (autosize_ && !collapsed_ && content_->layout()) set_panel_height(natural_height());
  updateGeometry();
}

bool CollapsePanel::header_shown() const {
  return !(header_caption_.isEmpty() ? caption_ : header_caption_).isEmpty();
}

int32_t CollapsePanel::header_height() const {
  return collapse_header_height(font_points(header_font_), header_shown());
}

void CollapsePanel::update_header() {
  // Header text: its own caption, else the panel's; no text, no header.
  label_->setText(header_caption_.isEmpty() ? caption_ : header_caption_);
  const int32_t hh = header_height();
  header_->setVisible(hh > 0);
  button_->setVisible(collapsed_enabled_);
  button_->setFixedSize(2 * hh, hh);
  relayout();
}

int32_t CollapsePanel::frame_margin() const {
  return (bevel_outer_ != Bevel::none ? bevel_width : 0) + (border_single_ ? 1 : 0) + border_width_;
}

void CollapsePanel::relayout() {
  const int32_t m = frame_margin();
  const int32_t hh = header_height();
  const int32_t w = std::max(0, width() - 2 * m);
  header_->setGeometry(m, m, w, hh);
  // The body keeps its own height when the panel is folded: it is clipped, not hidden.
  const int32_t body_h = std::max(0, height() - 2 * m - hh);
  int32_t content_h = body_h;
  if (collapsed_) content_h = std::max(body_h, content_->height());
  content_->setGeometry(m, m + hh, w, content_h);
}

int32_t CollapsePanel::natural_height() const {
  const int32_t body = content_->layout() ? content_->layout()->sizeHint().height() : 0;
  return 2 * frame_margin() + header_height() + body;
}

void CollapsePanel::set_panel_height(int32_t h) {
  target_height_ = std::max(0, h);
  resize(width(), target_height_);
  updateGeometry();
}

void CollapsePanel::collapse() {
  if (!collapsed_) {
    open_height_ = height();
    collapsed_ = true;
    const int32_t hh = header_height();
    if (speed_ > 0) {
      for (int32_t h = height(); h > hh + 1;) {
        h = std::max(h - speed_, hh);
        set_panel_height(h);
        repaint();
      }
      set_panel_height(hh);
    }
    saved_border_ = border_width_;
    border_width_ = 0;
    // The folded height counts a header line even when no caption shows one, so a panel
    // without a header folds to an empty strip rather than vanishing.
    const int32_t folded_header = collapse_header_height(font_points(header_font_), true);
    set_panel_height(collapsed_panel_height(folded_header, bevel_outer_ != Bevel::none, bevel_width,
                                            border_single_));
    button_->setText(QStringLiteral("+"));
    relayout();
  }
  update();
}

void CollapsePanel::expand() {
  border_width_ = saved_border_;
  if (collapsed_) {
    collapsed_ = false;
    if (speed_ > 0) {
      for (int32_t h = header_height() + 1; h < open_height_; h += speed_) {
        set_panel_height(h);
        repaint();
      }
    }
    set_panel_height(open_height_);
    button_->setText(QStringLiteral("-"));
  }
  relayout();
  update();
}

void CollapsePanel::header_click(QObject* sender) {
  autosize_ = false;
  if (collapsed_enabled_) {
    if (auto_close_) {
      pinned_ = button_->isChecked();
    } else if (collapsed_) {
      expand();
    } else {
      collapse();
    }
  }
  set_autosize(!collapsed_);
  update();
  emit header_clicked(sender);
}

void CollapsePanel::refresh_control() {
  update_header();
  update();
}

QSize CollapsePanel::sizeHint() const {
  // The panel is of fixed height: the height its wrapping controls need at its width is the one
  // it asks for.
  const int32_t h = hasHeightForWidth() && width() > 0                 ? heightForWidth(width())
                    : (autosize_ && !collapsed_ && content_->layout()) ? natural_height()
                                                                       : target_height_;
  const int32_t w =
      content_->layout() ? content_->layout()->sizeHint().width() + 2 * frame_margin() : 200;
  return QSize(w, h);
}

bool CollapsePanel::hasHeightForWidth() const {
  return height_follows_width_ && autosize_ && !collapsed_ && content_->layout() &&
         content_->layout()->hasHeightForWidth();
}

int CollapsePanel::heightForWidth(int width) const {
  if (!hasHeightForWidth()) return QFrame::heightForWidth(width);
  const int32_t m = frame_margin();
  return 2 * m + header_height() +
         content_->layout()->totalHeightForWidth(std::max(0, width - 2 * m));
}

QSize CollapsePanel::minimumSizeHint() const {
  return QSize(0, sizeHint().height());
}

void CollapsePanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  if (bevel_outer_ != Bevel::none) {
    qDrawShadePanel(&p, r, palette(), bevel_outer_ == Bevel::lowered, bevel_width);
    r.adjust(bevel_width, bevel_width, -bevel_width, -bevel_width);
  }
  if (border_single_) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

void CollapsePanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // A height set from outside (resize, a parent layout) is the one the panel keeps asking for.
  if (!autosize_) target_height_ = height();
  relayout();
  // Another width may need another number of rows.
  if (hasHeightForWidth() && event->oldSize().width() != width()) updateGeometry();
}

void CollapsePanel::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  if (!auto_close_) return;
  timer_->stop();
  if (collapsed_) expand();
}

void CollapsePanel::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  if (!auto_close_) return;
  if (!collapsed_ && !pinned_) timer_->start();
}

void CollapsePanel::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  update_header();
}

bool CollapsePanel::eventFilter(QObject* watched, QEvent* event) {
  // A control shown or hidden in wrapping content may change the rows it needs: the panel's
  // height follows (its content is placed by hand, so no layout passes this on).
  if (watched == content_ && event->type() == QEvent::LayoutRequest && hasHeightForWidth())
    updateGeometry();
  if (watched == label_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    header_click(label_);
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

void CollapsePanel::load_store(IniFile& ini, bool store, const std::string& section) {
  const std::string key = control_name(this) + "_collapsed";
  if (store) {
    if (store_switch == StorageSwitch::on) ini.write_bool(section, key, collapsed_);
  } else if (load_switch == StorageSwitch::on) {
    set_collapsed(ini.read_bool(section, key, collapsed_));
  }
}

}  // namespace orv
