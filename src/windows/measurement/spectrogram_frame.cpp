/*
 * Shows a spectrogram that grows column by column, with controls for its colours and resolution.
 * append_column() hands the data to engine_, redraw_view() has it render the part that the plot's
 * axes show, and show_view_on_canvas() copies this indexed image onto the plot. Colour changes
 * meet in on_level_width_changed(), which replaces the colour table without rendering again.
 * init() must run before the picture can appear, since reset() and the drawing wait for a ready
 * engine. The flags syncing_zoom_ and in_after_draw_ stop handlers from calling themselves through
 * the controls and the plot.
 */
#include "windows/measurement/spectrogram_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/rounding.h"
#include "components/collapse_panel.h"
#include "components/controls.h"
#include "components/decimal_separator.h"
#include "components/navigating_diagram.h"
#include "components/navigator.h"
#include "components/wrap_layout.h"
#include "run/measurement_state.h"
#include "run/spectrogram_rules.h"

namespace orv {

namespace {

// The cursor read-out beside the y label ("x= 3.5", "y= -1234.5" in a small font).
constexpr int cursor_readout_width = 170;

// Shared by the navigators of both axes, which init() limits to these three buttons.
constexpr NavButtonSet zoom_buttons = nav_bit(nav_zoom_in) | nav_bit(nav_zoom_out) |
                                      nav_bit(nav_autoscale);  // zoom in, zoom out, autoscale

// The colour bar: a plain widget whose painting the frame does.
class ColourBar final : public QWidget {
 public:
  // The callback gets the painter and the size of the bar in pixels. on_level_width_changed()
  // calls update() on the bar, which leads back here with the new colours.
  ColourBar(QWidget* parent, std::function<void(QPainter&, int, int)> paint)
      : QWidget(parent), paint_(std::move(paint)) {
    setObjectName(QStringLiteral("pb_gw"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paint_(p, width(), height());
  }

 private:
  std::function<void(QPainter&, int, int)> paint_;
};

QFrame* plain_panel(QWidget* parent, const char* name) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  f->setFrameShape(QFrame::NoFrame);
  return f;
}

// Makes a field for whole numbers; the numbers are lower limit, upper limit, step and start value,
// in this order. The pixel width, given as 5, 1000, 5, 35, runs from 5 to 1000 in steps of 5 and
// starts at 35.
NumberEdit* edit(QWidget* parent, const char* name, const char* text, double lo, double hi,
                 double step, double value) {
  auto* e = new NumberEdit(parent, QString::fromLatin1(name));
  e->set_text(QString::fromUtf8(text));
  e->set_min_value(lo);
  e->set_max_value(hi);
  e->set_increment(step);
  e->set_digits(0);
  e->set_value(value);
  e->set_label_percent(55);
  e->setMinimumWidth(170);
  return e;
}

// The values stay empty until refresh_info() writes them, which it does in expert mode.
ValueField* info_field(QWidget* parent, const char* name, const char* caption) {
  auto* s = new ValueField(parent, QString::fromLatin1(name));
  s->load_switch = StorageSwitch::off;  // read-outs, not settings
  s->store_switch = StorageSwitch::off;
  s->set_caption_text(QString::fromLatin1(caption));
  s->set_value1_text(QString());
  s->set_value2_text(QString());
  s->set_label_percent(25);
  s->set_value1_color(QColor(0xEE, 0xEE, 0xEE));
  s->set_value2_color(QColor(0xEE, 0xEE, 0xEE));
  s->setMinimumSize(190, 20);
  return s;
}

}  // namespace

// Builds and connects the controls but does not start the engine or hook into the plot's drawing;
// init() does both. Handlers may run before that: reset() then returns at once, and
// on_level_width_changed() stops after matching the edit and the zoom bar.
SpectrogramFrame::SpectrogramFrame(const MeasurementState& st, QWidget* parent, const QString& name)
    : StoredFrame(parent, name), st_(st), engine_(std::make_unique<SpectrogramImage>()) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  body_panel = plain_panel(this, "cp_frgwb");
  outer->addWidget(body_panel);
  auto* lay = new QVBoxLayout(body_panel);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(1);

