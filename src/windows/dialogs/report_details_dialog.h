#pragma once
// File -> "Report details...": the students' names, their group and the experiment, which the
// lab report prints in its header. The dialog remembers them in the settings file (section
// [Report]), so they are typed once per lab session.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace orv {

struct ReportDetails {
  QString names, group, experiment;
};

// What the settings file holds (empty fields when nothing was entered yet).
ReportDetails stored_report_details();
void store_report_details(const ReportDetails& d);

class ReportDetailsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ReportDetailsDialog(QWidget* parent);
  // The stored details into the fields; shown without blocking (open()).
  void open_with_stored();

  QLineEdit* names_edit;
  QLineEdit* group_edit;
  QLineEdit* experiment_edit;
  QPushButton* ok_button;
  QPushButton* cancel_button;
};

}  // namespace orv
