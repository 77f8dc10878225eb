#include "demo_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "windows/message_window.h"

namespace orv {

DemoForm::DemoForm() : TFautoform(nullptr, QStringLiteral("f_widgetdemo")) {
  setWindowTitle(QStringLiteral("Orvanta widget demo"));
  auto* root = new QVBoxLayout(this);

  ev_speed = new Tev(this, QStringLiteral("ev_speed"));
  ev_speed->set_text(QStringLiteral("speed [cm/s]"));
  ev_speed->set_valmin(0);
  ev_speed->set_valmax(100);
  ev_speed->set_anzstellen(1);
  ev_speed->set_increment(0.5);
  ev_speed->set_value(12.5);
  ev_speed->setToolTip(QStringLiteral("0 .. 100; arrows +-0.5, page keys +-5"));
  root->addWidget(ev_speed);

  ev_exponent = new Tev(this, QStringLiteral("ev_exponent"));
  ev_exponent->set_text(QStringLiteral("fft noise"));
  ev_exponent->set_valmin(0.001);
  ev_exponent->set_valmax(1e6);
  ev_exponent->set_anzstellen(-2);
  ev_exponent->set_value(25000);
  ev_exponent->set_colorvalue(QColor(255, 255, 200));
  root->addWidget(ev_exponent);

  evp_range = new Tevp(this, QStringLiteral("evp_range"));
  evp_range->set_text(QStringLiteral("range [Hz]"));
  evp_range->set_valmin(-5000);
  evp_range->set_valmax(5000);
  evp_range->set_val_anzstellen(0);
  evp_range->set_increment(100);
  evp_range->setvalue(1, -2000);
  evp_range->setvalue(2, 2000);
  root->addWidget(evp_range);

  auto* values = new QHBoxLayout;
  sv_flow = new Tsv(this, QStringLiteral("sv_flow"));
  sv_flow->set_l0_text(QStringLiteral("flow [l/min]"));
  sv_flow->set_l1_text(QStringLiteral("0,85"));
  sv_flow->set_l2_text(QStringLiteral("0,02"));
  sv_flow->set_proz(40);
  sv_flow->setMinimumSize(260, 24);
  values->addWidget(sv_flow);
  sv_stacked = new Tsv(this, QStringLiteral("sv_stacked"));
  sv_stacked->set_nebeneinander(false);
  sv_stacked->set_proz(34);
  sv_stacked->set_l0_text(QStringLiteral("f (systole)"));
  sv_stacked->set_l1_text(QStringLiteral("2512 Hz"));
  sv_stacked->set_l2_text(QStringLiteral("804 Hz"));
  sv_stacked->setMinimumSize(140, 60);
  values->addWidget(sv_stacked);
  root->addLayout(values);

  auto* buttons = new QHBoxLayout;
  b_message = new Tb(this, QStringLiteral("b_message"), QStringLiteral("message window"));
  buttons->addWidget(b_message);
  bp_toggle = new Tbp(this, QStringLiteral("bp_toggle"));
  bp_toggle->set_captions(QStringLiteral("rawsave is off"), QStringLiteral("rawsave is on"));
  bp_toggle->setMinimumSize(120, 30);
  buttons->addWidget(bp_toggle);
  cb_norm = new Tcb(this, QStringLiteral("cb_norm"), QStringLiteral("norm fft area to 1"));
  buttons->addWidget(cb_norm);
  cobo_mode = new Tcobo(this, QStringLiteral("cobo_mode"));
  cobo_mode->addItems({QStringLiteral("LPT"), QStringLiteral("USB")});
  buttons->addWidget(cobo_mode);
  root->addLayout(buttons);

  rg_tube = new Trg(this, QStringLiteral("rg_tube"), QStringLiteral("preselection diameter"));
  rg_tube->set_items({QStringLiteral("1/4 ''"), QStringLiteral("7 mm"), QStringLiteral("3/8 ''"),
                      QStringLiteral("10m"), QStringLiteral("1/2 ''"), QStringLiteral("16 mm")});
  rg_tube->set_columns(3);
  rg_tube->set_itemindex(0);
  root->addWidget(rg_tube);

  cp_group = new Tcp(this, QStringLiteral("cp_group"), QStringLiteral("sound velocities"));
  cp_group->set_collapsspeed(4);
  cp_group->set_borderwidth(3);
  auto* group = new QVBoxLayout(cp_group->content());
  group->setContentsMargins(2, 2, 2, 2);
  auto* ev_cacryl = new Tev(cp_group->content(), QStringLiteral("ev_cacryl"));
  ev_cacryl->set_text(QStringLiteral("delay line: acrylic [m/s]"));
  ev_cacryl->set_valmax(10000);
  ev_cacryl->set_anzstellen(0);
  ev_cacryl->set_increment(100);
  ev_cacryl->set_value(2700);
  ev_cacryl->set_proz(50);
  group->addWidget(ev_cacryl);
  auto* ev_cwasser = new Tev(cp_group->content(), QStringLiteral("ev_cwasser"));
  ev_cwasser->set_text(QStringLiteral("liquid medium [m/s]"));
  ev_cwasser->set_valmax(10000);
  ev_cwasser->set_anzstellen(0);
  ev_cwasser->set_increment(100);
  ev_cwasser->set_value(1480);
  ev_cwasser->set_proz(50);
  group->addWidget(ev_cwasser);
  cp_group->set_autosize(true);
  root->addWidget(cp_group);

  cp_auto = new Tcp(this, QStringLiteral("cp_auto"), QStringLiteral("USB adapter info"));
  cp_auto->set_collapsspeed(0);
  cp_auto->set_AutoClose(true);
  auto* info = new QVBoxLayout(cp_auto->content());
  info->addWidget(new QLabel(QStringLiteral("closes 1.5 s after the mouse left;\n"
                                            "the header button pins it open"),
                             cp_auto->content()));
  cp_auto->set_autosize(true);
  root->addWidget(cp_auto);

  fr_ports = new Tframe(this, QStringLiteral("fr_ports"));
  fr_ports->setFrameShape(QFrame::StyledPanel);
  auto* fl = new QHBoxLayout(fr_ports);
  ev_port = new Tev(fr_ports, QStringLiteral("ev_port"));
  ev_port->set_text(QStringLiteral("port (stored in [fr_ports])"));
  ev_port->set_valmax(3);
  ev_port->set_anzstellen(0);
  ev_port->set_proz(60);
  fl->addWidget(ev_port);
  root->addWidget(fr_ports);

  l_log = new QLabel(this);
  l_log->setWordWrap(true);
  l_log->setMinimumHeight(40);
  root->addWidget(l_log);
  root->addStretch(1);

  connect(ev_speed, &Tev::valuechanged, this,
          [this](Tev* e) { log(QStringLiteral("valuechanged: ev_speed = %1").arg(e->value())); });
  connect(evp_range, &Tevp::value1changed, this,
          [this](Tevp* p) { log(QStringLiteral("value1changed: %1").arg(p->val1())); });
  connect(sv_flow, &Tsv::clicked, this, [this] { log(QStringLiteral("sv_flow clicked")); });
  connect(bp_toggle, &Tbp::OnClick, this,
          [this](Tbp* b) { log(QStringLiteral("bp_toggle checked = %1").arg(b->checked())); });
  connect(rg_tube, &Trg::OnClick, this,
          [this](Trg* r) { log(QStringLiteral("rg_tube item %1").arg(r->itemindex())); });
  connect(cp_group, &Tcp::Oncollapse, this,
          [this] { log(QStringLiteral("cp_group collapsed = %1").arg(cp_group->Collapsed())); });
  connect(b_message, &QPushButton::clicked, this, [this] { show_progress_message(95); });
  resize(560, 640);
  finish_construction();
}

void DemoForm::show_progress_message(int percent) {
  static o_mess mess;
  create_message_window();
  mess.show_message("widget demo", "Searching USB device\rplease wait");
  mess.show_progress(100, percent);
}

void DemoForm::fold_and_type() {
  cp_group->header_click(cp_group->header_label());
  cp_auto->collapse();
  ev_speed->edit()->setText(QStringLiteral("150"));
  ev_speed->commit();                                       // clamped to 100: red
  ev_exponent->edit()->setText(QStringLiteral("3,5E+0x"));  // no number: red, italic
  evp_range->set_cb_checked(true);
  bp_toggle->set_checked(true);
  rg_tube->set_itemindex(-1);
}

void DemoForm::log(const QString& line) {
  l_log->setText(line);
}

}  // namespace orv
