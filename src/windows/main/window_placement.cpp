#include "windows/main/window_placement.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>

#include "components/stored_form.h"
#include "components/window_geometry.h"

namespace orv {

PanelRect available_area() {
  const WinRect a = current_screen().available();
  return {a.left, a.top, a.width, a.height};
}

bool window_system_places_windows() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

// Title bar and borders as apply_window_target counts them: a form takes the best margins known
// (the real frame arrives only after the window is mapped; until then frameGeometry() equals the
// client rectangle), so a height read here and applied there comes back the same.
int32_t frame_extra_height(const QWidget* w) {
  if (const auto* form = qobject_cast<const StoredForm*>(w)) {
    const FrameMargins m = form->frame_margins();
    return m.top + m.bottom;
  }
  return w->frameGeometry().height() - w->height();
}

}  // namespace

int32_t frame_height(const QWidget* w) {
  return w->height() + frame_extra_height(w);
}

int32_t minimum_frame_height(const QWidget* w) {
  const int client = std::max(w->minimumHeight(), w->minimumSizeHint().height());
  return client + frame_extra_height(w);
}

void apply_window_target(QWidget* w, const WindowTarget& t, int32_t keep_client_height) {
  if (!w || !t.apply) return;
  const WinRect frame = fit_frame({t.frame.left, t.frame.top, t.frame.width, t.frame.height},
                                  current_screen().available());
  auto* form = qobject_cast<StoredForm*>(w);
  if (form && t.move) {
    const WinRect area = current_screen().available();
    form->place([frame, keep_client_height, area](const FrameMargins& m) {
      WinRect c = client_of(frame, m);
      if (keep_client_height > 0)
        c.height = std::min(keep_client_height, area.top + area.height - c.top - m.bottom);
      return c;
    });
    return;
  }
  FrameMargins m;
  if (form) {
    m = form->frame_margins();
  } else {
    const QRect f = w->frameGeometry(), g = w->geometry();
    m = {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
  }
  const WinRect c = client_of(frame, m);
  const QSize size(std::max(1, c.width), std::max(1, c.height));
  if (w->size() != size) w->resize(size);
  const QPoint pos(frame.left, frame.top);
  if (t.move && w->pos() != pos) w->move(pos);
}

}  // namespace orv
