#pragma once
// DiagramDefinitionsDialog: the diagram defaults dialog ("diagram definitions"), opened modally by
// Ctrl + right click in the data box of any navigator diagram. It edits the bar alignments of a
// hidden template diagram (which starts from its own stored keys in section f_diadef, or x bar
// bottom and y bar right) and, in expert mode, the line style of the caller's series. The caller
// applies the result when the dialog closes (bars, their stored keys, line style). A plain
// dialog: it stores nothing of its own.
#include <QDialog>
#include <functional>

#include "components/navigating_diagram.h"

class QLabel;
class QVBoxLayout;

namespace orv {

class PushButton;
class CollapsePanel;
class RadioGroup;

class DiagramDefinitionsDialog : public QDialog {
  Q_OBJECT
 public:
  // centre_on: the window the dialog opens in the middle of (the main window); may be null.
  DiagramDefinitionsDialog(bool expert_mode, QWidget* owner, QWidget* centre_on = nullptr);

  // on_show: the groups show the template's alignments.
  void on_show();
  // The click handler of the three groups: the template takes the chosen alignments.
  void set_values();
  void on_close_button_clicked() { close(); }

  // What the caller takes over: the template's alignments and the chosen line style (none when
  // no item is selected).
  DiagramDefaultsChoice choice() const;
  // True once the user clicked one of the choices: closed without, the dialog changes nothing.
  bool changed() const { return changed_; }

  // A running measurement waits while the dialog is open (it is modal): the dialog says so,
  // also outside expert mode where no status bar shows it.
  void show_held_note(bool measuring);

  RadioGroup* line_style_choice;
  QLabel* held_label;
  QLabel* info_label;
  CollapsePanel* navigation_panel;
  RadioGroup* x_nav_align_choice;
  RadioGroup* y_nav_align_choice;
  PushButton* close_button;
  NavigatingDiagram* template_plot;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* centre_on_;
  bool changed_ = false;
};

// The hook every navigator diagram calls: the dialog with the diagram as owner, shown modally,
// in expert mode when expert_mode() says so, centred on centre_on(), with the note that the
// measurement is held when measuring() (any may be empty).
DiagramDefaultsDialog diagram_defaults_dialog(std::function<bool()> expert_mode,
                                              std::function<QWidget*()> centre_on,
                                              std::function<bool()> measuring = {});

}  // namespace orv