  // Colour controls.
  colour_panel =
      new CollapsePanel(body_panel, QStringLiteral("cp_gw"), QStringLiteral("grayscale / color"));
  colour_panel->set_collapse_speed(0);
  colour_panel->set_autosize(true);
  colour_panel->set_height_follows_width(true);  // its controls wrap
  auto* gl = new QVBoxLayout(colour_panel->content());
  gl->setContentsMargins(2, 1, 2, 2);
  gl->setSpacing(1);
  level_width_zoom = new ZoomBar(colour_panel->content());
  level_width_zoom->setObjectName(QStringLiteral("zo_gw"));
  level_width_zoom->setFixedHeight(16);
  // The bar has no colours of its own; paint_colour_bar() reads them from the engine's scales at
  // each paint.
  colour_bar = new ColourBar(colour_panel->content(),
                             [this](QPainter& p, int w, int h) { paint_colour_bar(p, w, h); });
  colour_bar->setFixedHeight(16);
  colour_controls_panel = plain_panel(colour_panel->content(), "p_graycolor");
  // The controls wrap onto further rows in a narrow window instead of lying over each other.
  auto* row = new WrapLayout(colour_controls_panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  palette_choice = new RadioGroup(colour_controls_panel, QStringLiteral("rg_color"));
  palette_choice->set_items({QStringLiteral("gray"), QStringLiteral("rainbow")});
  palette_choice->set_columns(2);
  palette_choice->set_item_index(0);
  level_width_edit = new NumberEditPair(colour_controls_panel, QStringLiteral("ev_gw"));
  level_width_edit->set_text(QStringLiteral("level / width"));
  level_width_edit->set_check_visible(false);
  level_width_edit->set_coupled(false);
  level_width_edit->set_min_value(0);
  level_width_edit->set_max_value(100);
  level_width_edit->set_increment(1);
  level_width_edit->set_digits(0);
  // Level 0 and width 100 span the whole range, the same 0 to 100 that reset() gives the zoom bar.
  level_width_edit->set_value1(0);
  level_width_edit->set_value2(100);
  level_width_edit->set_label_percent(40);
  level_width_edit->setMinimumWidth(230);
  inverted_check = new CheckBox(colour_controls_panel, QStringLiteral("cb_inverted"),
                                QStringLiteral("inverted"));
  // A check box reports no right click by itself. eventFilter() watches for it and passes button
  // and keys to on_inverted_check_pressed().
  inverted_check->installEventFilter(this);
  pixel_time_edit = edit(colour_controls_panel, "ev_dtfak", "pixelwidth [ms]:", 5, 1000, 5, 35);
  pixel_time_edit->set_label_percent(62);
  pixel_time_edit->setMinimumWidth(230);
  pixel_time_edit->setToolTip(QStringLiteral("how broadly is each vertical scanline"));
  expert_hint_label = new QLabel(QStringLiteral("koenner siehe CTRL + right mouse auf inverted"),
                                 colour_controls_panel);
  expert_hint_label->setObjectName(QStringLiteral("l_koenner"));
  row->addWidget(palette_choice);
  row->addWidget(level_width_edit);
  row->addWidget(inverted_check);
  row->addWidget(pixel_time_edit);
  row->addWidget(expert_hint_label);
  gl->addWidget(level_width_zoom);
  gl->addWidget(colour_bar);
  gl->addWidget(colour_controls_panel);
  lay->addWidget(colour_panel);

  // Resolution of the history.
  resolution_panel =
      new CollapsePanel(body_panel, QStringLiteral("cp_resolution"), QStringLiteral("resolution"));
  resolution_panel->set_collapse_enabled(false);
  resolution_panel->set_collapse_speed(0);
  resolution_panel->set_autosize(true);
  resolution_panel->set_height_follows_width(true);
  auto* rl = new WrapLayout(resolution_panel->content());
  rl->setContentsMargins(2, 1, 2, 2);
  rl->setSpacing(6);
  fix_colour_check = new CheckBox(resolution_panel->content(), QStringLiteral("cb_fixcolor"),
                                  QStringLiteral("fixcolor"));
  fix_colour_check->setChecked(true);
  width_mode_choice = new RadioGroup(resolution_panel->content(), QStringLiteral("rg_mode"),
                                     QStringLiteral("width"));
  // reset() casts the item index to SpectrogramWidthMode, so these texts must stay in the order of
  // that enum.
  width_mode_choice->set_items(
      {QStringLiteral("fix"), QStringLiteral("max"), QStringLiteral("auto")});
  width_mode_choice->set_columns(3);
  width_mode_choice->set_item_index(1);
  x_pixels_edit = edit(resolution_panel->content(), "ev_gwx", "x pixel", 100, 100000, 100, 100);
  y_pixels_edit = edit(resolution_panel->content(), "ev_gwy", "y pixel", 100, 5000, 100, 500);
  rl->addWidget(fix_colour_check);
  rl->addWidget(width_mode_choice);
  rl->addWidget(x_pixels_edit);
  rl->addWidget(y_pixels_edit);
  lay->addWidget(resolution_panel);

  // The diagram.
  plot_panel = plain_panel(body_panel, "p_dia");
  auto* dl = new QVBoxLayout(plot_panel);
  dl->setContentsMargins(0, 0, 0, 0);
  plot = new NavigatingDiagram(plot_panel);
  plot->setObjectName(QStringLiteral("Dia"));
  dl->addWidget(plot);
  // A child of the plot and not of the layout, so it lies over the diagram and must be positioned
  // by hand. The geometry below is a start; place_cursor_readout() moves it once the plot has been
  // drawn.
  cursor_field = new ValueField(plot, QStringLiteral("sv_xy"));
  cursor_field->load_switch = StorageSwitch::off;
  cursor_field->store_switch = StorageSwitch::off;
  cursor_field->set_label_percent(0);
  cursor_field->set_caption_text(QString());
  cursor_field->set_value1_color(Qt::white);
  cursor_field->set_value2_color(Qt::white);
  // Small, in the strip above the picture, so it hides none of it.
  QFont small = cursor_field->font();
  small.setPointSize(7);
  cursor_field->setFont(small);
  for (int i = 0; i < 3; ++i) cursor_field->label(i)->setFont(small);
  cursor_field->setGeometry(2, 0, cursor_readout_width, 12);
  // The unit of the axis in Hz too; the label's strip holds the cursor read-out at its right.
  plot->y_axis().set_label("frequency [Hz]");
  lay->addWidget(plot_panel, 1);

  // Expert information.
  expert_panel =
      new CollapsePanel(body_panel, QStringLiteral("cp_koenner"), QStringLiteral("koenner"));
  expert_panel->set_collapse_speed(0);
  expert_panel->set_autosize(true);
  auto* kl = new QHBoxLayout(expert_panel->content());
  kl->setContentsMargins(2, 1, 2, 2);
  expert_info_panel = plain_panel(expert_panel->content(), "p_kinfo");
  auto* il = new QHBoxLayout(expert_info_panel);
  il->setContentsMargins(0, 0, 0, 0);
  memory_field = info_field(expert_info_panel, "sv1", "mem");
  step_field = info_field(expert_info_panel, "sv2", "dt");
  history_field = info_field(expert_info_panel, "sv6", "pos");
  step_field->set_label_percent(12);
  history_field->setMinimumWidth(420);
  history_field->set_label_percent(30);
  il->addWidget(memory_field);
  il->addWidget(step_field);
  il->addWidget(history_field, 1);
  redraw_check = new CheckBox(expert_panel->content(), QStringLiteral("cb_update"),
                              QStringLiteral("redraw(alles)"));
  redraw_check->load_switch = StorageSwitch::off;  // unchecked at every start
  kl->addWidget(expert_info_panel, 1);
  kl->addWidget(redraw_check);
  lay->addWidget(expert_panel);

  connect(palette_choice, &RadioGroup::on_click, this, [this] { on_level_width_changed(); });
  connect(level_width_edit, &NumberEditPair::value1_changed, this,
          [this] { on_level_width_changed(); });
  connect(level_width_edit, &NumberEditPair::value2_changed, this,
          [this] { on_level_width_changed(); });
  connect(inverted_check, &QCheckBox::toggled, this, [this] { on_inverted_check_clicked(); });
  // Width mode, pixel counts and pixel width change the size of the engine's picture, so they go
  // through reset() and not just the colour handler.
  connect(width_mode_choice, &RadioGroup::on_click, this, [this] { reset(); });
  for (NumberEdit* e : {x_pixels_edit, y_pixels_edit, pixel_time_edit})
    connect(e, &NumberEdit::value_changed, this, [this] { reset(); });
  // During a drag the colours alone follow. When the bar reports its change as done,
  // on_level_width_zoom_changed() also renders the view again.
  level_width_zoom->on_zooming = [this](ZoomBar*) { on_level_width_zoom_moved(); };
  level_width_zoom->on_scrolling = [this](ZoomBar*) { on_level_width_zoom_moved(); };
  level_width_zoom->on_changed = [this](ZoomBar*) { on_level_width_zoom_changed(); };
}

// The plot is a child widget and outlives engine_, which goes with the members. release() unhooks
// the drawing first, so a late draw cannot reach an engine that is gone.
SpectrogramFrame::~SpectrogramFrame() {
  release();
}

double SpectrogramFrame::level() const {
  return level_width_edit->value1();
}
// Hides QWidget::width() within this class: here width() is the width of the colour window from 0
// to 100, not a size in pixels. Code that needs the widget's size must write QWidget::width().
double SpectrogramFrame::width() const {
  return level_width_edit->value2();
}

// Sets up the plot, starts the engine and hooks the handlers in. To be called once the frame is
// built and before columns are appended.
void SpectrogramFrame::init() {
  redraw_check->setChecked(false);
  apply_expert_mode();
  resolution_panel->hide();
  // Axis fonts carry the capital delta of the x label as Unicode; nothing to switch.
  plot->set_colour(colour_white);
  plot->setCursor(Qt::CrossCursor);
  // The picture is copied onto the canvas as an image, so the diagram's own curves are not shown.
  for (int n = 0; n < 10; ++n) plot->series_at(n).set_visible(false);
  plot->x_axis().set_grid_lines(false);
  plot->y_axis().set_grid_lines(false);
  plot->set_navx_visible(true);
  plot->set_navx_align(ControlAlign::bottom);
  plot->set_navx_visible_buttons(zoom_buttons);
  plot->set_navy_visible(true);
  plot->set_navy_align(ControlAlign::right);
  plot->set_navy_visible_buttons(zoom_buttons);
  for (Navigator* bar : {&plot->navx(), &plot->navy()}) {
    bar->button(nav_zoom_in)->setToolTip(QStringLiteral("zoom in"));
    bar->button(nav_zoom_out)->setToolTip(QStringLiteral("zoom out"));
  }
  Axis& x = plot->x_axis();
  // The x axis is in seconds; redraw_view() multiplies by 1000 for the engine, which counts in
  // milliseconds.
  x.set_minimum(0);
  x.set_maximum(10);
  x.set_autoscale(true);
  plot->y_axis().set_maximum(10);
  engine_->init();
  // Must follow engine_->init(), because reset() returns without effect while the engine is not
  // ready. It carries the values of the controls into the engine.
  reset();
  // Hooked in last, when the axes are set and the engine has its size, so the first draw that
  // arrives here finds both prepared.
  plot->on_after_draw = [this](Diagram*) { on_plot_drawn(); };
  plot->on_databox_mouse_move = [this](DiagramArea, Qt::MouseButtons, Qt::KeyboardModifiers, int x,
                                       int y) { on_plot_data_mouse_moved(x, y); };
  plot->installEventFilter(this);
}

// Unhooks the plot before the engine lets go of its data. engine_ itself is kept, so after an
// explicit call the destructor runs through here again.
void SpectrogramFrame::release() {
  if (!engine_) return;
  plot->on_after_draw = nullptr;
  engine_->release();
}

// Shows or hides the expert controls according to st_. No signal tells of a change of the mode;
// redraw_view() calls this instead, so the change takes effect at the next redraw.
void SpectrogramFrame::apply_expert_mode() {
  const bool expert = st_.expert_mode;
  // isVisibleTo() asks whether the panel would show if the frame did. isVisible() would be false
  // in a hidden frame whatever the panel's own state, and would not serve for the comparison.
  if (expert_panel->isVisibleTo(this) != expert) expert_panel->setVisible(expert);
  if (expert_hint_label->isVisibleTo(this) != expert) expert_hint_label->setVisible(expert);
  if (pixel_time_edit->isVisibleTo(this) != expert) pixel_time_edit->setVisible(expert);
}

// Carries the resolution controls into the engine and then applies the colours again. Does nothing
// before init().
void SpectrogramFrame::reset() {
  if (!engine_ || !engine_->ready()) return;
  // Keeps an index outside the three items, such as -1 for no choice, from becoming an enum value
  // that does not exist.
  const int32_t mode = std::clamp(width_mode_choice->item_index(), 0, 2);
  engine_->width_mode = static_cast<SpectrogramWidthMode>(mode);
  x_pixels_edit->setEnabled(engine_->width_mode == SpectrogramWidthMode::fix);
  level_width_zoom->set_total_min(0);
  level_width_zoom->set_total_max(100);
  level_width_zoom->setToolTip(QStringLiteral("level / width"));
  // The edit accepts up to 100000, so the count is limited to spectrogram_max_columns before it is
  // passed on.
  const double w = std::min(x_pixels_edit->value(), static_cast<double>(spectrogram_max_columns));
  engine_->resize(y_pixels_edit->rounded_value(), static_cast<int32_t>(w),
                  pixel_time_edit->value());
  colour_bar->setFixedHeight(level_width_zoom->height());
  on_level_width_changed();
  // Brings the scales in line with the check box, whose state may have been set while no handler
  // could apply it. When both agree already, nothing happens.
  on_inverted_check_clicked();
}

// Reads palette, level and width, brings edit and zoom bar into agreement, and puts the new colour
// table on the present view. Level is the lower end of the window: level 20 and width 50 set the
// zoom bar from 20 to 70.
void SpectrogramFrame::on_level_width_changed() {
  if (syncing_zoom_) return;
  const double l = level();
  double w = width();
  spectrogram_level_width(l, w);
  // Writing to the edit and the bar triggers their change handlers, which lead back here; the flag
  // turns those calls away.
  syncing_zoom_ = true;
  // spectrogram_level_width() may have corrected w; the edit is written just in that case.
  if (w != width()) level_width_edit->set_value2(w);
  level_width_zoom->set_start(l);
  level_width_zoom->set_finish(l + w);
  level_width_zoom->update();
  syncing_zoom_ = false;
  if (!engine_ || !engine_->ready()) return;
  // Takes the width before the level, the reverse of the order in the edit.
  engine_->scales.select(palette_choice->item_index(), round_even_i32(w), round_even_i32(l));
  view_image_.set_colour_table(engine_->scales.argb_table());
  // The view holds colour indices, so a new table recolours it and the engine need not render it
  // again.
  show_view_on_canvas();
  colour_bar->update();
}

void SpectrogramFrame::on_inverted_check_clicked() {
  if (!engine_) return;
  // invert() switches over and does not set a state, so it is called just when check box and
  // scales differ. Two calls of reset() with the box checked thus invert once and not back again.
  if (inverted_check->isChecked() != engine_->scales.inverted()) {
    engine_->scales.invert();
    on_level_width_changed();
  }
}

void SpectrogramFrame::on_inverted_check_pressed(Qt::MouseButton button,
                                                 Qt::KeyboardModifiers keys) {
  // Control must be the one modifier held among the four in the mask: Control with Shift does
  // nothing. Other flags, such as the keypad's, are masked out and do not matter.
  if (button == Qt::RightButton &&
      (keys & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) ==
          Qt::ControlModifier)
    resolution_panel->setVisible(!resolution_panel->isVisible());
  body_panel->layout()->activate();
}

// Carries the ends of the zoom bar into the edit as whole numbers. A bar from 20.4 to 70.6 gives
// level 20 and width 50, the rounded 50.2; on_level_width_changed() then sets the bar to 20 and
// 70.
void SpectrogramFrame::on_level_width_zoom_moved() {
  if (syncing_zoom_) return;
  const double l = std::round(level_width_zoom->start());
  const double w = std::round(level_width_zoom->finish() - level_width_zoom->start());
  level_width_zoom->setToolTip(QString());
  // Without the flag, the new level would at once be applied together with the old width and would
  // move the bar under the user's hand. Both values are written first and applied once below.
  syncing_zoom_ = true;
  level_width_edit->set_value1(l);
  level_width_edit->set_value2(w);
  syncing_zoom_ = false;
  on_level_width_changed();
}

void SpectrogramFrame::on_level_width_zoom_changed() {
  if (syncing_zoom_) return;
  on_level_width_zoom_moved();
  redraw_view(true);
}

// Fills the bar from left to right with the colours of the scale, in strips of w / scale_top_index
// pixels.
void SpectrogramFrame::paint_colour_bar(QPainter& p, int32_t w, int32_t h) {
  for (int32_t q = 0; q <= scale_top_index; ++q) {
    const int32_t a = round_even_i32(static_cast<double>(q) * w / scale_top_index);
    // The same formula as the left edge of the next colour, so rounding leaves no gap between
    // strips. In a bar with fewer pixels than colours some strips round to zero width; they get
    // one pixel and the next colour may paint over it.
    const int32_t b = round_even_i32(static_cast<double>(q + 1) * w / scale_top_index);
    p.fillRect(a, 0, std::max(1, b - a), h, QColor::fromRgb(engine_->scales.colour(q)));
  }
}

// Passes the scale to the engine in Hz and sets the y axis to the full range in the shown unit.
// With 512 rows, a step of 2, an offset of 0 and a factor of 0.5, the range of 0 to 1024 Hz shows
// as 0 to 512.
void SpectrogramFrame::set_scale(int32_t rows, float step, float offset, float ref, float lo,
                                 float hi) {
  engine_->set_scale(rows, step, offset, ref, lo, hi);
  Axis& y = plot->y_axis();
  y.set_minimum(static_cast<double>(round_even(offset)) * y_per_hz_);
  y.set_maximum(static_cast<double>(round_even(rows * static_cast<double>(step) + offset)) *
                y_per_hz_);
}

// Changes the unit of the y axis by its factor to Hz, while the engine goes on in Hz. A factor of
// 1 means Hz and brings back the label kept from before, whatever label is passed.
void SpectrogramFrame::set_y_scale(double per_hz, const std::string& label) {
  // Written as a negation so that NaN is refused too, since a comparison with NaN is false. Zero
  // would make the divisions by y_per_hz_ in redraw_view() meaningless.
  if (!(per_hz > 0) || !std::isfinite(per_hz)) return;
  Axis& y = plot->y_axis();
  if (per_hz == y_per_hz_ && y.label() == label) return;
  // Kept while the axis still shows Hz, before the label is replaced below.
  if (y_per_hz_ == 1.0) hz_label_ = y.label();
  // Relative to the present unit, so the same stretch of frequencies stays in view, zoomed or not.
  // From factor 1 to 0.5, an axis of 0 to 1000 becomes 0 to 500; a further change to 0.25 has the
  // ratio 0.5 and gives 0 to 250.
  const double ratio = per_hz / y_per_hz_;
  y_per_hz_ = per_hz;
  y.set_label(per_hz == 1.0 ? hz_label_ : label);
  y.set_minimum(y.minimum() * ratio);
  y.set_maximum(y.maximum() * ratio);
  plot->redraw();
}

// The engine gets the column even while the frame is hidden, so the history has no gap; just the
// drawing is skipped.
void SpectrogramFrame::append_column(const double* column, int32_t count, double dt_ms) {
  last_dt_ms_ = dt_ms;
  engine_->add(column, count, dt_ms);
  if (isVisible()) redraw_view(redraw_check->isChecked());
}

// Copies the last rendered view with its present colours onto the canvas, then lets on_paint_marks
// draw over it. The marks have to be painted anew each time, as the picture covers them.
void SpectrogramFrame::show_view_on_canvas() {
  const QImage& img = view_image_.wrap(engine_->view());
  if (img.isNull()) return;
  blit_indexed(img, plot->canvas(), 0, 0);
  // The block ends the painter before the canvas is shown, so that none is still active on it.
  if (on_paint_marks) {
    QPainter p(&plot->canvas());
    on_paint_marks(p);
  }
  plot->show_canvas();
}

// Renders the part of the history that the axes cover; rebuild is passed on to update_view().
// Needs init() to have run and does nothing further until the engine holds some time.
void SpectrogramFrame::redraw_view(bool rebuild) {
  apply_expert_mode();
  if (!engine_->ready() || engine_->total_ms() <= 0) return;
  const Axis& x = plot->x_axis();
  const Axis& y = plot->y_axis();
  // Turns the axis limits back into the engine's units, the maximum ahead of the minimum. An x
  // axis of 0 to 10 s becomes 0 to 10000 ms, and 500 on a y axis with the factor 0.5 becomes 1000
  // Hz.
  if (engine_->update_view(rebuild, plot->databox_width(), plot->databox_height(),
                           y.maximum() / y_per_hz_, y.minimum() / y_per_hz_, x.maximum() * 1000.0,
                           x.minimum() * 1000.0)) {
    // Set before the view is wrapped into an image, which takes its colours from this table.
    view_image_.set_colour_table(engine_->scales.argb_table());
    show_view_on_canvas();
  }
  refresh_info();
}

void SpectrogramFrame::refresh_info() {
  if (!st_.expert_mode) return;
  const SpectrogramInfoTexts t =
      spectrogram_info_texts(engine_->stats(), last_dt_ms_, ui_decimal_separator());
  memory_field->set_value1_text(QString::fromStdString(t.memory));
  step_field->set_value1_text(QString::fromStdString(t.step));
  history_field->set_value1_text(QString::fromStdString(t.history));
  history_field->set_value2_text(QString::fromStdString(t.view));
}

void SpectrogramFrame::place_cursor_readout() {
  // In the strip of the y label, right-aligned over the picture: clear of the label (drawn from
  // the left), of the tick numbers (beside the picture) and of the picture itself.
  const DiagramPlacement& pl = plot->placement();
  // The placement is in pixels of the drawing area, while the read-out is a child of the plot; the
  // offset between the two is added.
  const QPoint origin = plot->drawing_area()->mapTo(plot, QPoint(0, 0));
  const int h = std::max(12, pl.ylabel.height());
  // For a picture from 60 to 700 the read-out starts at 530. In a narrow one from 60 to 200 it
  // would start at 30, among the tick numbers, so it is held at 60 instead.
  const int x = std::max(pl.databox.left, pl.databox.right - cursor_readout_width);
  const QRect at(origin.x() + x, origin.y() + pl.ylabel.top, cursor_readout_width, h);
  // This runs at each draw of the plot, so the field is moved just when its place has changed.
  if (cursor_field->geometry() != at) cursor_field->setGeometry(at);
}

void SpectrogramFrame::on_plot_drawn() {
  place_cursor_readout();
  // Should drawing the view make the plot draw once more, the nested call places the read-out and
  // stops here instead of recursing.
  if (in_after_draw_) return;
  in_after_draw_ = true;
  redraw_view(true);
  in_after_draw_ = false;
}

void SpectrogramFrame::on_plot_resized() {
  place_cursor_readout();
  redraw_view(true);
}

// Writes the position under the cursor beside the label and also as the caption of the history
// field in the expert panel. The y value is in the unit the axis shows, not necessarily Hz.
void SpectrogramFrame::on_plot_data_mouse_moved(int px, int py) {
  double x = 0, y = 0;
  plot->pixel_to_value(px, py, x, y);
  const char sep = ui_decimal_separator();
  const QString xt = QString::fromStdString(spectrogram_cursor_text("x", x, sep));
  const QString yt = QString::fromStdString(spectrogram_cursor_text("y", y, sep));
  cursor_field->set_value1_text(xt);
  cursor_field->set_value2_text(yt);
  history_field->set_caption_text(xt + QStringLiteral(" ") + yt);
}

// Listens to the check box and the plot without taking their events: the base class decides on the
// result, so a click still reaches the box and a resize the plot.
bool SpectrogramFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == inverted_check && event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    on_inverted_check_pressed(me->button(), me->modifiers());
  } else if (watched == plot && event->type() == QEvent::Resize) {
    on_plot_resized();
  }
  return StoredFrame::eventFilter(watched, event);
}

}  // namespace orv
