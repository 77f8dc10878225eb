#pragma once
// SeriesWindow: the measurement series of a lab experiment ("measurement series"). "take point"
// adds the mean and standard deviation of the main values over the last seconds the measurement
// kept, with the value the students typed (the pump setting, a timed volumetric flow) and a
// note. The table lists the points (the user value and the note are edited in place); the plot
// shows one quantity against the user value or another quantity, with error bars of one
// standard deviation and the least-squares line, whose parameters stand below it. Several series
// may be open at once; each is saved and opened as a series file (run/measurement_series.h) and
// exported as CSV.
#include <QString>
#include <functional>
#include <vector>

#include "components/diagram_fwd.h"
#include "components/stored_form.h"
#include "run/measurement_series.h"
#include "windows/common/file_choice.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace orv {

class CheckBox;
class ComboBox;
class Notifier;
class NumberEdit;
class PushButton;

// What the window takes from the measurement.
struct SeriesWindowHost {
  // The kept blocks of the last `seconds`, oldest first (empty before a measurement).
  std::function<std::vector<TimedRow>(double seconds)> recent_rows;
  // The pulse found now [Hz]; <= 0: none.
  std::function<double()> pulse_hz;
  const FileChooser& choose_file;  // empty: the file dialogs
  Notifier& notifier;
};

class SeriesWindow : public StoredForm {
  Q_OBJECT
 public:
  explicit SeriesWindow(SeriesWindowHost host, QWidget* parent = nullptr);
  ~SeriesWindow() override;

  // The commands of the buttons (false after a message when nothing could be done).
  bool take_point();
  void delete_selected_points();
  void new_series();
  bool open_file(const QString& path);
  bool save_file(const QString& path);
  bool export_file(const QString& path);

  const std::vector<MeasurementSeries>& all_series() const { return series_; }
  const MeasurementSeries& current() const { return series_[static_cast<size_t>(current_)]; }
  int32_t current_index() const { return current_; }
  // The line of the current series as the plot shows it.
  LineFit fit() const { return series_fit(current()); }

  // The controls, for the tests.
  QComboBox* series_choice;
  PushButton* new_button;
  PushButton* open_button;
  PushButton* save_button;
  PushButton* export_button;
  QLineEdit* user_caption_edit;
  QLineEdit* user_unit_edit;
  NumberEdit* seconds_edit;
  NumberEdit* user_value_edit;
  QLineEdit* note_edit;
  PushButton* take_point_button;
  PushButton* delete_button;
  QTableWidget* table;
  ComboBox* x_choice;
  ComboBox* y_choice;
  CheckBox* origin_check;
  NavigatingDiagram* plot;
  QLabel* fit_label;

 private:
  void on_open_clicked();
  void on_save_clicked();
  void on_export_clicked();
  void on_series_chosen(int index);
  void on_plot_choice_changed();
  void on_cell_changed(int row, int column);
  void on_user_caption_edited();
  // The table, the plot and the fit text of the current series.
  void show_series();
  void fill_table();
  void update_plot();
  void draw_error_bars();
  QString ask_file(FileChoice kind, const QString& caption, const QString& file_name, bool save);
  void update_series_names();

  SeriesWindowHost host_;
  std::vector<MeasurementSeries> series_;
  int32_t current_ = 0;
  bool filling_ = false;  // the table is being filled: its changes are no edits
  std::vector<double> x_, y_, dx_, dy_;
};

}  // namespace orv
