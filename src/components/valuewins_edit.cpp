#include "components/valuewins_edit.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "analysis/rounding.h"
#include "components/decimal_separator.h"
#include "components/valuewins_logic.h"
#include "shell/errors.h"
#include "shell/inifile.h"

namespace orv {

namespace {
QRect to_qrect(const IntRect& r) {
  return QRect(r.x, r.y, r.w, r.h);
}
}  // namespace

// --- Tev -------------------------------------------------------------------------------------

Tev::Tev(QWidget* parent, const QString& name) : QWidget(parent) {
  if (!name.isEmpty()) setObjectName(name);
  label_ = new QLabel(QStringLiteral("ev-Hallo"), this);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  edit_ = new QLineEdit(this);
  edit_->installEventFilter(this);
  updown_ = new QWidget(this);
  auto* ud_layout = new QHBoxLayout(updown_);
  ud_layout->setContentsMargins(0, 0, 0, 0);
  ud_layout->setSpacing(0);
  b_down_ = new QToolButton(updown_);
  b_down_->setArrowType(Qt::DownArrow);
  b_up_ = new QToolButton(updown_);
  b_up_->setArrowType(Qt::UpArrow);
  for (QToolButton* b : {b_down_, b_up_}) {
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ud_layout->addWidget(b);
  }
  connect(b_up_, &QToolButton::clicked, this, [this] {
    lastkey_ = 0;
    step(increment_, 1);
  });
  connect(b_down_, &QToolButton::clicked, this, [this] {
    lastkey_ = 0;
    step(-increment_, 2);
  });
  connect(edit_, &QLineEdit::textChanged, this, [this] { on_text_changed(); });
  // The control itself takes no tab stop; its edit box does.
  setFocusPolicy(Qt::NoFocus);
  setFocusProxy(edit_);
  apply_edit_palette();
  resize(150, edit_->sizeHint().height() + 2 * border_);
  display();
  relayout();
}

QString Tev::text() const {
  return label_->text();
}

void Tev::set_text(const QString& t) {
  label_->setText(t);
  relayout();
}

void Tev::set_value(double v) {
  if (v == value_) return;
  value_ = clamp_value(v, valmin_, valmax_);
  display();
  emit valuechanged(this);
}

void Tev::set_valmin(double v) {
  valmin_ = v;
  value_ = clamp_value(value_, valmin_, valmax_);
}

void Tev::set_valmax(double v) {
  valmax_ = v;
  value_ = clamp_value(value_, valmin_, valmax_);
}

void Tev::set_increment(double v) {
  increment_ = effective_increment(v, value_, increment_);
}

int32_t Tev::rvalue() const {
  return round_even_i32(value_);
}

void Tev::set_proz(int32_t p) {
  if (p >= 95) return;
  proz_ = p;
  relayout();
}

void Tev::set_border(int32_t b) {
  border_ = std::max(0, b);
  relayout();
}

void Tev::set_anzstellen(int32_t n) {
  anzstellen_ = n;
  display();
}

void Tev::set_colorvalue(const QColor& c) {
  colorvalue_ = c;
  apply_edit_palette();
}

void Tev::set_color_efont(const QColor& c) {
  color_efont_ = c;
  apply_edit_palette();
}

void Tev::refresh() {
  display();
  relayout();
  update();
}

void Tev::reset_lastbutton() {
  lastbutton_ = 0;
  lastkey_ = 0;
}

bool Tev::text_italic() const {
  return edit_->font().italic();
}

void Tev::display() {
  // Setting the text runs the typing conversion, so the value takes exactly what is shown.
  edit_->setText(
      QString::fromStdString(format_edit_value(value_, anzstellen_, ui_decimal_separator())));
  QFont f = edit_->font();
  f.setItalic(false);
  edit_->setFont(f);
}

void Tev::on_text_changed() {
  QFont f = edit_->font();
  f.setItalic(true);
  edit_->setFont(f);
  double v = 0.0;
  if (parse_number_text(edit_->text().toStdString(), v)) {
    value_ = v;
    set_red(false);
  } else {
    set_red(true);
  }
}

void Tev::commit() {
  double v = 0.0;
  bool red = false;
  if (parse_number_text(edit_->text().toStdString(), v)) value_ = v;
  const double clamped = clamp_value(value_, valmin_, valmax_);
  red = clamped != value_;
  value_ = clamped;
  display();
  set_red(red);
  emit valuechanged(this);
}

void Tev::step(double delta, int32_t button) {
  lastbutton_ = button;
  set_value(value_ + delta);
}

void Tev::set_red(bool red) {
  red_ = red;
  apply_edit_palette();
}

void Tev::apply_edit_palette() {
  QPalette p = edit_->palette();
  p.setColor(QPalette::Base, colorvalue_);
  p.setColor(QPalette::Text, red_ ? QColor(Qt::red) : color_efont_);
  edit_->setPalette(p);
}

bool Tev::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::KeyPress) {
      auto* ke = static_cast<QKeyEvent*>(event);
      lastbutton_ = 0;
      lastkey_ = virtual_key_code(ke->key());
      switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
          commit();
          return true;
        case Qt::Key_Up:
          step(increment_, 1);
          return true;
        case Qt::Key_Down:
          step(-increment_, 2);
          return true;
        case Qt::Key_PageUp:
          step(10.0 * increment_, 1);
          return true;
        case Qt::Key_PageDown:
          step(-10.0 * increment_, 2);
          return true;
        default:
          break;
      }
    } else if (event->type() == QEvent::FocusIn) {
      emit onenter(this);
    } else if (event->type() == QEvent::FocusOut) {
      // Switching to another window or opening a menu does not leave the edit box.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        commit();
        emit onexit(this);
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void Tev::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void Tev::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) relayout();
}

