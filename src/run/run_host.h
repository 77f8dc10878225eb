#pragma once
// What the run control needs from the program around it. The main window implements RunHost;
// each measurement window implements its feed; tests fake them all. A feed the host does not
// have (nullptr) is simply not called.
//
// Wiring in the program: the main window owns a RunControl (on the heap) built on the one
// MeasurementState, the AnalysisParams of the dialogs, itself as RunHost, the data-transfer
// dialog as Transport, the two block file objects and a SettingsRunEnvironment. Its buttons
// call on_start_clicked / on_pause_clicked; its 100 ms pause timer calls break_timer_tick; start-up
// calls reset_measurement; language, expert-mode and transport changes call show_state; a
// manual f-mean or a parameter change calls refresh_values. process_pending_events lets Qt
// handle its pending events (the nested commands run there). apply_view copies the changed
// part of view() into the widgets: state = captions, visibility, enabling and status panel 0;
// status = panels 2..6; values = the value fields and panel 1 (run time).
#include <cstdint>
#include <string>

#include "run/status_view.h"
#include "shell/ui.h"

namespace orv {

struct MeasurementState;
struct BlockQuality;

// The main window's two plots: raw signal and spectrum.
class PlotsFeed {
 public:
  virtual ~PlotsFeed() = default;
  // Measurement reset: raw-plot reset, spectrum set-up, then the spectrum's y axis back to
  // automatic scaling.
  virtual void reset(const MeasurementState& st) = 0;
  // One analysed block: raw signal, its zero line, both spectra and, in expert mode, the
  // side-maxima label.
  virtual void plot_block(const MeasurementState& st) = 0;
};

// The spectrogram window ("time course").
class SpectrogramFeed {
 public:
  virtual ~SpectrogramFeed() = default;
  virtual void reset() = 0;  // full reset
  // One column: spec_smooth or spec_raw (its own "smoothed" check box decides); pass time in ms.
  virtual void add_column(const MeasurementState& st, float pass_time_ms) = 0;
};

// The 10-second section window: the time course of f-mean and f-max and the heart-cycle indices.
class SectionFeed {
 public:
  virtual ~SectionFeed() = default;
  virtual void reset() = 0;
  virtual void add(double fmean_hz, double fmax_hz) = 0;
  // The points of one block at once (the fine trace): as many calls of add.
  virtual void add_points(const double* fmean_hz, const double* fmax_hz, int32_t n) {
    for (int32_t i = 0; i < n; ++i) add(fmean_hz[i], fmax_hz[i]);
  }
  // With the robust beat analysis, after add or add_points: the block's f-max per direction
  // (magnitudes; the fine trace's points or the block's own values) and the same points' signed
  // f-max (its sign the side with more power in the band).
  virtual void add_directions(const double* /*forward_hz*/, const double* /*reverse_hz*/,
                              const double* /*signed_hz*/, int32_t /*n*/) {}
  // What the block tells about the quality of the recording (quality_flags.h).
  virtual void add_block_quality(const BlockQuality& /*q*/, double /*block_ms*/) {}
  // After the points of one block (one, or several with the fine trace): time to show them.
  virtual void block_done() {}
  // Resistance index of the time course, shown in the main window.
  virtual double ri() const = 0;
  // The quality flags of the time course (quality_flags.h), noted beside RI; 0: none.
  virtual uint32_t quality_flags() const { return 0; }
};

// The pulse window: analyses the section's time course up to the previous block.
class PulseFeed {
 public:
  virtual ~PulseFeed() = default;
  virtual void update() = 0;  // does nothing while the window is hidden
};

// Doppler audio: hears every analysed block and falls silent when the loop ends (pause, stop
// or a failed read).
class AudioFeed {
 public:
  virtual ~AudioFeed() = default;
  virtual void reset(const MeasurementState& st) = 0;  // measurement start
  virtual void add_block(const MeasurementState& st) = 0;
  virtual void halt() = 0;
};

// Which part of the main view changed.
enum class ViewPart { state, status, values };

class RunHost : public EventPump {
 public:
  // process_pending_events (from EventPump): the window system handles its pending events;
  // start/stop, pause and every other command run nested inside this call.

  // The main window's 100 ms pause timer; while enabled it calls RunControl::break_timer_tick.
  virtual void set_break_timer(bool enabled) = 0;
  // on_start_clicked's first step: closes the Doppler parameter dialog when it is visible.
  virtual void close_doppler_dialog() = 0;
  // Shows or hides the measurement windows after their check boxes (on_window_check_clicked).
  virtual void apply_window_checkboxes() = 0;
  // The simulation-file choice (owner: the main window); may change the simulation file name.
  virtual bool select_simulation_file() = 0;
  virtual Notifier& notifier() = 0;

  // The state display's inputs from the windows and the language.
  virtual StateInputs state_inputs() = 0;
  // The start-up check has passed (until then the value refresh does nothing).
  virtual bool ready() = 0;
  virtual char decimal_separator() = 0;
  virtual std::string time_of_day(int32_t seconds_of_day) = 0;
  // Applies the changed part of the view to the widgets (state: also repaints the window).
  virtual void apply_view(const MainView& view, ViewPart part) = 0;

  // Saving raw blocks was switched off by the run control (the raw file is full): the
  // "rawsave" button shows it.
  virtual void rawsave_switched_off() {}

  virtual PlotsFeed* plots() = 0;
  virtual SpectrogramFeed* spectrogram() = 0;
  virtual SectionFeed* section() = 0;
  virtual PulseFeed* pulse() = 0;
  virtual AudioFeed* audio() { return nullptr; }
};

// Texts in the current language that the run control shows.
enum class RunText { no_device, read_error, replay_not_saved };

// Where the run control finds its files, and its texts in the current language.
class RunEnvironment {
 public:
  virtual ~RunEnvironment() = default;
  virtual std::string simulation_file() = 0;  // simdat
  virtual void set_simulation_file(const std::string& name) = 0;
  virtual std::string program_folder() = 0;
  // Folder of the measurement files: that of the settings file in use, or the user's data folder.
  virtual std::string settings_folder() = 0;
  virtual std::string text(RunText row) = 0;
};

}  // namespace orv
