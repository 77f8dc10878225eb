#include "windows/dialogs/about_box.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "orvanta_version.h"
#include "run/measurement_state.h"
#include "windows/common/window_kind.h"
#include "windows/dialogs/about_branding.h"

namespace orv {

BrandLogo::BrandLogo(QWidget* parent) : QWidget(parent) {}

void BrandLogo::set_brand(int32_t brand) {
  brand_ = orv::shown_brand(brand);
  update();
}

void BrandLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint_brand_logo(p, QRectF(rect()).adjusted(2, 2, -2, -2), brand_);
}

namespace {

QLabel* link_label(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setCursor(Qt::PointingHandCursor);
  l->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
  l->setAlignment(Qt::AlignHCenter);
  return l;
}

QLabel* plain_label(QWidget* parent, Qt::Alignment a = Qt::AlignHCenter) {
  auto* l = new QLabel(parent);
  l->setAlignment(a);
  return l;
}

// The widths of the three contact panels.
constexpr int contact_width[3] = {210, 195, 185};

}  // namespace

QString program_file_time(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return QString();
  const QDateTime t = info.lastModified();
  if (!t.isValid()) return QString();
  const QLocale loc;
  return loc.toString(t.date(), QLocale::ShortFormat) + QStringLiteral(" / ") +
         loc.toString(t.time(), QLocale::ShortFormat);
}

AboutBox::AboutBox(MeasurementState& st, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      st_(st) {
  setObjectName(QStringLiteral("f_about"));
  setWindowTitle(QStringLiteral("Info"));
  tell_window_kind(this, WindowKind::info_box);  // no border icons but the close button
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  open_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(5, 5, 5, 5);  // border width 5
  lay->setSpacing(3);

  auto* top = new QHBoxLayout;
  logo_widget = new BrandLogo(this);
  logo_widget->setObjectName(QStringLiteral("im_logo"));
  logo_widget->setFixedSize(120, 100);
  auto* texts = new QVBoxLayout;
  product_label = plain_label(this, Qt::AlignLeft);
  QFont big = product_label->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.3);
  product_label->setFont(big);
  file_version_label = plain_label(this, Qt::AlignLeft);
  file_version_label->installEventFilter(this);
  description_label = plain_label(this, Qt::AlignLeft);
  description_label->setWordWrap(true);
  file_time_label = plain_label(this, Qt::AlignLeft);
  texts->addWidget(product_label);
  texts->addWidget(file_version_label);
  texts->addWidget(description_label);
  texts->addWidget(file_time_label);
  texts->addStretch(1);
  top->addWidget(logo_widget);
  top->addLayout(texts, 1);
  lay->addLayout(top);

  company_label = plain_label(this);
  QFont bold = company_label->font();
  bold.setBold(true);
  company_label->setFont(bold);
  company_label->installEventFilter(this);
  lay->addWidget(company_label);

  address_panel = new QFrame(this);
  auto* al = new QHBoxLayout(address_panel);
  al->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    contact_panels[i] = new QFrame(address_panel);
    contact_panels[i]->setObjectName(QStringLiteral("p_contact%1").arg(i));
    contact_panels[i]->setFrameShape(QFrame::NoFrame);
    contact_panels[i]->setFixedWidth(contact_width[i]);
    auto* cl = new QVBoxLayout(contact_panels[i]);
    cl->setContentsMargins(0, 2, 0, 2);
    cl->setSpacing(1);
    web_labels[i] = link_label(contact_panels[i]);
    email_labels[i] = link_label(contact_panels[i]);
    phone_labels[i] = plain_label(contact_panels[i]);
    fax_labels[i] = plain_label(contact_panels[i]);
    address_labels[i] = plain_label(contact_panels[i]);
    for (QLabel* l :
         {web_labels[i], email_labels[i], phone_labels[i], fax_labels[i], address_labels[i]}) {
      l->setWordWrap(true);
      cl->addWidget(l);
    }
    web_labels[i]->installEventFilter(this);
    email_labels[i]->installEventFilter(this);
    al->addWidget(contact_panels[i], 0, Qt::AlignHCenter);  // centred in the address area
    contact_panels[i]->hide();
  }
  lay->addWidget(address_panel);

  ok_button = new QPushButton(QStringLiteral("OK"), this);
  ok_button->setDefault(true);
  connect(ok_button, &QPushButton::clicked, this, [this] { on_ok_button_clicked(); });
  lay->addWidget(ok_button, 0, Qt::AlignHCenter);

  setFixedWidth(340);
}

