#pragma once
// Startup: the invisible start-up form. It owns every window and the measurement objects, runs
// the entry sequence (message window with progress, settings, dialogs and windows, connection
// check, the main window) and, when the main window has closed, the orderly shutdown.
#include <QWidget>
#include <memory>
#include <string>

#include "analysis/analysis_params.h"
#include "recording/block_files.h"
#include "run/measurement_state.h"
#include "run/run_environment.h"
#include "run/transport.h"
#include "shell/setup_file.h"
#include "shell/ui.h"

namespace orv {

class D2xxBackend;
class PortKit;
class Startup;
class SpectrogramWindow;
class MainWindow;
struct MainWindowDialogs;
class PulseWindow;
class SeriesWindow;
class PortsDialog;
class DopplerParamsDialog;
class MeasurementParamsDialog;
class SectionWindow;
class TransferControl;
class QtNotifier;
class QtTransientNotice;

struct StartupOptions {
  std::string settings_file;   // --settings: use this settings file (empty: next to the program)
  std::string program_folder;  // empty: the folder of the executable
  std::string usb_backend;     // command-line choice for this run (empty: the stored one)
  std::string lpt_backend;
  // Faults of the emulated devices, NAME[:AFTER[:FOR]] (empty: the stored ones); they take
  // effect with the emulator backends.
  std::string usb_fault;
  std::string lpt_fault;
  Notifier* notifier = nullptr;             // nullptr: message boxes
  MessageWindow* message_window = nullptr;  // nullptr: the process's message window
  // With the program's dialogs (the two parameter dialogs, the data-transfer dialog, the about
  // box); without them the main window's dialog commands do nothing.
  bool with_dialogs = false;
  // A recording to open and play once the main window shows (orvanta FILE); empty: none.
  std::string recording;
};

class Startup : public QWidget {
  Q_OBJECT
 public:
  // The first part of the entry sequence: the message window, the settings record, then every
  // object with its hooks (see the constructor). A settings record that cannot be read ends
  // here: created() is then false and the error has been shown.
  explicit Startup(const StartupOptions& options);
  ~Startup() override;

  bool created() const { return created_; }
  // The second part: the device connection and the stored settings are checked; true when
  // the system may be shown.
  bool check_system();
  // The main window modally; returns when it has closed, after the shutdown.
  int exec_main();
  // For callers that show the main window themselves (tests): ready, main window shown.
  void show_main();
  // The close handler: settings, measurement files, windows in their order. Runs once.
  void shutdown();

  bool read_setup();
  void write_setup();

  bool ready = false;
  MeasurementState& state() { return *st_; }
  AnalysisParams& params() { return params_; }
  SetupRecord& setup() { return setup_; }
  Transport& transport() { return *transport_; }
  // The device link when the program's own one is in use (else nullptr).
  TransferControl* transfer_control() { return transfer_; }
  EventPump& event_pump();
  Notifier& notifier() { return *notifier_; }
  MainWindow* main_window() { return main_window_.get(); }
  SectionWindow* section_window() { return section_window_.get(); }
  PulseWindow* pulse_window() { return pulse_window_.get(); }
  SeriesWindow* series_window() { return series_window_.get(); }
  // The spectrogram window ("time course"), from its creation to the shutdown.
  SpectrogramWindow* spectrogram_window() { return spectrogram_window_.get(); }
  // The dialogs (nullptr without StartupOptions::with_dialogs; the data-transfer dialog also
  // when the data path is not the program's own device link).
  PortsDialog* ports_dialog() { return ports_dialog_.get(); }
  DopplerParamsDialog* doppler_params_dialog() { return doppler_params_dialog_.get(); }
  MeasurementParamsDialog* measurement_params_dialog() { return measurement_params_dialog_.get(); }
  MeasurementFiles& measurement_files() { return measurement_files_; }
  SimulationReplay& simulation_recording() { return simulation_recording_; }
  const std::string& usb_backend() const { return usb_backend_; }
  const std::string& lpt_backend() const { return lpt_backend_; }

 private:
  // The recording named on the command line, if any, opened and played once the window shows.
  void open_recording_of_command_line();

  void progress(int percent);
  void fail_startup(const std::string& text);
  // The parts of the construction, in the order the constructor runs them.
  void create_transport();
  void create_dialogs();
  void create_main_window();
  MainWindowDialogs main_window_dialogs();
  void create_section_window();
  void create_spectrogram_window();
  void create_pulse_window();
  void create_series_window();
  // Frees the windows and dialogs in their order; the shutdown and the destructor both end so.
  void free_windows();
  void free_spectrogram_window();

  StartupOptions options_;
  std::unique_ptr<MeasurementState> st_;
  AnalysisParams params_;
  SetupRecord setup_;
  MeasurementFiles measurement_files_;
  SimulationReplay simulation_recording_;
  SettingsRunEnvironment env_;
  std::unique_ptr<QtNotifier> own_notifier_;
  Notifier* notifier_ = nullptr;
  MessageWindow* start_message_ = nullptr;
  std::unique_ptr<D2xxBackend> usb_;
  std::unique_ptr<PortKit> port_kit_;
  std::unique_ptr<EventPump> pump_;
  std::unique_ptr<QtTransientNotice> notice_;  // the USB rescan notice
  std::unique_ptr<Transport> transport_;
  TransferControl* transfer_ = nullptr;
  std::unique_ptr<MainWindow> main_window_;
  // The dialogs, freed after the main window.
  std::unique_ptr<PortsDialog> ports_dialog_;
  std::unique_ptr<DopplerParamsDialog> doppler_params_dialog_;
  std::unique_ptr<MeasurementParamsDialog> measurement_params_dialog_;
  // The measurement windows, freed before the main window.
  std::unique_ptr<SectionWindow> section_window_;
  std::unique_ptr<SpectrogramWindow> spectrogram_window_;
  std::unique_ptr<PulseWindow> pulse_window_;
  std::unique_ptr<SeriesWindow> series_window_;
  std::string usb_backend_, lpt_backend_;
  bool created_ = false;
  bool shut_down_ = false;
};

// The text of the start-up failure box when the settings could not be read (the detail, when
// given, on a line of its own).
std::string startup_failure_text(const std::string& detail);
// What a fault chosen for the connection not in use (connection_usb or connection_lpt) would
// do: nothing; the words for that, written to standard error at the start. "" when the faults
// fit the connection.
std::string unused_fault_text(int32_t connection, const std::string& usb_fault,
                              const std::string& lpt_fault);
// The text of the box when the settings file is refused for what it is (too large, no regular
// file): the reason and what to do, without the words about a failed installation.
std::string refused_settings_text(const std::string& reason);

}  // namespace orv
