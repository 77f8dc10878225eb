#pragma once
// Number edits: Tev (label, edit box, up/down pair) and Tevp (two coupled number edits).
#include <QColor>
#include <QWidget>
#include <cstdint>

#include "components/stored_control.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace orv {

// Number edit. The value is typed with "," or "." as decimal separator, shown italic while being
// typed and red while the text is no number; Enter or leaving the edit box clamps it to
// valmin..valmax (red when clamped), shows it and fires valuechanged. Arrow keys and the up/down
// pair step by `increment`, page keys by ten increments. Stored under its Name (float).
class Tev : public QWidget, public AutoStored {
  Q_OBJECT
 public:
  explicit Tev(QWidget* parent = nullptr, const QString& name = QString());

  QString text() const;  // the label
  void set_text(const QString& t);
  double value() const { return value_; }
  // Value setter: a different value is stored, clamped, shown and fires valuechanged.
  void set_value(double v);
  double valmin() const { return valmin_; }
  void set_valmin(double v);  // clamps the value, no display, no event
  double valmax() const { return valmax_; }
  void set_valmax(double v);
  double increment() const { return increment_; }
  void set_increment(double v);  // 0: a power of ten two decades below the value
  int32_t rvalue() const;        // the value rounded (halves to even)
  int32_t proz() const { return proz_; }
  void set_proz(int32_t p);  // label share of the width in %; values below 95 only
  int32_t border() const { return border_; }
  void set_border(int32_t b);
  int32_t anzstellen() const { return anzstellen_; }
  void set_anzstellen(int32_t n);  // >= 0 decimals; < 0 exponent with 1 - n digits
  QColor colorvalue() const { return colorvalue_; }  // edit background
  void set_colorvalue(const QColor& c);
  QColor color_efont() const { return color_efont_; }  // edit font colour when not red
  void set_color_efont(const QColor& c);
  uint16_t lastkey() const { return lastkey_; }
  int32_t lastbutton() const { return lastbutton_; }  // 0 none, 1 up, 2 down

  void refresh();
  void reset_lastbutton();
  // What Enter and leaving the edit box do: convert, clamp, show, fire valuechanged.
  void commit();

  // The state of the edit box, for owners and tests.
  QLineEdit* edit() const { return edit_; }
  QLabel* label() const { return label_; }
  bool text_red() const { return red_; }
  bool text_italic() const;

  void load_store(TNwmeminifile& ini, bool store, const std::string& section) override;
  void refresh_control() override { refresh(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void valuechanged(orv::Tev* sender);
  void onenter(orv::Tev* sender);
  void onexit(orv::Tev* sender);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void display();
  void on_text_changed();
  void step(double delta, int32_t button);
  void set_red(bool red);
  void apply_edit_palette();
  void relayout();

  QLabel* label_;
  QLineEdit* edit_;
  QWidget* updown_;
  QToolButton* b_up_;
  QToolButton* b_down_;
  double value_ = 0.0, valmin_ = -1e15, valmax_ = 1e15, increment_ = 1.0;
  int32_t proz_ = 30, border_ = 1, anzstellen_ = 2;
  QColor colorvalue_ = Qt::white;
  QColor color_efont_ = Qt::black;
  uint16_t lastkey_ = 0;
  int32_t lastbutton_ = 0;
  bool red_ = false;
};

// Two number edits with a coupling check box "=" between them: while it is checked (or the
// second edit is hidden) the second follows the first. Stored as Name_1, Name_2 (floats) and
// Name_checked.
class Tevp : public QWidget, public AutoStored {
  Q_OBJECT
 public:
  explicit Tevp(QWidget* parent = nullptr, const QString& name = QString());

  double val1() const;
  double val2() const;
  void set_val1(double v) { setvalue(1, v); }
  void set_val2(double v) { setvalue(2, v); }
  int32_t rval1() const;
  int32_t rval2() const;
  void setvalue(int index, double v);  // through the edit's value setter
  double getvalue(int index) const;

  QColor val1_col() const;
  void set_val1_col(const QColor& c);
  QColor val2_col() const;
  void set_val2_col(const QColor& c);
  QString text() const;
  void set_text(const QString& t);
  int32_t val_anzstellen() const;
  void set_val_anzstellen(int32_t n);
  int32_t proz() const { return proz_; }
  void set_proz(int32_t p);
  int32_t border() const { return border_; }
  void set_border(int32_t b);
  bool val2_visible() const { return val2_visible_; }
  void set_val2_visible(bool v);  // false also hides and checks the box
  bool cb_visible() const { return cb_visible_; }
  void set_cb_visible(bool v);
  bool cb_checked() const;
  void set_cb_checked(bool v);
  double increment() const;
  void set_increment(double v);
  double valmin() const;
  void set_valmin(double v);
  double valmax() const;
  void set_valmax(double v);
  QColor fontcol() const { return fontcol_; }
  void set_fontcol(const QColor& c);

  Tev* edit1() const { return ev1_; }
  Tev* edit2() const { return ev2_; }
  QCheckBox* check_box() const { return cb_; }

  void load_store(TNwmeminifile& ini, bool store, const std::string& section) override;
  void refresh_control() override;
  QSize sizeHint() const override;

 signals:
  void value1changed(orv::Tevp* sender);
  void value2changed(orv::Tevp* sender);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void on_value1();
  void on_check();
  void relayout();
  bool check_shown() const { return cb_visible_ && val2_visible_; }

  QLabel* label_;
  Tev* ev1_;
  Tev* ev2_;
  QCheckBox* cb_;
  int32_t proz_ = 30, border_ = 1;
  bool val2_visible_ = true, cb_visible_ = true;
  QColor fontcol_ = Qt::black;
};

}  // namespace orv
