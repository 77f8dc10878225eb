#pragma once
// The controls of the main window by name: menu, button bar, plots, value fields, logo and
// status bar. The window builds, places and switches them; everyone else (the dialog wiring,
// the lab report, the tests) reads them through MainWindow::widgets(), which hands out the
// pointers but not the right to replace them.
#include <array>

#include "components/diagram_fwd.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;

namespace orv {

class AudioControl;
class OrvantaLogo;
class PushButton;
class CheckBox;
class NumberEdit;
class ValueField;

struct MainWindowWidgets {
  // Menu.
  QMenuBar* menu_bar = nullptr;
  QMenu* file_menu = nullptr;
  QAction* exit_action = nullptr;
  QMenu* preferences_menu = nullptr;
  QAction* data_transfer_action = nullptr;
  QAction* audio_action = nullptr;
  QAction* about_action = nullptr;
  QMenu* expert_menu = nullptr;  // the expert menu
  QAction* expert_off_action = nullptr;
  QAction* doppler_params_action = nullptr;
  QAction* simulation_file_action = nullptr;
  QAction* sample_rate_action = nullptr;
  QAction* save_ascii_action = nullptr;

  // Button bar.
  QFrame* button_panel = nullptr;
  PushButton* start_button = nullptr;
  PushButton* measurement_params_button = nullptr;
  QGroupBox* windows_group = nullptr;  // the measurement windows' check boxes
  CheckBox* spectrogram_check = nullptr;
  CheckBox* section_check = nullptr;
  CheckBox* pulse_check = nullptr;
  CheckBox* series_check = nullptr;
  CheckBox* fixed_position_check = nullptr;
  PushButton* export_jpg_button = nullptr;
  PushButton* export_ascii_button = nullptr;
  PushButton* doppler_params_button = nullptr;
  NumberEdit* fmean_manual_edit = nullptr;
  PushButton* raw_save_button = nullptr;
  AudioControl* audio_panel = nullptr;
  PushButton* exit_button = nullptr;
  PushButton* pause_button = nullptr;
  ValueField* data_transfer_field = nullptr;

  // Raw-signal and spectrum plots.
  QFrame* plots_panel = nullptr;
  NavigatingDiagram* raw_signal_plot = nullptr;
  NavigatingDiagram* spectrum_plot = nullptr;
  NumberEdit* smoothing_points_edit = nullptr;

  // Measured and calculated values, logo or clock.
  QFrame* bottom_panel = nullptr;
  QFrame* measured_values_panel = nullptr;
  QLabel* measured_values_label = nullptr;
  ValueField* angle_field = nullptr;
  ValueField* diameter_field = nullptr;
  ValueField* fmax_field = nullptr;
  ValueField* fmean_field = nullptr;
  ValueField* intensity_field = nullptr;
  QFrame* calculated_values_panel = nullptr;
  QLabel* calculated_values_label = nullptr;
  ValueField* speed_field = nullptr;
  ValueField* flow_field = nullptr;
  ValueField* stdev_field = nullptr;
  ValueField* fmax_fmean_field = nullptr;
  ValueField* ri_field = nullptr;
  QLabel* quality_note = nullptr;  // the quality flags, on the left of RI's value line
  QFrame* logo_panel = nullptr;
  OrvantaLogo* logo_picture = nullptr;
  QLabel* clock_label = nullptr;
  CheckBox* calculated_values_check = nullptr;  // hidden: the calculated values are shown

  // Status bar.
  QStatusBar* status_bar = nullptr;
  std::array<QLabel*, 7> status_panel{};
};

}  // namespace orv
