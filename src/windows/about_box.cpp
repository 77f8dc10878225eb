#include "windows/about_box.h"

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
#include "windows/about_branding.h"
#include "windows/window_kind.h"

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

Tf_about::Tf_about(MeasurementState& st, QWidget* parent)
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
  im_logo = new BrandLogo(this);
  im_logo->setObjectName(QStringLiteral("im_logo"));
  im_logo->setFixedSize(120, 100);
  auto* texts = new QVBoxLayout;
  l_produkt = plain_label(this, Qt::AlignLeft);
  QFont big = l_produkt->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.3);
  l_produkt->setFont(big);
  l_fileversion = plain_label(this, Qt::AlignLeft);
  l_fileversion->installEventFilter(this);
  l_description = plain_label(this, Qt::AlignLeft);
  l_description->setWordWrap(true);
  l_zeit = plain_label(this, Qt::AlignLeft);
  texts->addWidget(l_produkt);
  texts->addWidget(l_fileversion);
  texts->addWidget(l_description);
  texts->addWidget(l_zeit);
  texts->addStretch(1);
  top->addWidget(im_logo);
  top->addLayout(texts, 1);
  lay->addLayout(top);

  l_firma = plain_label(this);
  QFont bold = l_firma->font();
  bold.setBold(true);
  l_firma->setFont(bold);
  l_firma->installEventFilter(this);
  lay->addWidget(l_firma);

  p_address = new QFrame(this);
  auto* al = new QHBoxLayout(p_address);
  al->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    p_contact[i] = new QFrame(p_address);
    p_contact[i]->setObjectName(QStringLiteral("p_contact%1").arg(i));
    p_contact[i]->setFrameShape(QFrame::NoFrame);
    p_contact[i]->setFixedWidth(contact_width[i]);
    auto* cl = new QVBoxLayout(p_contact[i]);
    cl->setContentsMargins(0, 2, 0, 2);
    cl->setSpacing(1);
    l_web[i] = link_label(p_contact[i]);
    l_email[i] = link_label(p_contact[i]);
    l_phone[i] = plain_label(p_contact[i]);
    l_fax[i] = plain_label(p_contact[i]);
    l_address[i] = plain_label(p_contact[i]);
    for (QLabel* l : {l_web[i], l_email[i], l_phone[i], l_fax[i], l_address[i]}) {
      l->setWordWrap(true);
      cl->addWidget(l);
    }
    l_web[i]->installEventFilter(this);
    l_email[i]->installEventFilter(this);
    al->addWidget(p_contact[i], 0, Qt::AlignHCenter);  // centred in the address area
    p_contact[i]->hide();
  }
  lay->addWidget(p_address);

  b_ok = new QPushButton(QStringLiteral("OK"), this);
  b_ok->setDefault(true);
  connect(b_ok, &QPushButton::clicked, this, [this] { b_okClick(); });
  lay->addWidget(b_ok, 0, Qt::AlignHCenter);

  setFixedWidth(340);
}

void Tf_about::select_brand() {
  for (QFrame* p : p_contact) p->hide();
  const int32_t b = orv::shown_brand(st_.brand);
  im_logo->set_brand(b);
  fill_contact(b);
  p_contact[b]->show();
}

void Tf_about::fill_contact(int32_t b) {
  const BrandContact c = brand_contact(b);
  l_firma->setText(QString::fromStdString(c.name));
  l_web[b]->setText(QString::fromStdString(c.web));
  l_email[b]->setText(QString::fromStdString(c.email));
  l_phone[b]->setText(QStringLiteral("phone: ") + QString::fromStdString(c.phone));
  l_fax[b]->setText(QStringLiteral("fax: ") + QString::fromStdString(c.fax));
  l_address[b]->setText(
      QString::fromStdString(c.address).replace(QLatin1Char('|'), QLatin1Char('\n')));
  l_phone[b]->setVisible(!c.phone.empty());
  l_fax[b]->setVisible(!c.fax.empty());
}

void Tf_about::FormShow() {
  select_brand();
  l_produkt->setText(QStringLiteral(ORVANTA_PRODUCT_NAME " " ORVANTA_PRODUCT_VERSION));
  l_fileversion->setText(QStringLiteral("Software Version :  " ORVANTA_FILE_VERSION));
  l_description->setText(QStringLiteral(ORVANTA_FILE_DESCRIPTION));
  l_description->setVisible(!l_description->text().isEmpty());
  const QString when = program_file_time(QCoreApplication::applicationFilePath());
  l_zeit->setText(when);
  l_zeit->setVisible(!when.isEmpty());
  QFont f = l_fileversion->font();
  f.setItalic(st_.koenner);
  l_fileversion->setFont(f);
  fit_size();
  raise();
  activateWindow();
}

void Tf_about::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void Tf_about::koennerclick() {
  st_.koenner = !st_.koenner;
  if (on_koenner_changed) on_koenner_changed();
  accept();
}

void Tf_about::l_firmaMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  if (button != Qt::RightButton || !(keys & Qt::ControlModifier) || !st_.koenner) return;
  st_.brand = static_cast<uint8_t>(next_brand(st_.brand));
  select_brand();
  fit_size();
}

void Tf_about::fit_size() {
  // Width as given, height fitted to the contents at that width.
  setFixedWidth(335);
  QLayout* l = layout();
  l->invalidate();
  l->activate();
  const int h = l->hasHeightForWidth() ? l->totalHeightForWidth(335) : l->totalSizeHint().height();
  setFixedHeight(h);
}

void Tf_about::web_click() {
  const int32_t b = shown_brand();
  const QUrl url = web_link(l_web[b]->text().toStdString());
  if (url.isValid() && open_url) open_url(url);
}

void Tf_about::mail_click() {
  const int32_t b = shown_brand();
  const QUrl url = mail_link(l_email[b]->text().toStdString());
  if (url.isValid() && open_url) open_url(url);
}

QImage Tf_about::logo_image(int width, int height) const {
  return brand_logo_image(im_logo->brand(), width, height);
}

bool Tf_about::eventFilter(QObject* watched, QEvent* event) {
  if (watched == l_fileversion && event->type() == QEvent::MouseButtonDblClick) {
    koennerclick();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (watched == l_firma) {
      l_firmaMouseDown(me->button(), me->modifiers());
      return true;
    }
    for (int i = 0; i < 3; ++i) {
      if (watched == l_web[i] && me->button() == Qt::LeftButton) {
        web_click();
        return true;
      }
      if (watched == l_email[i] && me->button() == Qt::LeftButton) {
        mail_click();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

namespace {
QPointer<Tf_about>& the_about_box() {
  static QPointer<Tf_about> box;
  return box;
}
}  // namespace

Tf_about& about_box(MeasurementState& st) {
  // A box made for another measurement state (a second start-up form in one process) is
  // replaced rather than left pointing at a state that may be gone.
  if (the_about_box() && &the_about_box()->state() != &st) destroy_about_box();
  if (!the_about_box()) the_about_box() = new Tf_about(st);
  return *the_about_box();
}

void show_about(MeasurementState& st) {
  about_box(st).exec();
}

QImage brand_logo(MeasurementState& st, int width, int height) {
  about_box(st);
  return brand_logo_image(orv::shown_brand(st.brand), width, height);
}

void destroy_about_box() {
  delete the_about_box().data();
  the_about_box() = nullptr;
}

}  // namespace orv
