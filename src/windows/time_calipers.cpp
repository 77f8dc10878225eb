#include "windows/time_calipers.h"

#include <QLabel>
#include <algorithm>

#include "components/diax.h"

namespace orv {

TimeCalipers::TimeCalipers(Tdiax_n0& dia, std::function<double()> per_hz,
                           std::function<bool()> velocity, Redraw redraw)
    : QObject(&dia),
      dia_(dia),
      per_hz_(std::move(per_hz)),
      velocity_(std::move(velocity)),
      redraw_(std::move(redraw)) {
  l_calipers = new QLabel(dia_.drawing_area());
  l_calipers->setObjectName(QStringLiteral("l_calipers"));
  l_calipers->setAutoFillBackground(true);
  QPalette pal = l_calipers->palette();
  pal.setColor(QPalette::Window, QColor(255, 255, 255, 230));
  pal.setColor(QPalette::WindowText, QColor(128, 0, 128));
  l_calipers->setPalette(pal);
  QFont small = l_calipers->font();
  small.setPointSize(8);
  l_calipers->setFont(small);
  l_calipers->hide();
  dia_.OnDatenMouseUp = [this](DiaxArea, Qt::MouseButton button, Qt::MouseButtons held,
                               Qt::KeyboardModifiers keys, int x, int y) {
    if (held == Qt::NoButton) mouse_up(button, keys, x, y);
  };
}

void TimeCalipers::mouse_up(Qt::MouseButton button, Qt::KeyboardModifiers keys, int x, int y) {
  if (keys & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) return;
  if (button == Qt::LeftButton) {
    double vx = 0, vy = 0;
    dia_.pixel_to_value(x, y, vx, vy);
    time_caliper_click(state_, vx, vy / per_hz_());
  } else if (button == Qt::RightButton) {
    state_ = TimeCaliperState{};
  } else {
    return;
  }
  if (redraw_) redraw_(button, x, y);
  update_text();
}

void TimeCalipers::lines(
    const std::function<void(TColor, double, double, double, double)>& line) const {
  const TAchse& x = dia_.x_Achse();
  const TAchse& y = dia_.y_Achse();
  const double k = per_hz_();
  const auto cross = [&](TColor c, double t, double hz) {
    line(c, t, y.Minimum(), t, y.Maximum());
    line(c, x.Minimum(), hz * k, x.Maximum(), hz * k);
  };
  if (state_.f.a_set) cross(clFuchsia, state_.a_s, state_.f.a_hz);
  if (state_.f.b_set) cross(clPurple, state_.b_s, state_.f.b_hz);
}

void TimeCalipers::update_text() {
  const std::string t = time_caliper_text(state_, per_hz_(), velocity_(), dia_.decimal_separator());
  if (t.empty()) {
    l_calipers->hide();
    return;
  }
  const QString q = QString::fromStdString(t);
  if (l_calipers->text() != q) l_calipers->setText(q);
  l_calipers->adjustSize();
  const DiaxPlacement& p = dia_.placement();
  l_calipers->move(std::max(p.databox.left, p.databox.right - l_calipers->width() - 4),
                   p.databox.top + 4);
  l_calipers->show();
  l_calipers->raise();
}

}  // namespace orv
