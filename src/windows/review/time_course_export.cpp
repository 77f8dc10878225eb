#include "windows/review/time_course_export.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

#include "run/review_ring.h"
#include "run/time_course_csv.h"
#include "shell/languages.h"
#include "shell/settings.h"
#include "shell/ui.h"
#include "windows/common/export_start.h"

namespace orv {

TimeCourseExporter::TimeCourseExporter(QWidget& window, const FileChooser& choose_file,
                                       const ReviewRing& kept_blocks, Notifier& notifier,
                                       QMenu& file_menu, QAction* before)
    : QObject(&window),
      window_(window),
      choose_file_(choose_file),
      kept_blocks_(kept_blocks),
      notifier_(notifier) {
  export_csv_action = new QAction(QStringLiteral("Export time course (CSV)\u2026"), &window);
  export_csv_action->setObjectName(QStringLiteral("m_exportcsv"));
  file_menu.insertAction(before, export_csv_action);
  connect(export_csv_action, &QAction::triggered, this, &TimeCourseExporter::on_export_csv_clicked);
  connect(&file_menu, &QMenu::aboutToShow, this, &TimeCourseExporter::update_enabled);
  update_enabled();
}

void TimeCourseExporter::apply_language() {
  const std::string text = lang_text(LangRow::export_time_course);
  if (!text.empty()) export_csv_action->setText(QString::fromStdString(text));
}

void TimeCourseExporter::update_enabled() {
  export_csv_action->setEnabled(kept_blocks_.size() > 0);
}

void TimeCourseExporter::on_export_csv_clicked() {
  if (kept_blocks_.size() == 0) return;
  ensure_settings();
  const SettingsRecord& s = settings();
  const std::string folder = !s.csv_folder.empty()      ? s.csv_folder
                             : !s.export_folder.empty() ? s.export_folder
                                                        : s.program_folder;
  FileRequest r{FileChoice::time_course, export_csv_action->text(), export_start_folder(folder),
                QStringLiteral("time course.csv"), QStringLiteral("CSV (*.csv);;All files (*)")};
  QString chosen;
  if (choose_file_) {
    chosen = choose_file_(r);
  } else {
    QFileDialog dialog(&window_, r.caption, r.folder, r.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(r.file_name);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().front();
  }
  if (!chosen.isEmpty()) export_csv(chosen.toStdString());
}

bool TimeCourseExporter::export_csv(const std::string& file_name) {
  std::string error;
  if (!write_time_course_csv(file_name, kept_blocks_, error,
                             with_directions && with_directions())) {
    notifier_.message_box(MsgIcon::error, error);
    return false;
  }
  ensure_settings();
  settings().csv_folder = folder_of(file_name);
  return true;
}

}  // namespace orv
