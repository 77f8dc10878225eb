#include "windows/review/open_recording.h"

#include <QApplication>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include "recording/recording_check.h"
#include "run/measurement_state.h"
#include "shell/languages.h"
#include "shell/settings.h"
#include "shell/ui.h"

namespace orv {

namespace {

// The one local file of a drag, or empty.
QString dragged_file(const QMimeData* mime) {
  if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return QString();
  const QUrl& url = mime->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

RecordingOpener::RecordingOpener(RecordingOpenerHost host, MeasurementState& st, Notifier& notifier,
                                 QMenu& file_menu, QAction* before)
    : QObject(&host.window), host_(std::move(host)), st_(st), notifier_(notifier) {
  QWidget& window = host_.window;
  open_recording_action = new QAction(QStringLiteral("Open recording\u2026"), &window);
  open_recording_action->setObjectName(QStringLiteral("m_openrecording"));
  open_recording_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  open_recording_action->setShortcutContext(Qt::ApplicationShortcut);  // from every window
  file_menu.insertAction(before, open_recording_action);
  window.addAction(open_recording_action);
  connect(open_recording_action, &QAction::triggered, this,
          &RecordingOpener::on_open_recording_clicked);
  window.setAcceptDrops(true);
  window.installEventFilter(this);
}

void RecordingOpener::apply_language() {
  const std::string text = lang_text(LangRow::open_recording);
  if (!text.empty()) open_recording_action->setText(QString::fromStdString(text));
}

void RecordingOpener::on_open_recording_clicked() {
  if (st_.running) {
    // Ctrl+O while measuring: no file dialog, but a word why (the File menu is greyed).
    QToolTip::showText(host_.window.mapToGlobal(QPoint(12, 12)),
                       QString::fromStdString(lang_text(LangRow::menus_while_measuring)),
                       &host_.window);
    return;
  }
  const SimulationFileDialog d = simulation_file_dialog();
  FileRequest r{FileChoice::recording, open_recording_action->text(),
                QString::fromStdString(d.folder), QString::fromStdString(d.file_name),
                QStringLiteral("Recordings (*.floraw *.*raw *.wav *.WAV *.cs16 *.sc16 *.iq16 "
                               "*.cf32 *.fc32 *.cfile);;All files (*)")};
  QString chosen;
  if (host_.choose_file) {
    chosen = host_.choose_file(r);
  } else {
    chosen = QFileDialog::getOpenFileName(&host_.window, r.caption, r.folder, r.filter);
  }
  if (!chosen.isEmpty()) open(chosen);
}

bool RecordingOpener::open(const QString& path) {
  if (st_.running) return false;
  const std::string name = QFileInfo(path).absoluteFilePath().toStdString();
  // A raw I/Q file carries no rate: it plays at the measurement's.
  const RecordingInfo info = check_recording(name, st_.samplerate);
  if (info.check != RecordingCheck::ok) {
    notifier_.message_box(MsgIcon::warning, recording_check_message(info.check, name, info.reason));
    return false;
  }
  apply_simulation_file_choice(name);
  opened_ = name;
  opened_rate_ = info.sample_rate;
  host_.window.setWindowTitle(QApplication::applicationName() + QStringLiteral(" - ") +
                              QFileInfo(path).fileName());
  // A recording plays as a simulation, also when a device was connected.
  st_.simulation = true;
  host_.show_state();
  // Started from the event loop: a drop must be finished before the run loop takes over.
  QTimer::singleShot(0, &host_.window, [this] {
    if (!st_.running) host_.start();
  });
  return true;
}

QString RecordingOpener::data_transfer_value(const std::string& value) const {
  if (st_.simulation && !opened_.empty() && settings().simulation_path == opened_) {
    const QString name = QFileInfo(QString::fromStdString(opened_)).fileName();
    // A WAV or raw recording plays at its own rate, which the field shows beside the name.
    return opened_rate_ > 0 ? name + QStringLiteral(", %1 Hz").arg(opened_rate_) : name;
  }
  return QString::fromStdString(value);
}

bool RecordingOpener::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &host_.window) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* e = static_cast<QDropEvent*>(event);
      if (!st_.running && !dragged_file(e->mimeData()).isEmpty()) {
        e->acceptProposedAction();
        return true;
      }
      e->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      const QString file = dragged_file(e->mimeData());
      if (file.isEmpty() || st_.running) {
        e->ignore();
        return true;
      }
      e->acceptProposedAction();
      // The message box of a wrong file must not open inside the drag's own loop.
      QTimer::singleShot(0, this, [this, file] { open(file); });
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace orv
