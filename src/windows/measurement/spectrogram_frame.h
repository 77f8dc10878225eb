#pragma once
// SpectrogramFrame: the reusable spectrogram frame. It holds the image engine, its colour controls
// (scale, level/width as edits and as the zoom bar, inversion, pixel time), the colour bar, the
// resolution panel (Ctrl + right click on "inverted"), the expert info panel and the diagram on
// which the engine's view is shown with the cursor read-out and the click cross-hair.
#include <functional>
#include <memory>
#include <string>

#include "components/diagram_fwd.h"
#include "components/spectrogram_bitmap.h"
#include "components/stored_form.h"
#include "run/media/spectrogram_image.h"

class QLabel;
class QPainter;
class QWidget;

namespace orv {

struct MeasurementState;
class CheckBox;
class CollapsePanel;
class NumberEdit;
class NumberEditPair;
class RadioGroup;
class ValueField;
class ZoomBar;

class SpectrogramFrame : public StoredFrame {
  Q_OBJECT
 public:
  SpectrogramFrame(const MeasurementState& st, QWidget* parent, const QString& name);
  ~SpectrogramFrame() override;

  // Operations.
  void init();
  void release();
  void set_scale(int32_t rows, float step, float offset, float ref, float lo, float hi);
  void append_column(const double* column, int32_t count, double dt_ms);
  void redraw_view(bool rebuild);

  // Handlers.
  void reset();
  void on_level_width_changed();
  void on_inverted_check_clicked();
  void on_inverted_check_pressed(Qt::MouseButton button, Qt::KeyboardModifiers keys);
  void on_level_width_zoom_moved();
  void on_level_width_zoom_changed();
  void on_plot_resized();
  void place_cursor_readout();
  void on_plot_drawn();
  void on_plot_data_mouse_moved(int x, int y);

  // Marks the owner draws over the picture each time it is shown on the data box.
  std::function<void(QPainter&)> on_paint_marks;

  // The frequency axis in per_hz axis units per Hz (1: Hz) with its label; the engine keeps
  // working in Hz. The same frequencies stay in view.
  void set_y_scale(double per_hz, const std::string& label);
  double y_scale() const { return y_per_hz_; }

  SpectrogramImage& engine() { return *engine_; }
  const SpectrogramImage& engine() const { return *engine_; }
  const SpectrogramViewImage& view_image() const { return view_image_; }
  // Level and width as the controls hold them.
  double level() const;
  double width() const;

  // Controls.
  QFrame* body_panel;
  CollapsePanel* colour_panel;
  ZoomBar* level_width_zoom;
  QWidget* colour_bar;
  QFrame* colour_controls_panel;
  RadioGroup* palette_choice;
  NumberEditPair* level_width_edit;
  CheckBox* inverted_check;
  NumberEdit* pixel_time_edit;
  QLabel* expert_hint_label;
  CollapsePanel* resolution_panel;
  CheckBox* fix_colour_check;
  RadioGroup* width_mode_choice;
  NumberEdit* x_pixels_edit;
  NumberEdit* y_pixels_edit;
  QFrame* plot_panel;
  NavigatingDiagram* plot;
  ValueField* cursor_field;
  CollapsePanel* expert_panel;
  QFrame* expert_info_panel;
  ValueField* memory_field;
  ValueField* step_field;
  ValueField* history_field;
  CheckBox* redraw_check;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void paint_colour_bar(QPainter& p, int32_t w, int32_t h);
  void show_view_on_canvas();
  void refresh_info();
  void apply_expert_mode();

  const MeasurementState& st_;
  std::unique_ptr<SpectrogramImage> engine_;
  SpectrogramViewImage view_image_;
  double last_dt_ms_ = 0;
  double y_per_hz_ = 1.0;
  std::string hz_label_;
  bool syncing_zoom_ = false;
  bool in_after_draw_ = false;
};

}  // namespace orv
