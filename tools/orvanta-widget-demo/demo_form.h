#pragma once
// The demo form: one of every value widget, a collapse panel, a frame and the message window.
#include "components/autoform.h"
#include "components/collapse_panel.h"
#include "components/valuewins.h"

class QLabel;

namespace orv {

class DemoForm : public TFautoform {
  Q_OBJECT
 public:
  DemoForm();

  // Shows the message window with a progress of `percent` %.
  void show_progress_message(int percent);
  // Folds the collapse panels and shows typed and clamped edits (for the second picture).
  void fold_and_type();

 private:
  void log(const QString& line);

  Tev* ev_speed;
  Tev* ev_exponent;
  Tevp* evp_range;
  Tsv* sv_flow;
  Tsv* sv_stacked;
  Tb* b_message;
  Tbp* bp_toggle;
  Tcb* cb_norm;
  Tcobo* cobo_mode;
  Trg* rg_tube;
  Tcp* cp_group;
  Tcp* cp_auto;
  Tframe* fr_ports;
  Tev* ev_port;
  QLabel* l_log;
};

}  // namespace orv
