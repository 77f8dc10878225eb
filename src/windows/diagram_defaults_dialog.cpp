#include "windows/diagram_defaults_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "components/collapse_panel.h"
#include "components/valuewins_choice.h"
#include "components/valuewins_display.h"
#include "windows/dialog_support.h"

namespace orv {

Tf_diadef::Tf_diadef(bool koenner, QWidget* owner, QWidget* centre_on)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      centre_on_(centre_on) {
  setObjectName(QStringLiteral("f_diadef"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(5, 5, 5, 5);
  lay->setSpacing(4);
  lay->setSizeConstraint(QLayout::SetFixedSize);  // the window sizes itself to its content

  rg_linestyle = new Trg(this, QStringLiteral("rg_linestyle"), QStringLiteral("line style"));
  rg_linestyle->set_items(
      {QStringLiteral("Line"), QStringLiteral("Points"), QStringLiteral("Line + Points")});
  rg_linestyle->set_columns(3);
  rg_linestyle->set_itemindex(-1);

  l_info = new QLabel(this);
  l_info->setObjectName(QStringLiteral("l_info"));
  l_info->setWordWrap(true);
  l_info->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  cp_navigation = new Tcp(this, QStringLiteral("cp_navigation"), QStringLiteral("navigation"));
  QVBoxLayout* nl = setup_group_panel(cp_navigation);
  rg_navxalign = new Trg(cp_navigation->content(), QStringLiteral("rg_navxalign"),
                         QStringLiteral("x-navigation"));
  rg_navxalign->set_items({QStringLiteral("bottom"), QStringLiteral("top")});
  rg_navxalign->set_columns(2);
  rg_navyalign = new Trg(cp_navigation->content(), QStringLiteral("rg_navyalign"),
                         QStringLiteral("y-navigation"));
  rg_navyalign->set_items({QStringLiteral("left"), QStringLiteral("right")});
  rg_navyalign->set_columns(2);
  nl->addWidget(rg_navxalign);
  nl->addWidget(rg_navyalign);

  b_close = new Tb(this, QStringLiteral("b_close"), QStringLiteral("close"));
  b_close->set_borderwidth(5);

  // The template: x bar at the bottom, y bar at the right, unless its own keys say otherwise.
  dia_dummy = new TNiax(this);
  dia_dummy->setObjectName(QStringLiteral("dia_dummy"));
  dia_dummy->set_navx_align(TAlign::alBottom);
  dia_dummy->set_navy_align(TAlign::alRight);
  dia_dummy->set_settings_section("f_diadef");
  dia_dummy->loaded();

  lay->addWidget(rg_linestyle);
  lay->addWidget(l_info);
  lay->addWidget(cp_navigation);
  lay->addWidget(b_close);

  for (Trg* rg : {rg_linestyle, rg_navxalign, rg_navyalign})
    connect(rg, &Trg::OnClick, this, [this] { set_values(); });
  connect(b_close, &QPushButton::clicked, this, [this] { b_closeClick(); });

  // FormCreate.
  dia_dummy->hide();
  rg_linestyle->setVisible(koenner);
  cp_navigation->set_caption(QString());
  cp_navigation->set_headercaption(QString());
  setWindowTitle(QStringLiteral("diagram definitions"));
  l_info->setText(QStringLiteral(
      "following properties are valid for all diagrams starting program next time:"));
  l_info->setMinimumWidth(330);  // also room for the caption in the title bar
}

void Tf_diadef::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void Tf_diadef::FormShow() {
  rg_navxalign->set_itemindex(dia_dummy->navx_align() == TAlign::alTop ? 1 : 0);
  rg_navyalign->set_itemindex(dia_dummy->navy_align() == TAlign::alLeft ? 0 : 1);
  if (centre_on_) {
    const QSize s = sizeHint();
    move(centre_on_->frameGeometry().center() - QPoint(s.width() / 2, s.height() / 2));
  }
}

void Tf_diadef::set_values() {
  if (rg_navxalign->itemindex() == 0) dia_dummy->set_navx_align(TAlign::alBottom);
  if (rg_navxalign->itemindex() == 1) dia_dummy->set_navx_align(TAlign::alTop);
  if (rg_navyalign->itemindex() == 0) dia_dummy->set_navy_align(TAlign::alLeft);
  if (rg_navyalign->itemindex() == 1) dia_dummy->set_navy_align(TAlign::alRight);
}

DiagramDefaultsChoice Tf_diadef::choice() const {
  DiagramDefaultsChoice c;
  c.navx_align = dia_dummy->navx_align();
  c.navy_align = dia_dummy->navy_align();
  switch (rg_linestyle->itemindex()) {
    case 0:
      c.line_style = Tlinienstyle::Linie;
      break;
    case 1:
      c.line_style = Tlinienstyle::Punkt;
      break;
    case 2:
      c.line_style = Tlinienstyle::LuP;
      break;
    default:
      break;  // no style chosen: the series keep theirs
  }
  return c;
}

DiagramDefaultsDialog diagram_defaults_dialog(std::function<bool()> koenner,
                                              std::function<QWidget*()> centre_on) {
  return [koenner, centre_on](Tdiaxn_n0& dia, DiagramDefaultsChoice& choice) {
    Tf_diadef dlg(koenner && koenner(), &dia, centre_on ? centre_on() : nullptr);
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.exec();
    choice = dlg.choice();
    return true;
  };
}

}  // namespace orv
