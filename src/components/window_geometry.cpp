#include "components/window_geometry.h"

#include <algorithm>

namespace orv {

WinRect frame_of(const WinRect& c, const FrameMargins& m) {
  return {c.left - m.left, c.top - m.top, c.width + m.left + m.right, c.height + m.top + m.bottom};
}

WinRect client_of(const WinRect& f, const FrameMargins& m) {
  return {f.left + m.left, f.top + m.top, std::max(0, f.width - m.left - m.right),
          std::max(0, f.height - m.top - m.bottom)};
}

WinRect fit_frame(const WinRect& frame, const WinRect& a, int32_t min_width, int32_t min_height) {
  if (a.width <= 0 || a.height <= 0) return frame;
  WinRect f = frame;
  if (f.width > a.width) f.width = std::max(a.width, min_width);
  if (f.height > a.height) f.height = std::max(a.height, min_height);
  // Right and bottom edges first, so that a frame that still does not fit keeps its title bar
  // and left edge on the screen.
  if (f.left + f.width > a.left + a.width) f.left = a.left + a.width - f.width;
  if (f.top + f.height > a.top + a.height) f.top = a.top + a.height - f.height;
  if (f.left < a.left) f.left = a.left;
  if (f.top < a.top) f.top = a.top;
  return f;
}

WinRect fit_stored_geometry(const StoredGeometry& g, const FrameMargins& m, const WinRect& a,
                            int32_t min_client_width, int32_t min_client_height) {
  const WinRect frame{g.frame_left, g.frame_top, g.client_width + m.left + m.right,
                      g.client_height + m.top + m.bottom};
  const int32_t min_w = min_client_width > 0 ? min_client_width + m.left + m.right : 0;
  const int32_t min_h = min_client_height > 0 ? min_client_height + m.top + m.bottom : 0;
  return client_of(fit_frame(frame, a, min_w, min_h), m);
}

WinRect dock_top(int32_t client_height, const FrameMargins& m, const WinRect& a) {
  const WinRect frame{a.left, a.top, a.width, client_height + m.top + m.bottom};
  return client_of(fit_frame(frame, a), m);
}

}  // namespace orv
