#include "windows/dialog_wiring.h"

#include "components/valuewins.h"
#include "run/transfer_control.h"
#include "windows/about_box.h"
#include "windows/about_branding.h"
#include "windows/doppler_params.h"
#include "windows/logo.h"
#include "windows/main_window.h"
#include "windows/measurement_params.h"
#include "windows/ports_dialog.h"
#include "windows/spectrogram_window.h"
#include "windows/startup.h"

namespace orv {

namespace {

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

void create_dialogs(Tdef& def) {
  def.f_paradopp = std::make_unique<Tf_paradopp>(def.params(), def.state());
  if (TransferControl* control = def.transfer_control()) {
    auto dlg = std::make_unique<Tf_ports>(*control, def.state());
    Tf_paradopp* doppler = paradopp(def);
    control->on_fnoise_limit = [doppler](double limit) {
      doppler->hide();
      doppler->set_fnoise_limit(limit);
    };
    def.f_ports = std::move(dlg);
  }
  def.f_param3 = std::make_unique<Tf_param3>(def.params());
  Tf_paradopp* doppler = paradopp(def);
  doppler->program_ready = [&def] { return def.ready; };
  // The spectrogram window exists from start-up step 8 on.
  doppler->spectrogram_visible = [&def] { return def.gwbs() && def.gwbs()->isVisible(); };
  doppler->spectrogram_setup = [&def] {
    if (def.gwbs()) def.gwbs()->gwbs_setup(true);
  };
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
  // The main window shows the about box's logo of the current brand.
  fmain->widgets().Im_logo->set_painter(
      [&st](QPainter& p, const QRectF& area) { paint_brand_logo(p, area, st.brand); });
  d.show_about = [&st, fmain] {
    Tf_about& box = about_box(st);
    box.on_koenner_changed = [fmain] { fmain->expert_mode_changed(); };
    box.exec();
    fmain->widgets().Im_logo->update();  // an expert may have chosen another brand
  };
}

void install_dialogs(StartupOptions& options) {
  options.create_dialogs = create_dialogs;
  options.connect_dialogs = connect_dialogs;
}

}  // namespace orv
