#include "windows/dialog_wiring.h"

#include <QApplication>
#include <QMenu>

#include "components/valuewins.h"
#include "device/d2xx_backend.h"
#include "device/lpt_backend.h"
#include "device/port_kit.h"
#include "device/transfer_control.h"
#include "device/usb_backend.h"
#include "device/usbflo.h"
#include "shell/ui.h"
#include "windows/about_box.h"
#include "windows/doppler_params.h"
#include "windows/main_window.h"
#include "windows/measurement_params.h"
#include "windows/message_window.h"
#include "windows/ports_dialog.h"
#include "windows/startup.h"

namespace orv {

namespace {

class QtEventPump final : public EventPump {
 public:
  void process_pending_events() override { QApplication::processEvents(); }
};

Tf_paradopp* paradopp(Tdef& def) {
  return static_cast<Tf_paradopp*>(def.f_paradopp.get());
}
Tf_param3* param3(Tdef& def) {
  return static_cast<Tf_param3*>(def.f_param3.get());
}
Tf_ports* ports(Tdef& def) {
  return static_cast<Tf_ports*>(def.f_ports.get());
}

void toggle(QWidget* w) {
  if (!w) return;
  if (w->isVisible()) {
    w->hide();
  } else {
    w->show();
    w->raise();
  }
}

}  // namespace

struct DeviceLink::Parts {
  std::unique_ptr<PortKit> kit;
  std::unique_ptr<D2xxBackend> usb;
  QtEventPump pump;
  o_mess transfer_msg;
};

DeviceLink::DeviceLink(Tdef& def) : parts_(std::make_unique<Parts>()) {
  parts_->kit = make_port_kit(def.lpt_backend());
  parts_->usb = make_usb_backend(def.usb_backend());
  control_ =
      std::make_unique<TransferControl>(def.state(), def.params(), *parts_->kit, *parts_->usb,
                                        def.notifier(), parts_->transfer_msg, &parts_->pump);
}

DeviceLink::~DeviceLink() {
  control_.reset();  // releases the links before their backends go
}

bool DeviceLink::connection_check() {
  return control_->connection_check();
}
void DeviceLink::start_streaming(int32_t count) {
  control_->start_streaming(count);
}
int32_t DeviceLink::read_block(int32_t count, ChannelBlock& dest) {
  return control_->read_block(count, dest);
}
void DeviceLink::stop_streaming() {
  control_->stop_streaming();
}
void DeviceLink::reset_transport() {
  control_->reset_transport();
}
void DeviceLink::close_transfer_message() {
  control_->close_transfer_message();
}

std::unique_ptr<Transport> make_device_link(Tdef& def) {
  return std::make_unique<DeviceLink>(def);
}

void create_dialogs(Tdef& def) {
  def.f_paradopp = std::make_unique<Tf_paradopp>(def.params(), def.state());
  if (auto* link = dynamic_cast<DeviceLink*>(&def.transport())) {
    auto dlg = std::make_unique<Tf_ports>(link->control(), def.state());
    Tf_paradopp* doppler = paradopp(def);
    link->control().on_fnoise_limit = [doppler](double limit) {
      doppler->hide();
      doppler->set_fnoise_limit(limit);
    };
    def.f_ports = std::move(dlg);
  }
  def.f_param3 = std::make_unique<Tf_param3>(def.params());
  Tf_paradopp* doppler = paradopp(def);
  doppler->program_ready = [&def] { return def.ready; };
  // The spectrogram window comes with its own module; until then there is none to set up.
  doppler->spectrogram_visible = [] { return false; };
}

void connect_dialogs(Tdef& def) {
  Tfmain* fmain = def.fmain();
  if (!fmain) return;
  MeasurementState& st = def.state();
  Tf_paradopp* doppler = paradopp(def);
  Tf_param3* measurement = param3(def);
  Tf_ports* transfer = ports(def);
  MainWindowDialogs& d = fmain->dialogs;

  if (measurement) {
    d.toggle_measurement_params = [measurement] { toggle(measurement); };
    measurement->values_refresh = [fmain] { fmain->run().refresh_values(); };
  }
  if (doppler) {
    d.toggle_doppler_params = [doppler] { toggle(doppler); };
    d.doppler_params_visible = [doppler] { return doppler->isVisible(); };
    d.close_doppler_params = [doppler] { doppler->close(); };
    d.frequency_settings_changed = [doppler] { doppler->ev_freqchanged(); };
  }
  if (transfer) {
    d.show_data_transfer = [transfer] { transfer->exec(); };
    d.measure_sample_rate = [transfer] { return transfer->measure_sample_rate(); };
    d.rg_connection = [transfer] { return transfer->rg_connection->itemindex(); };
  }
  d.show_about = [&st, fmain] {
    Tf_about& box = about_box(st);
    box.on_koenner_changed = [&st, fmain] {
      fmain->m_tests->menuAction()->setVisible(st.koenner);
      fmain->run().show_state();
    };
    box.exec();
  };
}

bool init_transfer_dialog(Tdef& def) {
  if (Tf_ports* transfer = ports(def)) return transfer->init_dialog();
  return def.transport().connection_check();
}

void transfer_dialog_checked(Tdef& def) {
  if (auto* link = dynamic_cast<DeviceLink*>(&def.transport()))
    link->control().usbflo().silent_rescan = false;
}

void install_dialogs(StartupOptions& options) {
  options.make_transport = make_device_link;
  options.create_dialogs = create_dialogs;
  options.connect_dialogs = connect_dialogs;
  options.init_transport = init_transfer_dialog;
  options.system_checked = transfer_dialog_checked;
}

}  // namespace orv
