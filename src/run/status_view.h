#pragma once
// The main window's state display, status panels and value fields as plain records. The core
// fills them from the measurement state; the window applies them to its widgets. The view is
// kept between calls: a refresh that stops early leaves the later fields as they were.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "run/measurement_state.h"
#include "shell/rgb.h"

namespace orv {

struct AnalysisParams;

// The four button captions in the current language (language rows start, stop, pause, cont).
struct StateCaptions {
  std::string start = "start";
  std::string stop = "stop";
  std::string pause = "break";
  std::string cont = "continue";
};

// What the state display reads from the windows besides the measurement state.
struct StateInputs {
  StateCaptions captions;
  int connection = 1;                   // data-transfer dialog: 0 parallel port, 1 USB
  bool calculated_values_shown = true;  // calculated values shown
  bool logo_hidden = false;             // the logo image is hidden: the clock takes its place
};

struct DataTransferView {
  std::string text = "data transfer:";
  std::string hint = "mouse click:\rchange data transfer mode";
  std::string value;  // "Simulation", "LPT" or "USB"
  Rgb font{255, 0, 0};
  bool enabled = true;
};

// Captions, visibility and enabling of the main window's controls.
struct StateView {
  std::string start_button_caption;
  std::string pause_button_caption;
  DataTransferView data_transfer;
  bool expert_controls_visible = false;  // doppler_params_button, expert_menu, fmean_manual_edit
  bool menus_enabled = true;  // file_menu, preferences_menu, about_action enabled (else greyed)
  bool jpg_button_enabled = false;
  bool ascii_button_enabled = false;
  bool rawsave_button_visible = false;
  bool exit_button_enabled = true;
  bool pause_button_visible = false;
  bool status_bar_visible = false;
  bool calculated_values_panel_visible = true;
  bool clock_label_visible = false;  // also enables the clock timer clock_timer
};

enum class IntensityColour { button_face, red };

// Value texts of the measured and calculated values (the second label of each field).
struct ValuesView {
  std::string diameter_text, angle_text, fmax_text, fmean_text, integral_text;
  std::string speed_text, flow_text, stdev_text, maxmean_text, ri_text;
  IntensityColour integral_colour = IntensityColour::button_face;
  // The quality flags beside RI (write_quality_note), empty when none applies.
  uint32_t quality_flags = 0;
  std::string quality_note;
};

struct MainView {
  StateView state;
  ValuesView values;
  std::array<std::string, 7> status{"Status:",  "Run Time", "runs", "freq",
                                    "akt-area", "max area", ""};
};

// Seconds since midnight to the system's time-of-day text.
using TimeOfDayFormat = std::function<std::string(int32_t seconds_of_day)>;
// "hh:mm:ss", 24 hours.
std::string time_of_day_hms(int32_t seconds_of_day);

// What the value refresh reads besides the measurement state.
struct RefreshInputs {
  const AnalysisParams* params = nullptr;
  double ri = 0;               // RI of the 10-second section's time course
  uint32_t quality_flags = 0;  // the section's quality flags
  char decimal_sep = '.';
  TimeOfDayFormat time_format = time_of_day_hms;
  bool ready = true;  // the start-up check has passed; before that the refresh does nothing
  // Time since the measurement started, pauses included (0 before the first start). Kept apart
  // from refresh_timer, which restarts with every refresh period it reports.
  double run_time_s = 0;
};

// The state display; also decides have_data (true while paused, false while running). The
// caller then runs refresh_values and repaints.
void show_state(MeasurementState& st, const StateInputs& in, MainView& view);

// Status panels 2..6, once per pass.
void write_status(const MeasurementState& st, MainView& view, char decimal_sep);

// The value fields and the run time (panel 1). A floating-point fault in a formula (a
// non-finite result from finite inputs) ends the refresh: that field and all later ones keep
// their previous texts.
void refresh_values(MeasurementState& st, const RefreshInputs& in, MainView& view);

}  // namespace orv
