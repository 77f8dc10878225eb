#pragma once
// Freeze and review: while a measurement is paused, or after it stopped, the review bar under
// the plots (and the keys Left/Right, PgUp/PgDn, Home/End) step through the blocks the
// measurement kept. The raw plot, the spectrum with its f-max and f-mean lines and the value
// fields then show the chosen block, the bar its time. The block's data are put into the
// measurement state for the plots; the live block is saved on the first step and put back
// before the measurement continues or starts again.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/spec_array.h"
#include "components/diagram_fwd.h"
#include "run/status_view.h"

class QFrame;
class QLabel;
class QShortcut;
class QSlider;
class QToolButton;
class QWidget;

namespace orv {

class MainPlots;
class ReviewRing;
struct MeasurementState;

class ReviewController : public QObject {
  Q_OBJECT
 public:
  // window: holds the review bar (placed by the caller) and the keys; kept_blocks: the blocks
  // the measurement kept; show_values: the window's value fields again, from values() while
  // reviewing, from the live view after.
  ReviewController(QWidget& window, MeasurementState& st, const ReviewRing& kept_blocks,
                   MainPlots& plots, NavigatingDiagram& raw_signal_plot,
                   NavigatingDiagram& spectrum_plot, std::function<void()> show_values);
  ~ReviewController() override;

  // After every change of the measurement state: shows the bar when there is something to
  // review, leaves review otherwise.
  void state_changed();
  // Back to the live block (before the measurement continues or starts).
  void leave();

  // Shows kept block i (0 = oldest); clamped. Enters review when needed.
  void show_block(int32_t i);
  void step(int32_t blocks);
  bool active() const { return active_; }
  int32_t index() const { return index_; }
  // The value texts of the shown block (valid while active).
  const ValuesView& values() const { return values_; }
  // Which block the window shows, for what is exported of it: "reviewed block 57 of 120, at
  // 14.25 s"; empty while the live block is shown.
  QString shown_block() const;
  void apply_language();

  // Windows that mark the shown block's time get it as seconds before the newest kept block;
  // a negative value removes the mark (review left).
  using CursorSink = std::function<void(double back_s)>;
  void add_cursor_sink(CursorSink sink) { cursor_sinks_.push_back(std::move(sink)); }

  QFrame* review_panel;
  QToolButton* review_first_button;
  QToolButton* review_back_button;
  QSlider* review_slider;
  QToolButton* review_forward_button;
  QToolButton* review_last_button;
  QLabel* review_time_label;

 private:
  bool reviewable() const;
  const ReviewRing& ring() const;
  void update_time_label();
  void redraw();
  void send_cursor(double back_s);

  MeasurementState& st_;
  const ReviewRing& kept_blocks_;
  std::function<void()> show_values_;
  MainPlots& plots_;
  NavigatingDiagram& raw_plot_;
  NavigatingDiagram& spectrum_plot_;
  bool active_ = false;
  int32_t index_ = -1;
  ValuesView values_;
  // The live block while reviewing.
  std::unique_ptr<SpecArray> live_samples_, live_raw_, live_smooth_;
  double live_fmax_ = 0, live_fmean_ = 0;
  QString caption_ = QStringLiteral("review");
  std::vector<CursorSink> cursor_sinks_;
};

}  // namespace orv
