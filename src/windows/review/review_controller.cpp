#include "windows/review/review_controller.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QSlider>
#include <QToolButton>
#include <algorithm>

#include "components/decimal_separator.h"
#include "components/navigating_diagram.h"
#include "run/measurement_state.h"
#include "run/review_ring.h"
#include "shell/languages.h"
#include "windows/common/main_plots.h"

namespace orv {

namespace {

constexpr int32_t page_blocks = 10;

QToolButton* bar_button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromUtf8(text));
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

ReviewController::ReviewController(QWidget& window, MeasurementState& st,
                                   const ReviewRing& kept_blocks, MainPlots& plots,
                                   NavigatingDiagram& raw_signal_plot,
                                   NavigatingDiagram& spectrum_plot,
                                   std::function<void()> show_values)
    : QObject(&window),
      st_(st),
      kept_blocks_(kept_blocks),
      show_values_(std::move(show_values)),
      plots_(plots),
      raw_plot_(raw_signal_plot),
      spectrum_plot_(spectrum_plot),
      live_samples_(std::make_unique<SpecArray>()),
      live_raw_(std::make_unique<SpecArray>()),
      live_smooth_(std::make_unique<SpecArray>()) {
  review_panel = new QFrame(&window);
  review_panel->setObjectName(QStringLiteral("p_review"));
  auto* h = new QHBoxLayout(review_panel);
  h->setContentsMargins(4, 0, 4, 0);
  h->setSpacing(2);
  review_first_button = bar_button(review_panel, "b_reviewfirst", "\u21e4");
  review_back_button = bar_button(review_panel, "b_reviewback", "\u25c0");
  review_slider = new QSlider(Qt::Horizontal, review_panel);
  review_slider->setObjectName(QStringLiteral("sl_review"));
  review_slider->setFocusPolicy(Qt::NoFocus);
  review_forward_button = bar_button(review_panel, "b_reviewforward", "\u25b6");
  review_last_button = bar_button(review_panel, "b_reviewlast", "\u21e5");
  review_time_label = new QLabel(review_panel);
  review_time_label->setObjectName(QStringLiteral("l_reviewtime"));
  review_time_label->setMinimumWidth(230);
  for (QWidget* w : std::initializer_list<QWidget*>{review_first_button, review_back_button,
                                                    review_slider, review_forward_button,
                                                    review_last_button, review_time_label})
    h->addWidget(w, w == review_slider ? 1 : 0);
  review_panel->setFixedHeight(review_panel->sizeHint().height());
  review_panel->hide();

  connect(review_first_button, &QToolButton::clicked, this, [this] { show_block(0); });
  connect(review_back_button, &QToolButton::clicked, this, [this] { step(-1); });
  connect(review_forward_button, &QToolButton::clicked, this, [this] { step(1); });
  connect(review_last_button, &QToolButton::clicked, this,
          [this] { show_block(ring().size() - 1); });
  connect(review_slider, &QSlider::valueChanged, this, [this](int v) {
    if (v != index_) show_block(v);
  });
  const std::pair<int, int32_t> keys[] = {{Qt::Key_Left, -1},
                                          {Qt::Key_Right, 1},
                                          {Qt::Key_PageUp, -page_blocks},
                                          {Qt::Key_PageDown, page_blocks},
                                          {Qt::Key_Home, INT32_MIN},
                                          {Qt::Key_End, INT32_MAX}};
  for (const auto& [key, blocks] : keys) {
    auto* s = new QShortcut(QKeySequence(key), &window);
    s->setContext(Qt::WindowShortcut);
    const int32_t b = blocks;
    connect(s, &QShortcut::activated, this, [this, b] {
      if (!review_panel->isVisible()) return;
      if (b == INT32_MIN)
        show_block(0);
      else if (b == INT32_MAX)
        show_block(ring().size() - 1);
      else
        step(b);
    });
  }
}

ReviewController::~ReviewController() = default;

const ReviewRing& ReviewController::ring() const {
  return kept_blocks_;
}

bool ReviewController::reviewable() const {
  const bool frozen = st_.running ? st_.paused : st_.have_data;
  return frozen && ring().size() > 0 && ring().blocklen() == st_.blocklen;
}

void ReviewController::apply_language() {
  const std::string text = lang_text(LangRow::review);
  if (!text.empty()) caption_ = QString::fromStdString(text);
  update_time_label();
}

void ReviewController::state_changed() {
  const bool r = reviewable();
  if (!r) leave();
  if (review_panel->isVisible() != r) review_panel->setVisible(r);
  if (!r) return;
  const QSignalBlocker block(review_slider);
  review_slider->setRange(0, ring().size() - 1);
  review_slider->setValue(active_ ? index_ : ring().size() - 1);
  update_time_label();
}

void ReviewController::step(int32_t blocks) {
  const int32_t from = active_ ? index_ : ring().size() - 1;
  show_block(from + blocks);
}

void ReviewController::show_block(int32_t i) {
  if (!reviewable()) return;
  const ReviewRing& r = ring();
  i = std::clamp(i, 0, r.size() - 1);
  const auto n = static_cast<size_t>(r.blocklen());
  if (!active_) {
    std::copy_n(st_.samples_mv.begin(), 2 * n, live_samples_->begin());
    std::copy_n(st_.spec_raw.begin(), n, live_raw_->begin());
    std::copy_n(st_.spec_smooth.begin(), n, live_smooth_->begin());
    live_fmax_ = st_.fmax_hz;
    live_fmean_ = st_.fmean_hz;
    active_ = true;
  }
  index_ = i;
  const ReviewEntry& e = r.entry(i);
  std::copy_n(r.samples(i), 2 * n, st_.samples_mv.begin());
  std::copy_n(r.spec_raw(i), n, st_.spec_raw.begin());
  std::copy_n(r.spec_smooth(i), n, st_.spec_smooth.begin());
  st_.fmax_hz = e.row.fmax_hz;
  st_.fmean_hz = e.row.fmean_hz;
  redraw();
  send_cursor(r.entry(r.size() - 1).time_s - e.time_s);
  ReviewRing::texts_to_view(e.texts, values_);
  show_values_();
  {
    const QSignalBlocker block(review_slider);
    review_slider->setValue(i);
  }
  update_time_label();
}

void ReviewController::leave() {
  if (!active_) return;
  const auto n = static_cast<size_t>(st_.blocklen);
  std::copy_n(live_samples_->begin(), 2 * n, st_.samples_mv.begin());
  std::copy_n(live_raw_->begin(), n, st_.spec_raw.begin());
  std::copy_n(live_smooth_->begin(), n, st_.spec_smooth.begin());
  st_.fmax_hz = live_fmax_;
  st_.fmean_hz = live_fmean_;
  active_ = false;
  index_ = -1;
  redraw();
  send_cursor(-1);
  show_values_();
}

void ReviewController::redraw() {
  // Drawn at once, whatever the plots' refresh interval; the raw plot's zero line on top.
  plots_.plot_block(st_);
  raw_plot_.draw_now();
  plots_.raw_zero_line();
  spectrum_plot_.draw_now();
}

void ReviewController::send_cursor(double back_s) {
  for (const CursorSink& sink : cursor_sinks_) sink(back_s);
}

QString ReviewController::shown_block() const {
  if (!active_) return QString();
  const ReviewRing& r = ring();
  QString t = QString::number(r.entry(index_).time_s, 'f', 2);
  const char sep = ui_decimal_separator();
  if (sep != '.') t.replace(QLatin1Char('.'), QLatin1Char(sep));
  return QStringLiteral("reviewed block %1 of %2, at %3 s").arg(index_ + 1).arg(r.size()).arg(t);
}

void ReviewController::update_time_label() {
  const ReviewRing& r = ring();
  if (r.size() == 0) {
    review_time_label->clear();
    return;
  }
  const int32_t i = active_ ? index_ : r.size() - 1;
  QString t = QString::number(r.entry(i).time_s, 'f', 2);
  const char sep = ui_decimal_separator();
  if (sep != '.') t.replace(QLatin1Char('.'), QLatin1Char(sep));
  review_time_label->setText(
      QStringLiteral("%1  %2 s   (%3 / %4)").arg(caption_, t).arg(i + 1).arg(r.size()));
}

}  // namespace orv
