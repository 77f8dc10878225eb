#pragma once
// Where the main window and the measurement windows go, as plain numbers (no Qt, no screen),
// so the rules are tested against any available area.
//
// "Fixed" mode docks the windows inside the screen's available area: the main window across the
// top, the spectrogram window at the left and the pulse window at the right below it, the
// 10-second section window in the rest. With a > 0 measurement windows visible, a main window
// higher than two thirds of the area gets half its height, and every visible measurement window
// one a-th of its width (the section window also takes the pixels the division leaves). Without
// "fixed" every window stays where it is. Where the window system does not let a program place
// its windows (Wayland), only the sizes are applied.
#include <array>
#include <cstdint>

#include "windows/common/main_rules.h"

namespace orv {

// The measurement windows in their docking order from left to right. The layout counts the
// ones that exist and are visible. The series window is shown and stored like them but never
// docked: "fixed" leaves it where the user put it.
enum class MeasurementWindow : int32_t { spectrogram = 0, section = 1, pulse = 2, series = 3 };
constexpr int32_t measurement_window_count = 4;
constexpr bool docked_window(MeasurementWindow w) {
  return w != MeasurementWindow::series;
}

struct ArrangementInput {
  PanelRect area;               // available area of the screen (without panels and docks)
  bool fixed = true;            // "fixed" ticked
  bool can_place = true;        // false: the window system decides positions (sizes only)
  int32_t main_height = 0;      // current frame height of the main window
  int32_t main_min_height = 0;  // the least frame height the main window takes
  bool main_maximised = false;
  std::array<bool, measurement_window_count> visible{};  // per MeasurementWindow
};

// A window's new frame rectangle (title bar and borders included). apply false: leave it.
struct WindowTarget {
  bool apply = false;
  bool move = false;  // position too (else only the size)
  PanelRect frame;
  friend bool operator==(const WindowTarget&, const WindowTarget&) = default;
};

struct Arrangement {
  bool main_to_normal = false;  // leave a maximised state first
  WindowTarget main;
  std::array<WindowTarget, measurement_window_count> windows;  // per MeasurementWindow
};

Arrangement arrange_windows(const ArrangementInput& in);

// Number of visible docked measurement windows.
int32_t visible_windows(const std::array<bool, measurement_window_count>& visible);

}  // namespace orv
