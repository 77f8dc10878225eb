#pragma once
// The diagram control: up to ten series as lines, points or bars against an x and a y axis,
// with tick numbers, labels, dotted grid, frame, a two-cursor ruler and an after-draw hook.
//
// Drawing happens at once on the GUI thread: draw_now paints into the working image of the
// data box (a copy of the cached background, then the data), fires on_after_draw (owners draw on
// canvas()), draws the ruler and asks the widget to show the image. Axes, grid, frame and the
// strips are measured and painted only when the layout has changed. Exposures repaint from the
// cached images. The numbers behind every pixel rule live in diagram_rules.h.
#include <QFont>
#include <QFrame>
#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "components/axis.h"
#include "components/diagram_fwd.h"
#include "components/diagram_rules.h"
#include "components/series.h"
#include "run/media/line_raster.h"
#include "shell/inifile.h"

class QLabel;

namespace orv {

// The five sub-areas of the drawing area (and the area itself) as reported by mouse events.
enum class DiagramArea { drawing_area, ylabel, xlabel, xaxis, yaxis, databox };

// Mouse button event: sender area, the button of the event, the held buttons and keys
// (including the button just pressed), position relative to the area.
using DiagramMouseEvent =
    std::function<void(DiagramArea sender, Qt::MouseButton button, Qt::MouseButtons held,
                       Qt::KeyboardModifiers keys, int x, int y)>;
using DiagramMouseMoveEvent = std::function<void(DiagramArea sender, Qt::MouseButtons held,
                                                 Qt::KeyboardModifiers keys, int x, int y)>;

class DiagramDrawArea;

class Diagram : public QFrame {
  Q_OBJECT

 public:
  explicit Diagram(QWidget* owner = nullptr);
  ~Diagram() override;

  // Series 0 .. 9; other n are clamped into 0 .. 9.
  Series& series_at(int n);
  const Series& series_at(int n) const;
  Axis& x_axis() { return x_axis_; }
  Axis& y_axis() { return y_axis_; }
  const Axis& x_axis() const { return x_axis_; }
  const Axis& y_axis() const { return y_axis_; }

  bool y_axis_visible() const { return y_visible_; }
  void set_x_axis_visible(bool v);
  void set_y_axis_visible(bool v);
  void set_x_axis_font(const QFont& f);
  void set_y_axis_font(const QFont& f);
  void set_kind(DiagramKind v);
  void set_framed(bool v);
  void set_margin(int32_t v);
  Colour colour() const { return color_; }
  virtual void set_colour(Colour v);
  ControlAlign drawing_area_align() const { return drawing_area_align_; }
  void set_drawing_area_align(ControlAlign v);
  void set_y_exp_digits(int32_t v);
  uint16_t interval() const { return interval_; }
  void set_interval(int32_t v);

  // The data box's image: owners draw on it in on_after_draw (QPainter p(&canvas())). Changes
  // made outside a draw are shown after show_canvas().
  QImage& canvas() { return working_; }
  void show_canvas();
  int32_t databox_width() const { return dw_; }
  int32_t databox_height() const { return dh_; }

  DiagramMouseEvent on_databox_mouse_down;
  DiagramMouseEvent on_databox_mouse_up;
  DiagramMouseMoveEvent on_databox_mouse_move;
  std::function<void(Diagram*)> on_after_draw;

  // Draws when the redraw interval has elapsed (or interval is 0).
  void draw_if_due();
  // The whole pipeline: autoscale, layout pass when due, data, on_after_draw, ruler.
  void draw_now();
  // Layout changed, then draw_if_due.
  void redraw();
  // Empties series n (n = 0 .. 9, as series_at counts; other n change nothing).
  void clear_series(int n);
  // Straight line in axis units on the data box with the pen style and width of series 9.
  void draw_line(Colour color, double x1, double y1, double x2, double y2);

  void pixel_to_value(int32_t X, int32_t Y, double& x, double& y) const;
  int32_t x_to_pixel(double x) const;
  int32_t y_to_pixel(double y) const;

