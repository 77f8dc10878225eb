// orvanta-widget-demo [--settings FILE] [--screenshot FILE]
// Shows a self-storing form with every value widget; its state is kept in the settings file
// (default: widget-demo.nwi in the user's configuration folder). With --screenshot the form and
// the message window are written as PNG pictures (FILE and FILE with "-message" before the
// extension) and the program quits.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "demo_form.h"
#include "shell/settings.h"
#include "windows/message_window.h"

namespace {

// Lets the window system map and paint a window before it is grabbed.
void settle(QWidget* w) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 500) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (w->windowHandle() && w->windowHandle()->isExposed() && t.elapsed() > 200) break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString settings_path, screenshot;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--settings" && i + 1 < args.size()) {
      settings_path = args[++i];
    } else if (args[i] == "--screenshot" && i + 1 < args.size()) {
      screenshot = args[++i];
    } else {
      std::fprintf(stderr, "usage: orvanta-widget-demo [--settings FILE] [--screenshot FILE]\n");
      return 2;
    }
  }
  if (settings_path.isEmpty()) {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/orvanta");
    QDir().mkpath(dir);
    settings_path = dir + QStringLiteral("/widget-demo.nwi");
  }
  orv::use_settings_file(settings_path.toStdString());
  orv::create_message_window();

  auto form = std::make_unique<orv::DemoForm>();
  form->show();
  if (screenshot.isEmpty()) {
    const int rc = app.exec();
    form.reset();  // stores the form
    orv::destroy_message_window();
    return rc;
  }
  settle(form.get());
  if (!form->grab().save(screenshot)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(screenshot));
    return 1;
  }
  form->show_progress_message(95);
  settle(orv::f_mymessage());
  const QFileInfo fi(screenshot);
  const QString second = fi.path() + "/" + fi.completeBaseName() + "-message." + fi.suffix();
  orv::f_mymessage()->grab().save(second);
  std::printf("%s\n%s\n", qPrintable(screenshot), qPrintable(second));
  form.reset();
  orv::destroy_message_window();
  return 0;
}
