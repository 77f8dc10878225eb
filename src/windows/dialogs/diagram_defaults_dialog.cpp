#include "windows/dialogs/diagram_defaults_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "components/choice_controls.h"
#include "components/collapse_panel.h"
#include "components/display_controls.h"
#include "windows/common/dialog_support.h"

namespace orv {

DiagramDefinitionsDialog::DiagramDefinitionsDialog(bool expert_mode, QWidget* owner,
                                                   QWidget* centre_on)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      centre_on_(centre_on) {
  setObjectName(QStringLiteral("f_diadef"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(5, 5, 5, 5);
  lay->setSpacing(4);
  lay->setSizeConstraint(QLayout::SetFixedSize);  // the window sizes itself to its content

  line_style_choice =
      new RadioGroup(this, QStringLiteral("rg_linestyle"), QStringLiteral("line style"));
  line_style_choice->set_items(
      {QStringLiteral("Line"), QStringLiteral("Points"), QStringLiteral("Line + Points")});
  line_style_choice->set_columns(3);
  line_style_choice->set_item_index(-1);

  held_label =
      new QLabel(QStringLiteral("The measurement is held while this dialog is open."), this);
  held_label->setObjectName(QStringLiteral("l_held"));
  held_label->setWordWrap(true);
  held_label->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
  held_label->hide();

  info_label = new QLabel(this);
  info_label->setObjectName(QStringLiteral("l_info"));
  info_label->setWordWrap(true);
  info_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  navigation_panel =
      new CollapsePanel(this, QStringLiteral("cp_navigation"), QStringLiteral("navigation"));
  QVBoxLayout* nl = setup_group_panel(navigation_panel);
  x_nav_align_choice = new RadioGroup(navigation_panel->content(), QStringLiteral("rg_navxalign"),
                                      QStringLiteral("x-navigation"));
  x_nav_align_choice->set_items({QStringLiteral("bottom"), QStringLiteral("top")});
  x_nav_align_choice->set_columns(2);
  y_nav_align_choice = new RadioGroup(navigation_panel->content(), QStringLiteral("rg_navyalign"),
                                      QStringLiteral("y-navigation"));
  y_nav_align_choice->set_items({QStringLiteral("left"), QStringLiteral("right")});
  y_nav_align_choice->set_columns(2);
  nl->addWidget(x_nav_align_choice);
  nl->addWidget(y_nav_align_choice);

  close_button = new PushButton(this, QStringLiteral("b_close"), QStringLiteral("close"));
  close_button->set_border_width(5);

  // The template: x bar at the bottom, y bar at the right, unless its own keys say otherwise.
  template_plot = new NavigatingDiagram(this);
  template_plot->setObjectName(QStringLiteral("dia_dummy"));
  template_plot->set_navx_align(ControlAlign::bottom);
  template_plot->set_navy_align(ControlAlign::right);
  template_plot->set_settings_section("f_diadef");
  template_plot->loaded();

  lay->addWidget(held_label);
  lay->addWidget(line_style_choice);
  lay->addWidget(info_label);
  lay->addWidget(navigation_panel);
  lay->addWidget(close_button);

  for (RadioGroup* rg : {line_style_choice, x_nav_align_choice, y_nav_align_choice})
    connect(rg, &RadioGroup::on_click, this, [this] { set_values(); });
  connect(close_button, &QPushButton::clicked, this, [this] { on_close_button_clicked(); });

  // on_created.
  template_plot->hide();
  line_style_choice->setVisible(expert_mode);
  navigation_panel->set_caption(QString());
  navigation_panel->set_header_caption(QString());
  setWindowTitle(QStringLiteral("diagram definitions"));
  info_label->setText(QStringLiteral(
      "following properties are valid for all diagrams starting program next time:"));
  info_label->setMinimumWidth(330);  // also room for the caption in the title bar
}

void DiagramDefinitionsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  on_show();
}

void DiagramDefinitionsDialog::on_show() {
  x_nav_align_choice->set_item_index(template_plot->navx_align() == ControlAlign::top ? 1 : 0);
  y_nav_align_choice->set_item_index(template_plot->navy_align() == ControlAlign::left ? 0 : 1);
  changed_ = false;  // the preselection is no choice of the user's
  if (centre_on_) {
    const QSize s = sizeHint();
    move(centre_on_->frameGeometry().center() - QPoint(s.width() / 2, s.height() / 2));
  }
}

void DiagramDefinitionsDialog::show_held_note(bool measuring) {
  held_label->setVisible(measuring);
}

void DiagramDefinitionsDialog::set_values() {
  changed_ = true;
  if (x_nav_align_choice->item_index() == 0) template_plot->set_navx_align(ControlAlign::bottom);
  if (x_nav_align_choice->item_index() == 1) template_plot->set_navx_align(ControlAlign::top);
  if (y_nav_align_choice->item_index() == 0) template_plot->set_navy_align(ControlAlign::left);
  if (y_nav_align_choice->item_index() == 1) template_plot->set_navy_align(ControlAlign::right);
}

DiagramDefaultsChoice DiagramDefinitionsDialog::choice() const {
  DiagramDefaultsChoice c;
  c.navx_align = template_plot->navx_align();
  c.navy_align = template_plot->navy_align();
  switch (line_style_choice->item_index()) {
    case 0:
      c.line_style = LineStyle::line;
      break;
    case 1:
      c.line_style = LineStyle::points;
      break;
    case 2:
      c.line_style = LineStyle::line_and_points;
      break;
    default:
      break;  // no style chosen: the series keep theirs
  }
  return c;
}

DiagramDefaultsDialog diagram_defaults_dialog(std::function<bool()> expert_mode,
                                              std::function<QWidget*()> centre_on,
                                              std::function<bool()> measuring) {
  return [expert_mode, centre_on, measuring](NavigatingDiagram& diagram,
                                             DiagramDefaultsChoice& choice) {
    DiagramDefinitionsDialog dlg(expert_mode && expert_mode(), &diagram,
                                 centre_on ? centre_on() : nullptr);
    dlg.show_held_note(measuring && measuring());
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.exec();
    choice = dlg.choice();
    // Closed without a click on a choice: the caller keeps its bars and writes no keys.
    return dlg.changed();
  };
}

}  // namespace orv
