#include "windows/common/export_start.h"

#include <QStandardPaths>

#include "shell/settings.h"

namespace orv {

QString export_start_folder(const std::string& stored) {
  if (usable_export_folder(stored)) return QString::fromStdString(stored);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && usable_export_folder(documents.toStdString()))
    return documents + QLatin1Char('/');
  ensure_settings();
  return QString::fromStdString(settings().data_folder);
}

}  // namespace orv