void Tev::relayout() {
  const TevLayout l = tev_layout(width(), height(), border_, proz_, edit_->sizeHint().height(),
                                 !label_->text().isEmpty(), isEnabled());
  setMinimumHeight(l.min_height);
  label_->setGeometry(to_qrect(l.label));
  label_->setVisible(l.label.w > 0);
  edit_->setGeometry(to_qrect(l.edit));
  updown_->setGeometry(to_qrect(l.updown));
  updown_->setVisible(l.updown_visible);
}

QSize Tev::sizeHint() const {
  return QSize(150, edit_->sizeHint().height() + 2 * border_);
}

QSize Tev::minimumSizeHint() const {
  return QSize(40, edit_->sizeHint().height() + 2 * border_);
}

void Tev::load_store(TNwmeminifile& ini, bool store, const std::string& section) {
  const std::string key = control_name(this);
  if (store) {
    if (reg_write == m_anaus::an) ini.WriteFloat(section, key, value_);
  } else if (reg_read == m_anaus::an) {
    set_value(ini.ReadFloat(section, key, value_));
  }
}

// --- Tevp ------------------------------------------------------------------------------------

Tevp::Tevp(QWidget* parent, const QString& name) : QWidget(parent) {
  if (!name.isEmpty()) setObjectName(name);
  label_ = new QLabel(QStringLiteral("evp- Hallo"), this);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ev1_ = new Tev(this, QStringLiteral("ev1"));
  cb_ = new QCheckBox(QStringLiteral("="), this);
  ev2_ = new Tev(this, QStringLiteral("ev2"));
  for (Tev* e : {ev1_, ev2_}) {
    e->set_internal_part(true);
    e->set_text(QString());
    e->set_border(0);
  }
  ev1_->set_colorvalue(Qt::red);
  ev2_->set_colorvalue(QColor(0, 255, 0));
  QFont bold = cb_->font();
  bold.setBold(true);
  cb_->setFont(bold);
  cb_->setToolTip(QStringLiteral("value2 = value1 "));
  cb_->setContentsMargins(5, 0, 0, 0);
  connect(ev1_, &Tev::valuechanged, this, [this] { on_value1(); });
  connect(ev2_, &Tev::valuechanged, this, [this] { emit value2changed(this); });
  connect(cb_, &QCheckBox::toggled, this, [this] { on_check(); });
  resize(300, std::max(15, ev1_->minimumSizeHint().height() + 2 * border_));
  relayout();
}

double Tevp::val1() const {
  return ev1_->value();
}
double Tevp::val2() const {
  return ev2_->value();
}
int32_t Tevp::rval1() const {
  return ev1_->rvalue();
}
int32_t Tevp::rval2() const {
  return ev2_->rvalue();
}

void Tevp::setvalue(int index, double v) {
  if (index == 1) ev1_->set_value(v);
  if (index == 2) ev2_->set_value(v);
}

double Tevp::getvalue(int index) const {
  return index == 2 ? val2() : val1();
}

