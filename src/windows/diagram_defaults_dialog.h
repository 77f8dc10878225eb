#pragma once
// Tf_diadef: the diagram defaults dialog ("diagram definitions"), opened modally by Ctrl + right
// click in the data box of any navigator diagram. It edits the bar alignments of a hidden
// template diagram (which starts from its own stored keys in section f_diadef, or x bar bottom
// and y bar right) and, in expert mode, the line style of the caller's series. The caller
// applies the result when the dialog closes (bars, their stored keys, line style). A plain
// dialog: it stores nothing of its own.
#include <QDialog>
#include <functional>

#include "components/diaxn.h"

class QLabel;
class QVBoxLayout;

namespace orv {

class Tb;
class Tcp;
class Trg;

class Tf_diadef : public QDialog {
  Q_OBJECT
 public:
  // centre_on: the window the dialog opens in the middle of (the main window); may be null.
  Tf_diadef(bool koenner, QWidget* owner, QWidget* centre_on = nullptr);

  // FormShow: the groups show the template's alignments.
  void FormShow();
  // The click handler of the three groups: the template takes the chosen alignments.
  void set_values();
  void b_closeClick() { close(); }

  // What the caller takes over: the template's alignments and the chosen line style (none when
  // no item is selected).
  DiagramDefaultsChoice choice() const;

  Trg* rg_linestyle;
  QLabel* l_info;
  Tcp* cp_navigation;
  Trg* rg_navxalign;
  Trg* rg_navyalign;
  Tb* b_close;
  TNiax* dia_dummy;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* centre_on_;
};

// The hook every navigator diagram calls: the dialog with the diagram as owner, shown modally,
// in expert mode when koenner() says so, centred on centre_on() (either may be empty).
DiagramDefaultsDialog diagram_defaults_dialog(std::function<bool()> koenner,
                                              std::function<QWidget*()> centre_on);

}  // namespace orv
