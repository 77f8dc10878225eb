#pragma once
// MainWindow: the main window. Button bar with the measurement commands, the raw-signal and
// spectrum plots, the measured and calculated values, the logo or clock, the status bar and the
// menu. It is the run control's host: the run loop processes the window system's events through
// it, and the state display, the status panels and the value fields are applied from the run
// control's view records. One class in five files by role: main_window.cpp (construction),
// main_window_layout.cpp (sizes, measurement windows' arrangement), main_window_run_host.cpp
// (RunHost, per-block updates), main_window_commands.cpp (commands, keys, closing),
// main_window_exports.cpp (ASCII and picture export, file choice).
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/diagram_fwd.h"
#include "components/stored_form.h"
#include "run/ascii_export.h"
#include "run/run_control.h"
#include "run/run_host.h"
#include "windows/common/file_choice.h"
#include "windows/main/main_window_widgets.h"
#include "windows/main/window_arrangement.h"

class QFrame;
class QLabel;
class QShortcut;
class QTimer;

namespace orv {

struct AnalysisParams;
struct MeasurementState;
class DopplerAudioFeed;
class MainPlots;
class RecordingOpener;
class LabReportExporter;
struct ReportedWindow;
struct MeasurementSeries;
class SpectrumCalipers;
class VelocityScale;
class ReviewController;
class TimeCourseExporter;
class CheckBox;
class Diagram;
class Transport;
class MeasurementFiles;
class SimulationReplay;

// What the main window reaches of the dialogs (parameter dialogs, data-transfer dialog, about
// box). Every hook may be empty: the command then does nothing.
struct MainWindowDialogs {
  std::function<void()> toggle_measurement_params;   // on_measurement_params_clicked
  std::function<void()> toggle_doppler_params;       // on_doppler_params_clicked
  std::function<bool()> doppler_params_visible;      //
  std::function<void()> focus_doppler_params;        // opened by its key: Esc closes it at once
  std::function<void()> close_doppler_params;        // first step of on_start_clicked
  std::function<void()> frequency_settings_changed;  // the Doppler dialog's frequency update
  std::function<void()> show_data_transfer;          // modal data-transfer dialog
  std::function<bool()> measure_sample_rate;         // true: samplerate was measured
  std::function<int()> connection_choice;            // 0 parallel port, 1 USB
  std::function<void()> show_about;                  // about box
};

// What the run loop feeds of a measurement window (the ones it does not have stay null).
struct MeasurementWindowFeeds {
  SpectrogramFeed* spectrogram = nullptr;
  SectionFeed* section = nullptr;
  PulseFeed* pulse = nullptr;
};

struct MainWindowContext {
  MeasurementState& st;
  AnalysisParams& params;
  Transport& transport;
  MeasurementFiles& measurement_files;
  SimulationReplay& simulation_recording;
  RunEnvironment& env;
  Notifier& notifier;
  std::function<bool()> ready;  // the start-up check has passed
};

class MainWindow : public StoredForm, public RunHost {
  Q_OBJECT
 public:
  explicit MainWindow(const MainWindowContext& ctx, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Start-up initialisation: panel borders and alignment, status font, start button visible,
  // pause button hidden, raw-plot reset and the measurement reset.
  void startup_init();

  // Hooks filled by the owner.
  MainWindowDialogs dialogs;
  FileChooser choose_file;          // empty: QFileDialog
  std::function<void()> on_events;  // runs in every process_pending_events (tests)

  RunControl& run() { return run_; }

  // The spectrogram window, its feed and its diagram (whose frequency axis follows the
  // spectrum's zoom); set by the start-up once the window exists, nullptr before it goes.
  void set_spectrogram_window(QWidget* window, SpectrogramFeed* feed, Diagram* diagram);
  QWidget* spectrogram_window() const { return measurement_window(MeasurementWindow::spectrogram); }

  // A measurement window the main window arranges and shows with its check box (which appears
  // with it); the run loop feeds it through `feeds`. The window stays owned by the caller.
  void add_measurement_window(MeasurementWindow kind, QWidget* window,
                              MeasurementWindowFeeds feeds);
  QWidget* measurement_window(MeasurementWindow kind) const;
  CheckBox* window_checkbox(MeasurementWindow kind) const;

  // --- RunHost ---------------------------------------------------------------------------------
  void process_pending_events() override;
  void set_break_timer(bool enabled) override;
  void close_doppler_dialog() override;
  void apply_window_checkboxes() override;
  bool select_simulation_file() override;
  Notifier& notifier() override { return notifier_; }
  StateInputs state_inputs() override;
  bool ready() override;
  char decimal_separator() override;
  std::string time_of_day(int32_t seconds_of_day) override;
  void apply_view(const MainView& view, ViewPart part) override;
  void rawsave_switched_off() override;
  PlotsFeed* plots() override;
  SpectrogramFeed* spectrogram() override;
  SectionFeed* section() override;
  PulseFeed* pulse() override;
  AudioFeed* audio() override;

  // --- Commands ----------------------------------------------------------------------------------
  void on_start_clicked();
  void on_pause_clicked();
  void on_measurement_params_clicked();
  void on_doppler_params_clicked();
  // Ctrl+Alt+P: as the button, and the dialog it opens takes the keyboard focus.
  void on_doppler_params_key();
  void on_data_transfer_clicked();
  void on_exit_clicked();
  void on_about_clicked();
  void on_expert_toggled();
  void on_simulation_file_clicked();
  void on_sample_rate_clicked();
  void on_export_ascii_clicked();
  void on_export_jpg_clicked();
  void on_raw_save_clicked();
  void on_window_check_clicked();
  void on_fixed_position_clicked();
  void on_fmean_manual_changed();
  void on_measured_values_label_pressed(Qt::MouseButton button, Qt::KeyboardModifiers keys);
  void on_logo_pressed(Qt::MouseButton button);
  void on_clock_label_pressed();
  void on_clock_timer();
  void on_spectrum_nav_x_clicked(int32_t button);
  // Expert mode was switched (here or in the about box): the expert menu and controls follow,
  // and the spectrum shows its other curves on a fitting y axis at once.
  void expert_mode_changed();
  // The text shown when closing is refused while measuring (empty: none shown yet).
  const QString& refused_close_text() const { return refused_close_text_; }

  // The exports with the file already chosen.
  bool export_ascii(const std::string& file_name);
  // Writes every visible window; returns the files written.
  std::vector<std::string> export_pictures(const std::string& chosen);

  // Layout steps (also run by the window's own events).
  // shown: a real show (else the window became active again).
  void on_show(bool shown);
  void on_plots_panel_resized();
  void on_bottom_panel_resized();
  void on_measured_values_panel_resized();
  void on_calculated_values_panel_resized();
  void window_layout();

  // The controls by name (the dialog wiring, the lab report and the tests read them here).
  const MainWindowWidgets& widgets() const { return ui_; }
  // The parts of the window with menu items and controls of their own.
  RecordingOpener& recording_opener() const { return *recording_opener_; }  // File -> open
  TimeCourseExporter& time_course_export() const { return *time_course_export_; }
  LabReportExporter& lab_report() const { return *lab_report_; }      // File -> export report
  ReviewController& review() const { return *review_; }               // freeze and review
  VelocityScale& velocity_scale() const { return *velocity_scale_; }  // spectrum in cm/s
  SpectrumCalipers& calipers() const { return *calipers_; }           // two cursors on the spectrum
  // The clock in place of the hidden logo is ticking.
  bool clock_running() const;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_menu();
  void build_buttons();
  void build_plots();
  void build_values();
  void apply_state(const StateView& v);
  void apply_status(const MainView& view);
  void apply_values(const ValuesView& v);
  void apply_language();
  void values_panel_resize(QFrame* panel, QLabel* caption);
  QString choose(const FileRequest& request);
  ReportedWindow reported_window();
  // The series the series window shows (nullptr without the window).
  const MeasurementSeries* series_shown() const;
  void minimise_with_me(bool minimised, Qt::WindowStates old_state);
  void refuse_close();
  void update_minimum_size();

  // The values panels' row height (construction and layout).
  static constexpr int values_panel_height = 40;

  MainWindowWidgets ui_;
  RecordingOpener* recording_opener_ = nullptr;
  TimeCourseExporter* time_course_export_ = nullptr;
  ReviewController* review_ = nullptr;
  VelocityScale* velocity_scale_ = nullptr;
  SpectrumCalipers* calipers_ = nullptr;
  LabReportExporter* lab_report_ = nullptr;
  QTimer* break_timer_ = nullptr;  // the pause's tick
  QTimer* clock_timer_ = nullptr;  // clock_timer: the clock in place of the logo
  MeasurementState& st_;
  AnalysisParams& params_;
  RunEnvironment& env_;
  Notifier& notifier_;
  std::function<bool()> ready_;
  std::unique_ptr<DopplerAudioFeed> audio_feed_;
  std::unique_ptr<MainPlots> plots_;
  RunControl run_;
  CrTextFile ascii_file_;
  QString clock_prefix_;
  Qt::WindowStates state_before_minimise_ = Qt::WindowNoState;
  std::vector<QPointer<QWidget>> minimised_with_me_, hidden_with_me_;
  bool in_show_ = false;
  std::array<QPointer<QWidget>, measurement_window_count> windows_;
  MeasurementWindowFeeds feeds_;
  bool windows_restored_ = false;            // the stored check boxes were applied once
  QShortcut* exit_while_running_ = nullptr;  // Ctrl+X while the exit item is disabled
  QString refused_close_text_;
};

}  // namespace orv
