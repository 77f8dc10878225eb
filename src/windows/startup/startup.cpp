#include "windows/startup/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "device/lpt_backend.h"
#include "device/usb/usb_link.h"
#include "device/usb_backend.h"
#include "run/review_ring.h"
#include "run/transfer_control.h"

#include "components/controls.h"
#include "components/navigating_diagram.h"
#include "shell/errors.h"
#include "shell/languages.h"
#include "shell/settings.h"
#include "windows/common/logo.h"
#include "windows/common/message_window.h"
#include "windows/common/qt_notifier.h"
#include "windows/common/transient_notice.h"
#include "windows/dialogs/about_box.h"
#include "windows/dialogs/about_branding.h"
#include "windows/dialogs/diagram_defaults_dialog.h"
#include "windows/dialogs/doppler_params.h"
#include "windows/dialogs/measurement_params.h"
#include "windows/dialogs/ports_dialog.h"
#include "windows/main/main_window.h"
#include "windows/main/velocity_scale.h"
#include "windows/measurement/pulse_window.h"
#include "windows/measurement/section_window.h"
#include "windows/measurement/series_window.h"
#include "windows/measurement/spectrogram_frame.h"
#include "windows/measurement/spectrogram_window.h"
#include "windows/measurement/time_calipers.h"
#include "windows/review/open_recording.h"
#include "windows/review/review_controller.h"

