#pragma once
// The window system's side of the window arrangement: the available area of a window's screen,
// whether the program may place windows at all, and applying a frame rectangle to a window.
#include <functional>

#include "windows/window_arrangement.h"

class QWidget;

namespace orv {

// The available geometry (the screen without panels and docks) of the screen the window is on;
// the primary screen's when it is on none. Empty without a screen.
PanelRect available_area(const QWidget* w);
// Replaces the available area (tests; an empty function: the real screens again).
void set_available_area_source(std::function<PanelRect()> source);

// False where the window system places the windows itself (Wayland): only sizes are applied.
bool window_system_places_windows();

// Frame height of a window: its client height plus its title bar and borders.
int32_t frame_height(const QWidget* w);
// The least frame height the window accepts.
int32_t minimum_frame_height(const QWidget* w);

// Gives the window the target's frame size and, when the target says so, its position.
void apply_window_target(QWidget* w, const WindowTarget& target);

}  // namespace orv