  // "<objectName>_interval" in the section. The first form opens and closes the settings
  // store around the access; the second works on a store the caller holds open.
  virtual void reg_settings(bool write, const std::string& section);
  virtual void reg_settings(IniFile& ini, bool write, const std::string& section);
  // Called by the owner after it has set up the stored properties (the after-load step).
  virtual void loaded();

  // State for owners and tests.
  void set_layout_changed() { layout_changed_ = true; }
  const DiagramMetrics& metrics() const { return metrics_; }
  const DiagramPlacement& placement() const { return place_; }
  const RulerState& ruler() const { return ruler_; }
  bool ruler_panel_visible() const;
  QString ruler_panel_text() const;
  // The decimal separator of tick numbers and ruler texts (the locale's by default).
  char decimal_separator() const { return decimal_sep_; }
  void set_decimal_separator(char c);
  std::string format_y_number(double v) const;
  // The drawing area's strips image (strips, labels and border; the data box is drawn over it).
  const QImage& strips_image() const { return strips_; }
  QWidget* drawing_area() const;
  // Number of draws so far (draw_now calls), for owners that want to know whether one happened.
  int64_t draw_count() const { return draw_count_; }
  // Number of layout passes so far (measure, place, strips, background).
  int64_t layout_count() const { return layout_count_; }

 protected:
  // Mouse down in the data box (coordinates relative to it). Returns true when the ruler used
  // it; otherwise on_databox_mouse_down was called.
  virtual bool data_mouse_down(Qt::MouseButton button, Qt::MouseButtons held,
                               Qt::KeyboardModifiers keys, int x, int y);
  // Places the drawing area (and, in derived classes, the other children) by their alignment.
  virtual void arrange_children();
  QSize arranged_size_;  // panel size the children were last arranged for
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class DiagramDrawArea;
  void layout_pass();
  // The drawing images exist (an allocation may fail for an absurd size).
  bool images_ready() const;
  void paint_strips();
  void paint_background();
  void draw_series_lines(bool skip_bar_series);
  void draw_bars();
  void draw_ruler();
  void autoscale_axis(Axis& axis, bool use_x);
  void mouse_press(QMouseEvent* e);
  void mouse_release(QMouseEvent* e);
  void mouse_move(QMouseEvent* e);
  DiagramArea area_at(int x, int y) const;
  DRect area_rect(DiagramArea a) const;

  std::array<std::unique_ptr<Series>, 10> series_;
  Axis x_axis_, y_axis_;
  bool x_visible_ = true, y_visible_ = true;
  QFont x_font_, y_font_;
  DiagramKind kind_ = DiagramKind::lines;
  bool framed_ = false;
  uint16_t margin_ = 5;
  Colour color_ = colour_white;
  ControlAlign drawing_area_align_ = ControlAlign::client;
  uint8_t y_exp_digits_ = 5;
  uint16_t interval_ = 0;
  char decimal_sep_ = '.';

  bool layout_changed_ = true;
  bool exp_numbers_ = false;
  DiagramMetrics metrics_;
  DiagramPlacement place_;
  int32_t dw_ = 1, dh_ = 1;

  DiagramDrawArea* area_ = nullptr;
  QFrame* ruler_panel_ = nullptr;
  QLabel* ruler_label_ = nullptr;
  RulerState ruler_;
  QImage strips_;                          // the drawing area: border, strips and labels
  QImage working_;                         // the data box being drawn (and shown)
  QImage background_;                      // cached background, grid and frame of the data box
  std::unique_ptr<RasterPoint[]> points_;  // the line pass's fixed point buffer
  std::unique_ptr<QPoint[]> qpoints_;      // the same for the painter (dashed pens, circles)
  int64_t last_draw_ns_ = 0;
  bool draw_forced_ = true;
  int64_t draw_count_ = 0;
  int64_t layout_count_ = 0;
};

// Qt colour of a Colour.
inline QColor to_qcolor(Colour c) {
  return QColor::fromRgb(static_cast<QRgb>(c) | 0xFF000000u);
}
Qt::PenStyle to_qt_pen_style(StrokeStyle s);

}  // namespace orv
