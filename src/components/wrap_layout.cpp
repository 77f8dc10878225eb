#include "components/wrap_layout.h"

#include <QWidget>
#include <algorithm>

namespace orv {

WrapLayout::WrapLayout(QWidget* parent) : QLayout(parent) {}

WrapLayout::~WrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) {
  items_.append(item);
}

QLayoutItem* WrapLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  if (tail_from_ >= 0 && index < tail_from_) --tail_from_;
  return items_.takeAt(index);
}

std::vector<WrapItem> WrapLayout::shown_items(std::vector<QLayoutItem*>& shown,
                                              size_t& tail) const {
  std::vector<WrapItem> sizes;
  tail = 0;
  for (qsizetype i = 0; i < items_.size(); ++i) {
    QLayoutItem* item = items_.at(i);
    if (item->isEmpty()) continue;  // a hidden control
    const QSize s = item->sizeHint().expandedTo(item->minimumSize());
    shown.push_back(item);
    sizes.push_back({s.width(), s.height()});
    if (tail_from_ < 0 || i < tail_from_) tail = sizes.size();
  }
  return sizes;
}

WrapPlacement WrapLayout::placement(int width) const {
  std::vector<QLayoutItem*> shown;
  size_t tail = 0;
  const std::vector<WrapItem> sizes = shown_items(shown, tail);
  const QMargins m = contentsMargins();
  return wrap_row(sizes, tail, width - m.left() - m.right(), spacing(), row_spacing_);
}

int WrapLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  return placement(width).height + m.top() + m.bottom();
}

QSize WrapLayout::minimumSize() const {
  std::vector<QLayoutItem*> shown;
  size_t tail = 0;
  const std::vector<WrapItem> sizes = shown_items(shown, tail);
  const QMargins m = contentsMargins();
  const int w = wrap_row_min_width(sizes, tail, spacing()) + m.left() + m.right();
  return {w, heightForWidth(sizeHint().width())};
}

QSize WrapLayout::sizeHint() const {
  std::vector<QLayoutItem*> shown;
  size_t tail = 0;
  const std::vector<WrapItem> sizes = shown_items(shown, tail);
  const QMargins m = contentsMargins();
  int w = 0, h = 0;
  for (const WrapItem& s : sizes) {
    w += s.w + (w > 0 ? spacing() : 0);
    h = std::max(h, s.h);
  }
  return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  std::vector<QLayoutItem*> shown;
  size_t tail = 0;
  const std::vector<WrapItem> sizes = shown_items(shown, tail);
  const QRect r = rect.marginsRemoved(contentsMargins());
  const WrapPlacement p = wrap_row(sizes, tail, r.width(), spacing(), row_spacing_);
  rows_ = p.rows;
  for (size_t i = 0; i < shown.size(); ++i) {
    const IntRect& g = p.items[i];
    shown[i]->setGeometry(QRect(r.left() + g.x, r.top() + g.y, g.w, g.h));
  }
}

}  // namespace orv
