#include "windows/main/audio_control.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>

#include "shell/inifile.h"
#include "windows/main/audio_feed.h"

namespace orv {

namespace {
QString text(int32_t language, const char* de, const char* en) {
  return QString::fromUtf8(language == 1 ? de : en);
}

// A loudspeaker with sound waves, or struck through; drawn, so no font needs the symbol.
QIcon speaker_icon(bool on, const QColor& ink) {
  QPixmap pm(48, 48);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  const QPointF body[] = {{6, 18}, {15, 18}, {26, 7}, {26, 41}, {15, 30}, {6, 30}};
  p.drawPolygon(body, 6);
  QPen pen(ink, 3.5, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  if (on) {
    p.drawArc(QRectF(20, 14, 16, 20), -50 * 16, 100 * 16);
    p.drawArc(QRectF(18, 6, 26, 36), -50 * 16, 100 * 16);
  } else {
    p.setPen(QPen(QColor(200, 0, 0), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(31, 17), QPointF(43, 31));
    p.drawLine(QPointF(43, 17), QPointF(31, 31));
  }
  return QIcon(pm);
}
}  // namespace

AudioControl::AudioControl(QWidget* parent, DopplerAudioFeed& feed, int32_t language)
    : QFrame(parent), feed_(feed), language_(language) {
  setObjectName(QStringLiteral("p_audio"));
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  speaker_ = new QToolButton(this);
  speaker_->setObjectName(QStringLiteral("b_audio"));
  speaker_->setCheckable(true);
  speaker_->setChecked(true);
  speaker_->setMinimumSize(34, 34);
  speaker_->setIconSize(QSize(24, 24));
  volume_ = new QSlider(Qt::Horizontal, this);
  volume_->setObjectName(QStringLiteral("sl_volume"));
  volume_->setRange(0, 100);
  volume_->setValue(70);
  volume_->setFixedWidth(70);
  h->addWidget(speaker_);
  h->addWidget(volume_);
  connect(speaker_, &QToolButton::toggled, this, [this](bool on) {
    apply();
    emit toggled(on);
  });
  connect(volume_, &QSlider::valueChanged, this, [this] { apply(); });
  if (!feed_.available()) {
    const QString why =
        text(language_, "Doppler-Ton nicht verfügbar: ", "Doppler audio unavailable: ") +
        feed_.why_not();
    for (QWidget* w : {static_cast<QWidget*>(speaker_), static_cast<QWidget*>(volume_)})
      w->setToolTip(why);
    setToolTip(why);
    setEnabled(false);  // the speaker and the volume alike
  }
  apply();
}

bool AudioControl::on() const {
  return speaker_->isChecked();
}

bool AudioControl::sounding() const {
  return speaker_->isChecked() && feed_.available();
}

void AudioControl::set_on(bool on) {
  speaker_->setChecked(on);
}

void AudioControl::apply() {
  const bool on = speaker_->isChecked() && feed_.available();
  // Speaker with sound waves, or struck through.
  speaker_->setIcon(speaker_icon(on, palette().color(QPalette::ButtonText)));
  if (feed_.available()) {
    // The state as it is, then what the button or Ctrl+M does.
    speaker_->setToolTip(on ? text(language_, "Doppler-Ton ist an (Strg+M schaltet ihn aus)",
                                   "Doppler audio is on (Ctrl+M switches it off)")
                            : text(language_, "Doppler-Ton ist aus (Strg+M schaltet ihn an)",
                                   "Doppler audio is off (Ctrl+M switches it on)"));
    volume_->setToolTip(text(language_, "Lautstärke", "volume"));
  }
  feed_.set_on(on);
  // A perceptual volume curve: the slider's middle sounds half as loud.
  const double v = volume_->value() / 100.0;
  feed_.set_volume(v * v);
}

void AudioControl::load_store(IniFile& ini, bool store, const std::string& section) {
  const std::string name = control_name(this);
  if (store) {
    if (store_switch != StorageSwitch::on) return;
    ini.write_bool(section, name + "_on", speaker_->isChecked());
    ini.write_integer(section, name + "_volume", volume_->value());
  } else if (load_switch == StorageSwitch::on) {
    speaker_->setChecked(ini.read_bool(section, name + "_on", speaker_->isChecked()));
    volume_->setValue(
        std::clamp(ini.read_integer(section, name + "_volume", volume_->value()), 0, 100));
    apply();
  }
}

}  // namespace orv
