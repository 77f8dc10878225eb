#include "windows/app_startup.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "orvanta_version.h"
#include "shell/settings.h"
#include "windows/logo.h"

namespace orv {

void init_application() {
  QApplication::setApplicationName(QStringLiteral("Orvanta"));
  QApplication::setApplicationDisplayName(QStringLiteral("Orvanta"));
  QApplication::setApplicationVersion(QStringLiteral(ORVANTA_PRODUCT_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("orvanta"));
  QIcon icon = QIcon::fromTheme(QStringLiteral("orvanta"));
  if (icon.isNull()) icon = QIcon(QPixmap::fromImage(orvanta_logo_image(128, 128)));
  QApplication::setWindowIcon(icon);
}

int run_program(int& argc, char** argv, StartupOptions options) {
  QApplication app(argc, argv);
  init_application();
  int code = 1;
  {
    Tdef def(options);
    if (def.created() && def.check_system()) {
      code = def.exec_main();
    } else {
      // A failed start-up ends at once: nothing is written back, no window stores itself. Only
      // the process's own clean-up runs (a temporary copy of the settings file goes).
      settings_exit_cleanup();
      std::fflush(nullptr);
      std::_Exit(1);
    }
  }
  return code;
}

}  // namespace orv