namespace orv {

namespace {

// The window system's pending events, for the device link's waits.
class QtEventPump final : public EventPump {
 public:
  void process_pending_events() override { QCoreApplication::processEvents(); }
};

// The emulators' configurations with the chosen faults (the command line's, else the stored
// ones). A stored fault that does not parse is left out: the emulator runs clean.
EmulatorConfig usb_emulator_config(const std::string& fault_text) {
  EmulatorConfig cfg;
  FaultSelection f;
  if (parse_fault_selection(fault_text, f, nullptr) && select_usb_fault(f, cfg, nullptr))
    return cfg;
  return {};
}

LptEmulatorSetup lpt_emulator_setup(const std::string& fault_text) {
  LptEmulatorSetup setup;
  FaultSelection f;
  if (parse_fault_selection(fault_text, f, nullptr) && select_lpt_fault(f, setup.epp, nullptr))
    return setup;
  return {};
}

// Shows a hidden dialog, hides a shown one.
void toggle(QWidget* w) {
  if (!w) return;
  if (w->isVisible()) {
    w->hide();
  } else {
    w->show();
    w->raise();
  }
}

QtMessageWindow& process_message() {
  static QtMessageWindow start_message;
  return start_message;
}

}  // namespace

std::string startup_failure_text(const std::string& detail) {
  std::string t = "Program not correct installed !\rerror reading registry";
  if (!detail.empty()) t += "\r" + detail;
  return t;
}

std::string unused_fault_text(int32_t connection, const std::string& usb_fault,
                              const std::string& lpt_fault) {
  if (connection == connection_usb && !lpt_fault.empty())
    return "the parallel-port fault \"" + lpt_fault +
           "\" does nothing: the data connection is USB (choose the parallel port in the "
           "data-transfer dialog to see it)";
  if (connection == connection_lpt && !usb_fault.empty())
    return "the USB fault \"" + usb_fault +
           "\" does nothing: the data connection is the parallel port (choose USB in the "
           "data-transfer dialog to see it)";
  return {};
}

std::string refused_settings_text(const std::string& reason) {
  return reason + "\r\rThe program cannot start with this file: remove or replace it.";
}

Startup::Startup(const StartupOptions& options)
    : QWidget(nullptr), options_(options), st_(std::make_unique<MeasurementState>()) {
  setObjectName(QStringLiteral("def"));
  st_->brand = 2;  // the about box shows this brand
  if (options_.notifier) {
    notifier_ = options_.notifier;
  } else {
    own_notifier_ = std::make_unique<QtNotifier>();
    notifier_ = own_notifier_.get();
  }
  if (options_.message_window) {
    start_message_ = options_.message_window;
  } else {
    create_message_window();
    start_message_ = &process_message();
  }
  set_settings_notifier(notifier_);
  if (!options_.program_folder.empty()) set_program_folder(options_.program_folder);
  if (!options_.settings_file.empty()) use_settings_file(options_.settings_file);

  start_message_->show_message("message", "system starting");
  progress(10);
  // The settings record itself must be readable; otherwise nothing can be stored.
  ready = false;
  try {
    read_setup();
  } catch (const FileRefused& e) {
    fail_startup(refused_settings_text(e.what()));
    return;
  } catch (const std::exception& e) {
    fail_startup(startup_failure_text(e.what()));
    return;
  }
  // The transmitter frequency lives in the measurement state.
  st_->transmitter_frequency_hz = setup_.transmitter_frequency_hz;
  usb_backend_ = options_.usb_backend.empty() ? setup_.usb_backend : options_.usb_backend;
  lpt_backend_ = options_.lpt_backend.empty() ? setup_.lpt_backend : options_.lpt_backend;

  // The objects in the order they load their stored state. Each create_ function below sets,
  // once, the hooks between its object and those made before it; a hook that reaches a later
  // object (the Doppler dialog's to the spectrogram window) looks for it when called.
  create_transport();
  if (options_.with_dialogs) create_dialogs();
  progress(20);
  create_main_window();
  create_section_window();
  progress(40);
  create_spectrogram_window();
  progress(60);
  create_pulse_window();
  create_series_window();
  // Ctrl + right click in any navigator diagram opens the diagram defaults dialog.
  QPointer<MainWindow> main = main_window_.get();
  MeasurementState* st = st_.get();
  NavigatingDiagram::set_defaults_dialog(
      diagram_defaults_dialog([st] { return st->expert_mode; }, [main] { return main.data(); },
                              [st] { return st->running && !st->paused; }));
  created_ = true;
}

Startup::~Startup() {
  shutdown();
  // Without a shutdown (a failed start) the windows still go before what they refer to.
  free_windows();
  set_settings_notifier(nullptr);  // the notifier may go with this form
}

// The data path: the device link on the chosen backends, which brings up its connections now.
void Startup::create_transport() {
  usb_ = make_usb_backend(
      usb_backend_,
      usb_emulator_config(options_.usb_fault.empty() ? setup_.usb_fault : options_.usb_fault));
  port_kit_ = make_port_kit(
      lpt_backend_,
      lpt_emulator_setup(options_.lpt_fault.empty() ? setup_.lpt_fault : options_.lpt_fault));
  notice_ = std::make_unique<QtTransientNotice>();
  auto control = std::make_unique<TransferControl>(*st_, params_, *port_kit_, *usb_, *notifier_,
                                                   *start_message_, &event_pump(), notice_.get());
  transfer_ = control.get();
  transport_ = std::move(control);
  transfer_->form_create();
}

// The Doppler dialog, the data-transfer dialog and the measurement dialog; each loads its stored
// state while being created.
void Startup::create_dialogs() {
  doppler_params_dialog_ = std::make_unique<DopplerParamsDialog>(params_, *st_);
  DopplerParamsDialog* doppler = doppler_params_dialog_.get();
  if (transfer_) {
    ports_dialog_ = std::make_unique<PortsDialog>(*transfer_, *st_);
    transfer_->on_fnoise_limit = [doppler](double limit) {
      doppler->hide();
      doppler->set_noise_start_limit(limit);
    };
  }
  measurement_params_dialog_ = std::make_unique<MeasurementParamsDialog>(params_);
  doppler->program_ready = [this] { return ready; };
  doppler->spectrogram_visible = [this] {
    return spectrogram_window_ && spectrogram_window_->isVisible();
  };
  doppler->spectrogram_setup = [this] {
    if (spectrogram_window_) spectrogram_window_->configure(true);
  };
}

// The main window, its hooks to the dialogs, and the dialogs' hooks back to it. It loads once
// while created and once more after being shown.
void Startup::create_main_window() {
  MainWindowContext ctx{*st_,
                        params_,
                        *transport_,
                        measurement_files_,
                        simulation_recording_,
                        env_,
                        *notifier_,
                        [this] { return ready; }};
  main_window_ = std::make_unique<MainWindow>(ctx);
  MainWindow* main_window = main_window_.get();
  if (own_notifier_) own_notifier_->set_owner(main_window);
  main_window->dialogs = main_window_dialogs();
  if (measurement_params_dialog_)
    measurement_params_dialog_->values_refresh = [main_window] {
      main_window->run().refresh_values();
    };
  if (options_.with_dialogs) {
    // The main window shows the about box's logo of the current brand.
    MeasurementState& st = *st_;
    main_window->widgets().logo_picture->set_painter(
        [&st](QPainter& p, const QRectF& area) { paint_brand_logo(p, area, st.brand); });
  }
  main_window->show();
  main_window->load_store(false);
  main_window->hide();
}

MainWindowDialogs Startup::main_window_dialogs() {
  MainWindowDialogs d;
  if (MeasurementParamsDialog* measurement = measurement_params_dialog_.get())
    d.toggle_measurement_params = [measurement] { toggle(measurement); };
  if (DopplerParamsDialog* doppler = doppler_params_dialog_.get()) {
    d.toggle_doppler_params = [doppler] { toggle(doppler); };
    d.doppler_params_visible = [doppler] { return doppler->isVisible(); };
    d.focus_doppler_params = [doppler] { doppler->activateWindow(); };
    d.close_doppler_params = [doppler] { doppler->close(); };
    d.frequency_settings_changed = [doppler] { doppler->on_frequency_limits_changed(); };
  }
  // The data-transfer dialog passes its choices to the device link first; without the dialog
  // the device link answers alone.
  if (PortsDialog* ports = ports_dialog_.get()) {
    d.show_data_transfer = [ports] { ports->exec(); };
    d.measure_sample_rate = [ports] { return ports->measure_sample_rate(); };
    d.connection_choice = [ports] { return ports->connection_choice->item_index(); };
  } else if (TransferControl* control = transfer_) {
    d.measure_sample_rate = [control] { return control->measure_sample_rate(); };
    d.connection_choice = [control] { return static_cast<int>(control->view.connection); };
  }
  if (options_.with_dialogs) {
    MeasurementState& st = *st_;
    MainWindow* main_window = main_window_.get();
    d.show_about = [&st, main_window] {
      AboutBox& box = about_box(st);
      box.on_expert_mode_changed = [main_window] { main_window->expert_mode_changed(); };
      box.exec();
      main_window->widgets().logo_picture->update();  // an expert may have chosen another brand
    };
  }
  return d;
}

// The measurement windows are created hidden; each restores its geometry and values, then
// follows the review cursor and the spectrum's velocity scale.
void Startup::create_section_window() {
  section_window_ = std::make_unique<SectionWindow>(*st_, &params_);
  section_window_->hide();
  main_window_->add_measurement_window(MeasurementWindow::section, section_window_.get(),
                                       {.section = section_window_.get()});
  QPointer<SectionWindow> section_window = section_window_.get();
  main_window_->review().add_cursor_sink([section_window](double back_s) {
    if (section_window) section_window->set_review_cursor(back_s);
  });
  main_window_->velocity_scale().add_axis(
      [section_window](double per_hz, const std::string& label) {
        if (!section_window) return;
        section_window->set_y_scale(per_hz, label);
        section_window->calipers->update_text();
      });
}

void Startup::create_spectrogram_window() {
  spectrogram_window_ = std::make_unique<SpectrogramWindow>(*st_, params_);
  spectrogram_window_->hide();
  SpectrogramWindow* w = spectrogram_window_.get();
  MainWindow* m = main_window_.get();
  spectrogram_window_->on_close = [m] { m->window_layout(); };
  main_window_->set_spectrogram_window(w, w, w->spectrogram_frame->plot);
  QPointer<SpectrogramWindow> spectrogram_window = w;
  main_window_->review().add_cursor_sink([spectrogram_window](double back_s) {
    if (spectrogram_window) spectrogram_window->set_review_cursor(back_s);
  });
  main_window_->velocity_scale().add_axis(
      [spectrogram_window](double per_hz, const std::string& label) {
        if (!spectrogram_window) return;
        spectrogram_window->spectrogram_frame->set_y_scale(per_hz, label);
        spectrogram_window->calipers->update_text();
      });
}

void Startup::create_pulse_window() {
  pulse_window_ = std::make_unique<PulseWindow>(*st_, *section_window_);
  pulse_window_->hide();
  main_window_->add_measurement_window(MeasurementWindow::pulse, pulse_window_.get(),
                                       {.pulse = &pulse_window_->feed()});
}

void Startup::create_series_window() {
  MainWindow* m = main_window_.get();
  const AnalysisParams* params = &params_;
  SeriesWindowHost host{
      [m](double seconds) { return rows_over_last(m->run().review_ring(), seconds); },
      [m, params] {
        const BeatReport r = m->run().block_rows().beat_report(*params);
        return r.has_pulse ? r.pulse_hz : 0.0;
      },
      m->choose_file, *notifier_};
  series_window_ = std::make_unique<SeriesWindow>(std::move(host));
  series_window_->hide();
  main_window_->add_measurement_window(MeasurementWindow::series, series_window_.get(), {});
}

void Startup::free_windows() {
  // The measurement windows first, then the main window, then the dialogs; the device link
  // releases its connections after the data-transfer dialog that shows them.
  NavigatingDiagram::set_defaults_dialog(nullptr);
  section_window_.reset();
  free_spectrogram_window();
  pulse_window_.reset();
  series_window_.reset();
  main_window_.reset();
  ports_dialog_.reset();
  if (transfer_) transfer_->form_destroy();
  doppler_params_dialog_.reset();
  measurement_params_dialog_.reset();
}

void Startup::free_spectrogram_window() {
  if (!spectrogram_window_) return;
  if (main_window_) main_window_->set_spectrogram_window(nullptr, nullptr, nullptr);
  spectrogram_window_.reset();
}

EventPump& Startup::event_pump() {
  if (!pump_) pump_ = std::make_unique<QtEventPump>();
  return *pump_;
}

void Startup::progress(int percent) {
  start_message_->show_progress(100, percent);
}

void Startup::fail_startup(const std::string& text) {
  start_message_->close_message();
  notifier_->message_box(MsgIcon::error, text);
  created_ = false;
}

bool Startup::read_setup() {
  return orv::read_setup(setup_);
}

void Startup::write_setup() {
  setup_.transmitter_frequency_hz = st_->transmitter_frequency_hz;
  orv::write_setup(setup_);
}

bool Startup::check_system() {
  if (!created_) return false;
  progress(70);
  // The data-transfer part: sample rate, block time, connection check.
  st_->blocktime_ms = block_time_ms(st_->blocklen, st_->samplerate);
  if (main_window_->dialogs.frequency_settings_changed)
    main_window_->dialogs.frequency_settings_changed();
  if (transfer_)
    transfer_->init_dialog();
  else
    transport_->connection_check();
  progress(80);
  main_window_->startup_init();
  progress(90);
  // The defaults the stored values replace, then the stored values.
  bool ok = false;
  try {
    ensure_settings();
    SettingsRecord& s = settings();
    open_settings();
    s.install_path = s.program_folder;
    s.simulation_path = "simul.floraw";
    s.simulation_filter = "*.floraw|*.floraw|*.*raw|*.*raw|";
    s.excel_file = s.install_path + "flow_exp.exl";
    close_settings();
    progress(95);
    ok = read_setup();
  } catch (const std::exception&) {
    ok = false;  // the failure box below tells the user
  }
  start_message_->close_message();
  // Settings that will not be saved are said once, now that the message window is gone.
  if (ok) report_unsaved_settings();
  if (!ok) {
    notifier_->message_box(MsgIcon::error, startup_failure_text(""));
    return false;
  }
  transport_->connection_check();
  if (transfer_) {
    const std::string unused =
        unused_fault_text(transfer_->view.connection,
                          options_.usb_fault.empty() ? setup_.usb_fault : options_.usb_fault,
                          options_.lpt_fault.empty() ? setup_.lpt_fault : options_.lpt_fault);
    if (!unused.empty()) std::fprintf(stderr, "orvanta: %s\n", unused.c_str());
  }
  if (st_->simulation) notifier_->message_box(MsgIcon::warning, lang_text(LangRow::no_device));
  // From now on adapter rescans show their notice.
  hide();
  if (transfer_ && transfer_->created()) transfer_->usb_link().silent_rescan = false;
  return true;
}

void Startup::show_main() {
  ready = true;
  main_window_->show();
  open_recording_of_command_line();
}

void Startup::open_recording_of_command_line() {
  if (options_.recording.empty()) return;
  // Opened from the event loop, as a drop is: the window is up when the replay starts.
  const QString recording = QString::fromStdString(options_.recording);
  QTimer::singleShot(0, main_window_.get(),
                     [this, recording] { main_window_->recording_opener().open(recording); });
}

int Startup::exec_main() {
  ready = true;
  // The start-up waits here until the main window has closed, as a modal show would; but the
  // main window is not application-modal, so the tool windows and every window opened later
  // still take input.
  QEventLoop loop;
  connect(main_window_.get(), &QDialog::finished, &loop, &QEventLoop::quit);
  main_window_->setModal(false);
  main_window_->show();
  open_recording_of_command_line();
  if (main_window_->isVisible()) loop.exec();
  shutdown();
  return 0;
}

void Startup::shutdown() {
  if (shut_down_ || !created_ || !ready) return;
  shut_down_ = true;
  try {
    write_setup();
  } catch (const std::exception& e) {
    notifier_->message_box(MsgIcon::error, e.what());
  }
  measurement_files_.close_files();
  measurement_files_.delete_empty_files();
  free_windows();
  // The port kit's device service is stopped once at exit.
  if (port_kit_) port_kit_->stop_device("DriverX_Parport0");
  // Everything is stored now: the settings file is written once. When the start already said
  // that it cannot be, the user has been told.
  try {
    flush_settings();
  } catch (const std::exception& e) {
    if (!settings_unsaved_reported())
      notifier_->message_box(MsgIcon::error,
                             std::string("The settings could not be saved:\r") + e.what());
  }
  settings_exit_cleanup();
  if (!options_.message_window) destroy_message_window();
}

}  // namespace orv
