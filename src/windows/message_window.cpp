#include "windows/message_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTime>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "windows/message_text.h"

namespace orv {

namespace {
Tf_mymessage* g_window = nullptr;
// Longest time the window waits for the window system to map it before its first paint.
constexpr int max_map_wait_ms = 200;
}  // namespace

Tf_mymessage* f_mymessage() {
  return g_window;
}

Tf_mymessage* create_message_window() {
  if (!g_window) g_window = new Tf_mymessage();
  return g_window;
}

void destroy_message_window() {
  delete g_window;
}

Tf_mymessage::Tf_mymessage()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("f_mymessage"));
  g_window = this;
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setEnabled(false);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QPalette mp = Memo1->palette();
  const QColor face = mp.color(QPalette::Button);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    mp.setColor(group, QPalette::Base, face);
    // Disabled against input, but the text stays as readable as enabled text.
    mp.setColor(group, QPalette::Text, mp.color(QPalette::Active, QPalette::Text));
  }
  Memo1->setPalette(mp);
  layout->addWidget(Memo1);

  p_timer = new QFrame(this);
  p_timer->setObjectName(QStringLiteral("p_timer"));
  auto* tl = new QHBoxLayout(p_timer);
  tl->setContentsMargins(0, 0, 0, 0);
  p_bar = new QProgressBar(p_timer);
  p_bar->setObjectName(QStringLiteral("p_bar"));
  p_bar->setRange(0, 1000);
  p_bar->setTextVisible(false);
  l_proz = new QLabel(p_timer);
  l_proz->setObjectName(QStringLiteral("l_proz"));
  l_time = new QLabel(p_timer);
  l_time->setObjectName(QStringLiteral("l_time"));
  tl->addWidget(p_bar, 1);
  tl->addWidget(l_proz);
  tl->addWidget(l_time);
  // Room for the widest texts from the start, so a new text never needs a new layout.
  const QFontMetrics fm(l_proz->font());
  l_proz->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("100 % ")) + 4);
  l_time->setMinimumWidth(fm.horizontalAdvance(elapsed_time_text(86399.0)) + 4);
  l_proz->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  p_bar->setMinimumWidth(100);
  layout->addWidget(p_timer);
  p_timer->hide();
}

Tf_mymessage::~Tf_mymessage() {
  if (g_window == this) g_window = nullptr;
}

QStringList Tf_mymessage::memo_lines() const {
  return Memo1->toPlainText().split(QLatin1Char('\n'));
}

void Tf_mymessage::present(const std::string& caption, const std::string& text) {
  p_timer->hide();
  const bool was_visible = isVisible();
  const MessageLines m = message_lines(text);
  QStringList lines;
  for (const std::string& l : m.lines) lines << QString::fromStdString(l);
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  const QFontInfo fi(Memo1->font());
  Memo1->setFixedSize(memo_width(fi.pointSize(), m.longest),
                      memo_height(static_cast<int32_t>(lines.size()), fi.pixelSize()));
  setWindowTitle(QString::fromStdString(caption));
  relayout_now();
  if (!was_visible) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const QRect a = s->availableGeometry();
      move(a.center() - QPoint(width() / 2, height() / 2));
    }
  }
  if (caption == "fix") move(0, 0);
  show();
  raise();
  paint_now();
}

void Tf_mymessage::present_progress(double whole, double part, double elapsed_s) {
  p_timer->show();
  if (whole != 0.0) {
    const int32_t pos = progress_position(whole, part);
    p_bar->show();
    p_bar->setValue(std::clamp(pos, p_bar->minimum(), p_bar->maximum()));
    l_proz->show();
    l_proz->setText(QString::fromStdString(progress_percent_text(pos)));
  } else {
    p_bar->hide();
    l_proz->hide();
  }
  l_time->setText(elapsed_time_text(elapsed_s));
  relayout_now();
  paint_now();
}

void Tf_mymessage::relayout_now() {
  // Layout requests are posted events, which a busy caller never lets through: lay out the
  // inner panel and the window here and now.
  p_timer->layout()->activate();
  layout()->activate();
  adjustSize();
}

void Tf_mymessage::paint_now() {
  // The caller is busy and lets no events through: paint synchronously. Only a window that is
  // not yet mapped waits (briefly, without user input) for the window system to map it.
  if (QWindow* w = windowHandle(); w && !w->isExposed()) {
    QElapsedTimer waited;
    waited.start();
    while (!w->isExposed() && waited.elapsed() < max_map_wait_ms)
      QCoreApplication::processEvents(
          QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers, 10);
  }
  repaint();
}

QString elapsed_time_text(double seconds) {
  if (!(seconds >= 0.0)) seconds = 0.0;
  const int64_t ms = static_cast<int64_t>(std::floor(std::fmod(seconds, 86400.0) * 1000.0));
  const QTime t = QTime(0, 0).addMSecs(static_cast<int>(ms));
  QString fmt = QLocale().timeFormat(QLocale::LongFormat);
  fmt.remove(QLatin1Char('t'));
  fmt = fmt.trimmed();
  if (!fmt.contains(QLatin1Char('s'))) fmt = QStringLiteral("HH:mm:ss");
  return QLocale().toString(t, fmt);
}

void o_mess::show_message(const std::string& caption, const std::string& text) {
  clock.start(0);
  if (Tf_mymessage* f = f_mymessage()) f->present(caption, text);
}

void o_mess::show_progress(double whole, double part) {
  if (Tf_mymessage* f = f_mymessage()) f->present_progress(whole, part, clock.elapsed_s());
}

void o_mess::close_message() {
  if (Tf_mymessage* f = f_mymessage()) f->hide();
}

}  // namespace orv
