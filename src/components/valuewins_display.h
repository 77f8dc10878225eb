#pragma once
// Value displays and buttons: Tsv (caption and two value labels), Tb (plain button) and Tbp
// (a panel that toggles like a button).
#include <QFrame>
#include <QPushButton>
#include <cstdint>

#include "components/stored_control.h"

class QLabel;

namespace orv {

// Show-value field: label l0 (caption), l1 (the value) and l2 (a second value) side by side or
// stacked. A press on any label counts as a press on the field. Stores its colours (Name_col,
// _col0.._col2, _fcol) and texts (Name_txt0.._txt2).
class Tsv : public QFrame, public AutoStored {
  Q_OBJECT
 public:
  explicit Tsv(QWidget* parent = nullptr, const QString& name = QString());

  QString l0_text() const;
  void set_l0_text(const QString& t);
  QString l1_text() const;
  void set_l1_text(const QString& t);
  QString l2_text() const;
  void set_l2_text(const QString& t);
  QColor l0_color() const;
  void set_l0_color(const QColor& c);
  QColor l1_color() const;
  void set_l1_color(const QColor& c);
  QColor l2_color() const;
  void set_l2_color(const QColor& c);
  Qt::Alignment l0_alignment() const;
  void set_l0_alignment(Qt::Alignment a);
  Qt::Alignment l1_alignment() const;
  void set_l1_alignment(Qt::Alignment a);
  Qt::Alignment l2_alignment() const;
  void set_l2_alignment(Qt::Alignment a);
  int32_t proz() const { return proz_; }
  void set_proz(int32_t p);  // share of l0 in %, up to 100
  bool l2_visible() const { return l2_visible_; }
  void set_l2_visible(bool v);
  bool nebeneinander() const { return nebeneinander_; }
  void set_nebeneinander(bool v);  // true: side by side; false: stacked
  bool coloractiv() const { return coloractiv_; }
  void set_coloractiv(bool v) { coloractiv_ = v; }
  int32_t borderwidth() const { return borderwidth_; }
  void set_borderwidth(int32_t b);
  // Panel background and font colour of the field.
  QColor color() const;
  void set_color(const QColor& c);
  QColor font_color() const;
  void set_font_color(const QColor& c);

  // The field's value is its second label l1, its value colour that label's colour.
  QString value_text() const { return l1_text(); }
  void set_value_text(const QString& t) { set_l1_text(t); }
  QColor value_color() const { return l1_color(); }
  void set_value_color(const QColor& c) { set_l1_color(c); }

  void refresh();
  void clear_txt();
  QLabel* label(int index) const { return labels_[index < 0 ? 0 : (index > 2 ? 2 : index)]; }

  void load_store(TNwmeminifile& ini, bool store, const std::string& section) override;
  void refresh_control() override { refresh(); }
  QSize sizeHint() const override { return QSize(150, 20); }

 signals:
  void onmousedown(orv::Tsv* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                   QPoint pos);
  void clicked(orv::Tsv* sender);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();
  void set_label_color(int index, const QColor& c);

  QLabel* labels_[3];
  int32_t proz_ = 50, borderwidth_ = 0;
  bool l2_visible_ = true, nebeneinander_ = true, coloractiv_ = true;
  bool pressed_ = false;
};

// Plain push button; carries a colour and a border width, no behaviour of its own.
class Tb : public QPushButton {
  Q_OBJECT
 public:
  explicit Tb(QWidget* parent = nullptr, const QString& name = QString(),
              const QString& caption = QString());
  QColor color() const { return color_; }
  void set_color(const QColor& c);
  int32_t borderwidth() const { return borderwidth_; }
  void set_borderwidth(int32_t b);

 private:
  QColor color_;
  int32_t borderwidth_ = 0;
};

// A panel that works as a toggle button: a click flips `checked`, then fires OnClick. Checked
// it looks pressed (lowered, colour 0xEEEEEE) with the checked caption. Stores Name_color and
// Name_fontcolor (both applied on load) and Name_checked (stored, never read back).
class Tbp : public QFrame, public AutoStored {
  Q_OBJECT
 public:
  explicit Tbp(QWidget* parent = nullptr, const QString& name = QString());

  bool checked() const { return checked_; }
  void set_checked(bool c);
  void set_captions(const QString& unchecked, const QString& checked);
  QString caption() const { return caption_; }
  void set_caption(const QString& c);
  QColor color() const { return color_; }
  void set_color(const QColor& c);
  QColor font_color() const { return font_color_; }
  void set_font_color(const QColor& c);
  // Raised (false) or lowered (true) inner bevel as it is drawn now.
  bool lowered() const { return checked_; }
  // The colour the caption is drawn in (grey while disabled).
  QColor shown_font_color() const;

  void load_store(TNwmeminifile& ini, bool store, const std::string& section) override;
  void refresh_control() override { update(); }
  QSize sizeHint() const override { return QSize(100, 30); }

 signals:
  void OnClick(orv::Tbp* sender);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void apply_state();

  bool checked_ = false;
  bool pressed_ = false;
  QString caption_, caption_unchecked_, caption_checked_;
  QColor color_, font_color_, creation_font_color_;
};

}  // namespace orv