void AboutBox::select_brand() {
  for (QFrame* p : contact_panels) p->hide();
  const int32_t b = orv::shown_brand(st_.brand);
  logo_widget->set_brand(b);
  fill_contact(b);
  contact_panels[b]->show();
}

void AboutBox::fill_contact(int32_t b) {
  const BrandContact c = brand_contact(b);
  company_label->setText(QString::fromStdString(c.name));
  web_labels[b]->setText(QString::fromStdString(c.web));
  email_labels[b]->setText(QString::fromStdString(c.email));
  phone_labels[b]->setText(QStringLiteral("phone: ") + QString::fromStdString(c.phone));
  fax_labels[b]->setText(QStringLiteral("fax: ") + QString::fromStdString(c.fax));
  address_labels[b]->setText(
      QString::fromStdString(c.address).replace(QLatin1Char('|'), QLatin1Char('\n')));
  phone_labels[b]->setVisible(!c.phone.empty());
  fax_labels[b]->setVisible(!c.fax.empty());
}

void AboutBox::on_show() {
  select_brand();
  product_label->setText(QStringLiteral(ORVANTA_PRODUCT_NAME " " ORVANTA_PRODUCT_VERSION));
  file_version_label->setText(QStringLiteral("Software Version :  " ORVANTA_FILE_VERSION));
  description_label->setText(QStringLiteral(ORVANTA_FILE_DESCRIPTION));
  description_label->setVisible(!description_label->text().isEmpty());
  const QString when = program_file_time(QCoreApplication::applicationFilePath());
  file_time_label->setText(when);
  file_time_label->setVisible(!when.isEmpty());
  QFont f = file_version_label->font();
  f.setItalic(st_.expert_mode);
  file_version_label->setFont(f);
  fit_size();
  raise();
  activateWindow();
}

void AboutBox::showEvent(QShowEvent* event) {
  on_show();
  // Qt gives a closed box a new native window, whose frame the window manager adds below the
  // place Qt centres it at: placed by its inner rectangle, it opens where it was each time.
  if (last_place_) setGeometry(QRect(last_place_->topLeft(), size()));
  QDialog::showEvent(event);
}

void AboutBox::hideEvent(QHideEvent* event) {
  last_place_ = geometry();
  QDialog::hideEvent(event);
}

void AboutBox::on_version_label_double_clicked() {
  st_.expert_mode = !st_.expert_mode;
  if (on_expert_mode_changed) on_expert_mode_changed();
  accept();
}

void AboutBox::on_company_label_pressed(Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  if (button != Qt::RightButton || !(keys & Qt::ControlModifier) || !st_.expert_mode) return;
  st_.brand = static_cast<uint8_t>(next_brand(st_.brand));
  select_brand();
  fit_size();
}

void AboutBox::fit_size() {
  // Width as given, height fitted to the contents at that width.
  setFixedWidth(335);
  QLayout* l = layout();
  l->invalidate();
  l->activate();
  const int h = l->hasHeightForWidth() ? l->totalHeightForWidth(335) : l->totalSizeHint().height();
  setFixedHeight(h);
}

void AboutBox::web_click() {
  const int32_t b = shown_brand();
  const QUrl url = web_link(web_labels[b]->text().toStdString());
  if (url.isValid() && open_url) open_url(url);
}

void AboutBox::mail_click() {
  const int32_t b = shown_brand();
  const QUrl url = mail_link(email_labels[b]->text().toStdString());
  if (url.isValid() && open_url) open_url(url);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == file_version_label && event->type() == QEvent::MouseButtonDblClick) {
    on_version_label_double_clicked();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (watched == company_label) {
      on_company_label_pressed(me->button(), me->modifiers());
      return true;
    }
    for (int i = 0; i < 3; ++i) {
      if (watched == web_labels[i] && me->button() == Qt::LeftButton) {
        web_click();
        return true;
      }
      if (watched == email_labels[i] && me->button() == Qt::LeftButton) {
        mail_click();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

namespace {
QPointer<AboutBox>& the_about_box() {
  static QPointer<AboutBox> box;
  return box;
}
}  // namespace

AboutBox& about_box(MeasurementState& st) {
  // A box made for another measurement state (a second start-up form in one process) is
  // replaced rather than left pointing at a state that may be gone.
  if (the_about_box() && &the_about_box()->state() != &st) destroy_about_box();
  if (!the_about_box()) the_about_box() = new AboutBox(st);
  return *the_about_box();
}

void show_about(MeasurementState& st) {
  about_box(st).exec();
}

void destroy_about_box() {
  delete the_about_box().data();
  the_about_box() = nullptr;
}

}  // namespace orv
