#include "windows/dialogs/report_details_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/inifile.h"
#include "shell/settings.h"

namespace orv {

namespace {
constexpr const char* section = "Report";

// A value of the settings file keeps to one line.
std::string one_line(const QString& s) {
  QString t = s;
  t.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  t.remove(QChar(0));
  return t.trimmed().toStdString();
}
}  // namespace

ReportDetails stored_report_details() {
  ReportDetails d;
  if (settings_open()) return d;
  IniFile& ini = open_settings();
  d.names = QString::fromStdString(ini.read_string(section, "names", ""));
  d.group = QString::fromStdString(ini.read_string(section, "group", ""));
  d.experiment = QString::fromStdString(ini.read_string(section, "experiment", ""));
  close_settings();
  return d;
}

void store_report_details(const ReportDetails& d) {
  if (settings_open()) return;
  IniFile& ini = open_settings();
  ini.write_string(section, "names", one_line(d.names));
  ini.write_string(section, "group", one_line(d.group));
  ini.write_string(section, "experiment", one_line(d.experiment));
  close_settings();
}

ReportDetailsDialog::ReportDetailsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("f_reportdetails"));
  setWindowTitle(QStringLiteral("report details"));
  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  names_edit = new QLineEdit(this);
  names_edit->setPlaceholderText(QStringLiteral("e.g. Anna Berg, Ben Ortiz"));
  names_edit->setMinimumWidth(320);
  group_edit = new QLineEdit(this);
  experiment_edit = new QLineEdit(this);
  experiment_edit->setPlaceholderText(QStringLiteral("e.g. flow against pump setting"));
  form->addRow(QStringLiteral("names"), names_edit);
  form->addRow(QStringLiteral("group"), group_edit);
  form->addRow(QStringLiteral("experiment"), experiment_edit);
  column->addLayout(form);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  ok_button = new QPushButton(QStringLiteral("OK"), this);
  ok_button->setDefault(true);
  cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(ok_button);
  buttons->addWidget(cancel_button);
  column->addLayout(buttons);
  connect(ok_button, &QPushButton::clicked, this, [this] {
    store_report_details({names_edit->text(), group_edit->text(), experiment_edit->text()});
    accept();
  });
  connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

void ReportDetailsDialog::open_with_stored() {
  const ReportDetails d = stored_report_details();
  names_edit->setText(d.names);
  group_edit->setText(d.group);
  experiment_edit->setText(d.experiment);
  open();
}

}  // namespace orv
