#pragma once
// File -> "Open recording..." and a recording dropped onto the main window: the file becomes
// the simulation file and is replayed at once (a WAV or raw I/Q file at its own rate). A file
// that is no recording is refused with a message and changes nothing.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "windows/common/file_choice.h"

class QAction;
class QMenu;
class QWidget;

namespace orv {

struct MeasurementState;
class Notifier;

// What the opener uses of the window it serves (the main window).
struct RecordingOpenerHost {
  QWidget& window;                   // takes the drops; owns the menu item and the file dialog
  const FileChooser& choose_file;    // empty: the file dialog
  std::function<void()> show_state;  // the state display, once a recording was chosen
  std::function<void()> start;       // the start command
};

class RecordingOpener : public QObject {
  Q_OBJECT
 public:
  // Adds the menu item to file_menu before `before` and accepts drops on the host's window.
  RecordingOpener(RecordingOpenerHost host, MeasurementState& st, Notifier& notifier,
                  QMenu& file_menu, QAction* before);

  // Asks for a file (the host's file chooser) and opens it.
  void on_open_recording_clicked();
  // Checks path, makes it the simulation file and starts replaying it once the current event
  // has returned. False (after a message) when it is no recording or a measurement runs.
  bool open(const QString& path);
  void apply_language();
  // The data-transfer field's value: the opened recording's name (and, for a WAV or raw
  // recording, its rate) while it is the simulation file being played, otherwise the value of
  // the state display.
  QString data_transfer_value(const std::string& value) const;

  QAction* open_recording_action;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  RecordingOpenerHost host_;
  MeasurementState& st_;
  Notifier& notifier_;
  std::string opened_;       // full name of the recording opened here
  int32_t opened_rate_ = 0;  // its own sample rate (WAV, raw I/Q); 0 for block records
};

}  // namespace orv