QColor Tevp::val1_col() const {
  return ev1_->colorvalue();
}
void Tevp::set_val1_col(const QColor& c) {
  ev1_->set_colorvalue(c);
}
QColor Tevp::val2_col() const {
  return ev2_->colorvalue();
}
void Tevp::set_val2_col(const QColor& c) {
  ev2_->set_colorvalue(c);
}
QString Tevp::text() const {
  return label_->text();
}

void Tevp::set_text(const QString& t) {
  label_->setText(t);
  relayout();
}

int32_t Tevp::val_anzstellen() const {
  return ev1_->anzstellen();
}

void Tevp::set_val_anzstellen(int32_t n) {
  ev1_->set_anzstellen(n);
  ev2_->set_anzstellen(n);
}

void Tevp::set_proz(int32_t p) {
  proz_ = p;
  relayout();
}

void Tevp::set_border(int32_t b) {
  border_ = std::max(0, b);
  relayout();
}

void Tevp::set_val2_visible(bool v) {
  val2_visible_ = v;
  ev2_->setVisible(v);
  if (!v) cb_->setChecked(true);
  cb_->setVisible(check_shown());
  relayout();
}

void Tevp::set_cb_visible(bool v) {
  cb_visible_ = v;
  cb_->setVisible(check_shown());
  relayout();
}

bool Tevp::cb_checked() const {
  return cb_->isChecked();
}
void Tevp::set_cb_checked(bool v) {
  cb_->setChecked(v);
}
double Tevp::increment() const {
  return ev1_->increment();
}

void Tevp::set_increment(double v) {
  ev1_->set_increment(v);
  ev2_->set_increment(v);
}

double Tevp::valmin() const {
  return ev1_->valmin();
}

void Tevp::set_valmin(double v) {
  ev1_->set_valmin(v);
  ev2_->set_valmin(v);
}

double Tevp::valmax() const {
  return ev1_->valmax();
}

void Tevp::set_valmax(double v) {
  ev1_->set_valmax(v);
  ev2_->set_valmax(v);
}

void Tevp::set_fontcol(const QColor& c) {
  fontcol_ = c;
  QPalette p = palette();
  p.setColor(QPalette::WindowText, c);
  setPalette(p);
  ev1_->set_color_efont(c);
  ev2_->set_color_efont(c);
}

void Tevp::on_value1() {
  emit value1changed(this);
  if (cb_->isChecked() || !val2_visible_) ev2_->set_value(ev1_->value());
}

void Tevp::on_check() {
  if (cb_->isChecked()) {
    ev2_->setEnabled(false);
    ev2_->set_value(ev1_->value());
  } else {
    ev2_->setEnabled(true);
  }
}

void Tevp::refresh_control() {
  ev1_->refresh();
  ev2_->refresh();
  relayout();
  update();
}

void Tevp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void Tevp::relayout() {
  setMinimumHeight(ev1_->minimumSizeHint().height() + 2 * border_);
  const TevpLayout l = tevp_layout(width(), height(), border_, proz_, check_shown(), val2_visible_);
  label_->setGeometry(to_qrect(l.label));
  ev1_->setGeometry(to_qrect(l.edit1));
  cb_->setGeometry(to_qrect(l.check));
  ev2_->setGeometry(to_qrect(l.edit2));
}

QSize Tevp::sizeHint() const {
  return QSize(300, ev1_->minimumSizeHint().height() + 2 * border_);
}

void Tevp::load_store(TNwmeminifile& ini, bool store, const std::string& section) {
  const std::string key = control_name(this);
  if (store) {
    if (reg_write != m_anaus::an) return;
    ini.WriteFloat(section, key + "_1", val1());
    ini.WriteFloat(section, key + "_2", val2());
    ini.WriteBool(section, key + "_checked", cb_checked());
  } else if (reg_read == m_anaus::an) {
    // Each key on its own: one unreadable value does not keep the others from loading.
    try {
      setvalue(1, ini.ReadFloat(section, key + "_1", val1()));
    } catch (const ConversionError&) {
      // The stored text is no number (edited by hand): the value stays as it is.
    }
    try {
      setvalue(2, ini.ReadFloat(section, key + "_2", val2()));
    } catch (const ConversionError&) {
      // As above.
    }
    set_cb_checked(ini.ReadBool(section, key + "_checked", cb_checked()));
  }
}

}  // namespace orv
