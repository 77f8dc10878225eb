#pragma once
// Tf_ports: the data-transfer dialog ("data transfer"). A thin view over TransferControl: it
// shows the choice of the data connection, the parallel port's mode and number (the frame
// Tfr_parport), the result of the last connection check in green or red, the USB adapter text
// and, for the expert, the sample rate. Every show and every click runs the connection check.
#include <QPointer>

#include "components/autoform.h"

class QDialog;
class QFrame;
class QLabel;

namespace orv {

struct MeasurementState;
struct ParportFrame;
class Tb;
class Tcp;
class Tev;
class TransferControl;
class Trg;

// The parallel port's choices; mirrored into the link's ParportFrame record.
class Tfr_parport : public Tframe {
  Q_OBJECT
 public:
  explicit Tfr_parport(QWidget* parent = nullptr,
                       const QString& name = QStringLiteral("fr_parport"));

  // Writes the choices into the record / shows the record's message.
  void write_to(ParportFrame& frame) const;
  void show_from(const ParportFrame& frame);

  Trg* rg_portmode;
  Trg* rg_portnumber;
  QLabel* l_message;
};

class Tf_ports : public TFautoform {
  Q_OBJECT
 public:
  Tf_ports(TransferControl& control, MeasurementState& st, QWidget* parent = nullptr);
  ~Tf_ports() override;

  // Start-up: the sample rate into the edit, the Doppler dialog's limit, the first check.
  bool init_dialog();
  // Show, clicks: visibility by expert mode and edition, then the connection check.
  void check_conn();
  bool connection_check();
  // The main window's "sample rate" command; true when a rate was measured.
  bool measure_sample_rate();
  // The height of the visible controls.
  void fit_height();
  void l_usbinfoClick();
  void b_closeClick() { close(); }

  // The view record of the control into the widgets.
  void apply_view();

  TransferControl& control() { return control_; }
  // The small window of the adapter information (after a click on the adapter text).
  QDialog* usb_info_window() const { return usb_info_window_; }

  Tb* b_close;
  Tfr_parport* fr_parport;
  Tb* b_refresh;
  Trg* rg_connection;
  QFrame* p_message;
  QLabel* l_message;
  Tcp* cp_usbinfo;
  QLabel* l_usbinfo;
  Tev* ev_abtastfreq;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void on_choice_clicked();
  void write_choices();

  TransferControl& control_;
  MeasurementState& st_;
  bool created_ = false;
  bool applying_ = false;
  QPointer<QDialog> usb_info_window_;
};

// The colours of the check result.
QColor result_green();
QColor result_red();

}  // namespace orv
