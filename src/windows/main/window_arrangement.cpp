#include "windows/main/window_arrangement.h"

#include <algorithm>

namespace orv {

int32_t visible_windows(const std::array<bool, measurement_window_count>& visible) {
  int32_t n = 0;
  for (int32_t k = 0; k < measurement_window_count; ++k)
    if (visible[static_cast<size_t>(k)] && docked_window(static_cast<MeasurementWindow>(k))) ++n;
  return n;
}

Arrangement arrange_windows(const ArrangementInput& in) {
  Arrangement out;
  if (!in.fixed || in.area.width <= 0 || in.area.height <= 0) return out;
  const int32_t a = visible_windows(in.visible);
  const WindowLayout l = window_layout(true, a, in.main_height, in.area.width, in.area.height);
  // A maximised main window keeps the screen while no measurement window needs room below it.
  out.main_to_normal = in.main_maximised && l.shrink_main;
  if (in.main_maximised && !out.main_to_normal) return out;
  // The windows below start where the main window really ends.
  const int32_t main_h = std::clamp(std::max(l.main_height, in.main_min_height), 0, in.area.height);
  out.main = {true, in.can_place, {in.area.left, in.area.top, in.area.width, main_h}};
  if (a == 0) return out;

  const auto shown = [&](MeasurementWindow w) { return in.visible[static_cast<size_t>(w)]; };
  const int32_t w = l.window_width;
  const DockedWindows d = docked_windows(in.area.width, in.area.height, main_h,
                                         shown(MeasurementWindow::spectrogram) ? w : 0,
                                         shown(MeasurementWindow::pulse) ? w : 0);
  const auto place = [&](MeasurementWindow which, PanelRect r) {
    if (!shown(which)) return;
    r.left += in.area.left;
    r.top += in.area.top;
    out.windows[static_cast<size_t>(which)] = {true, in.can_place, r};
  };
  place(MeasurementWindow::spectrogram, d.spectrogram);
  place(MeasurementWindow::section, d.section);
  place(MeasurementWindow::pulse, d.pulse);
  return out;
}

}  // namespace orv
