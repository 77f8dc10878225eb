#pragma once
// WrapLayout: a row of controls that wraps onto further rows when the width runs short (the
// rule is wrap_row in control_rules.h). The trailing controls stay together at the top right;
// hidden controls take no room. Its height follows the width (height for width), so the window
// above it gives it the rows it needs.
#include <QLayout>
#include <QList>
#include <vector>

#include "components/control_rules.h"

namespace orv {

class WrapLayout final : public QLayout {
 public:
  explicit WrapLayout(QWidget* parent = nullptr);
  ~WrapLayout() override;

  // The controls added from now on form the trailing group.
  void begin_trailing() { tail_from_ = items_.size(); }
  void set_row_spacing(int s) { row_spacing_ = s; }
  // Rows at the last layout (1 when everything fits in one).
  int rows() const { return rows_; }

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // The shown items with their sizes, and the trailing group's first index among them.
  std::vector<WrapItem> shown_items(std::vector<QLayoutItem*>& shown, size_t& tail) const;
  WrapPlacement placement(int width) const;

  QList<QLayoutItem*> items_;
  qsizetype tail_from_ = -1;  // -1: no trailing group
  int row_spacing_ = 2;
  int rows_ = 1;
};

}  // namespace orv
