#include "windows/spectrum_calipers.h"

#include <QLabel>

#include "components/diaxn.h"
#include "windows/main_plots.h"

namespace orv {

SpectrumCalipers::SpectrumCalipers(TDiaxn& pia_fft, MainPlots& plots)
    : QObject(&pia_fft), fft_(pia_fft), plots_(plots) {
  l_calipers = new QLabel(fft_.drawing_area());
  l_calipers->setObjectName(QStringLiteral("l_calipers"));
  l_calipers->setAutoFillBackground(true);
  QPalette pal = l_calipers->palette();
  pal.setColor(QPalette::Window, QColor(255, 255, 255, 230));
  pal.setColor(QPalette::WindowText, QColor(128, 0, 128));
  l_calipers->setPalette(pal);
  l_calipers->hide();
  plots_after_draw_ = fft_.OnAfterDraw;
  fft_.OnAfterDraw = [this](Tdiax_n0* sender) { after_draw(sender); };
  fft_.OnDatenMouseUp = [this](DiaxArea, Qt::MouseButton button, Qt::MouseButtons held,
                               Qt::KeyboardModifiers, int x,
                               int y) { mouse_up(button, held, x, y); };
}

// Destroyed with the plot: its handlers go with it (the main window clears them first).
SpectrumCalipers::~SpectrumCalipers() = default;

void SpectrumCalipers::mouse_up(Qt::MouseButton button, Qt::MouseButtons held, int x, int y) {
  if (held != Qt::NoButton) {
    chord_ = true;  // the other button is still down
    return;
  }
  if (chord_ || fft_.ruler().on) {
    chord_ = false;
    return;
  }
  if (button == Qt::LeftButton) {
    double vx = 0, vy = 0;
    fft_.pixel_to_value(x, y, vx, vy);
    caliper_click(state_, vx / plots_.x_scale());
  } else if (button == Qt::RightButton) {
    caliper_clear(state_);
  } else {
    return;
  }
  fft_.draw_now();
}

void SpectrumCalipers::after_draw(Tdiax_n0* sender) {
  if (plots_after_draw_) plots_after_draw_(sender);
  const TAchse& y = fft_.y_Achse();
  const double k = plots_.x_scale();
  if (state_.a_set)
    fft_.draw_line(clFuchsia, state_.a_hz * k, y.Minimum(), state_.a_hz * k, y.Maximum());
  if (state_.b_set)
    fft_.draw_line(clPurple, state_.b_hz * k, y.Minimum(), state_.b_hz * k, y.Maximum());
  update_text();
}

void SpectrumCalipers::update_text() {
  const std::string t =
      caliper_text(state_, plots_.x_scale(), plots_.velocity_scale(), fft_.decimal_separator());
  if (t.empty()) {
    l_calipers->hide();
    return;
  }
  const QString q = QString::fromStdString(t);
  if (l_calipers->text() != q) l_calipers->setText(q);
  l_calipers->adjustSize();
  const DiaxPlacement& p = fft_.placement();
  l_calipers->move(p.databox.left + 4, p.databox.top + 4);
  l_calipers->show();
  l_calipers->raise();
}

}  // namespace orv
