#pragma once
// The speaker control of the button bar: a toggle for the Doppler audio and its volume slider.
// It stores both with its form (Name_on, Name_volume); without an audio output it is disabled
// and its tooltip says why.
#include <QFrame>

#include "components/stored_control.h"

class QSlider;
class QToolButton;

namespace orv {

class DopplerAudioFeed;

class AudioControl : public QFrame, public StoredControl {
  Q_OBJECT
 public:
  AudioControl(QWidget* parent, DopplerAudioFeed& feed, int32_t language);

  QToolButton* speaker() const { return speaker_; }
  QSlider* volume() const { return volume_; }
  bool on() const;        // switched on (kept for the next start even without an output)
  bool sounding() const;  // switched on and an output there: what the menu item ticks
  void set_on(bool on);   // the menu item and the shortcut

  void load_store(IniFile& ini, bool store, const std::string& section) override;

 signals:
  void toggled(bool on);

 private:
  void apply();

  DopplerAudioFeed& feed_;
  QToolButton* speaker_;
  QSlider* volume_;
  int32_t language_;
};

}  // namespace orv
