#include "windows/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace orv {

namespace {

std::function<PanelRect()>& area_source() {
  static std::function<PanelRect()> source;
  return source;
}

}  // namespace

PanelRect available_area(const QWidget* w) {
  if (area_source()) return area_source()();
  QScreen* s = w ? w->screen() : nullptr;
  if (!s) s = QGuiApplication::primaryScreen();
  if (!s) return {};
  const QRect r = s->availableGeometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

void set_available_area_source(std::function<PanelRect()> source) {
  area_source() = std::move(source);
}

bool window_system_places_windows() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

int32_t frame_height(const QWidget* w) {
  return w->frameGeometry().height();
}

int32_t minimum_frame_height(const QWidget* w) {
  const int client = std::max(w->minimumHeight(), w->minimumSizeHint().height());
  return client + (w->frameGeometry().height() - w->height());
}

void apply_window_target(QWidget* w, const WindowTarget& t) {
  if (!w || !t.apply) return;
  // The target is a frame rectangle; resize takes the client size, move the frame position.
  const int extra_w = w->frameGeometry().width() - w->width();
  const int extra_h = w->frameGeometry().height() - w->height();
  const QSize size(std::max(1, t.frame.width - extra_w), std::max(1, t.frame.height - extra_h));
  if (w->size() != size) w->resize(size);
  const QPoint pos(t.frame.left, t.frame.top);
  if (t.move && w->pos() != pos) w->move(pos);
}

}  // namespace orv
