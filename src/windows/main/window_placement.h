#pragma once
// The window system's side of the window arrangement: the available area of the screen,
// whether the program may place windows at all, and applying a frame rectangle to a window.
#include "windows/main/window_arrangement.h"

class QWidget;

namespace orv {

// The available geometry (the screen without panels and docks) as the forms see it
// (current_screen(), which tests can replace).
PanelRect available_area();

// False where the window system places the windows itself (Wayland): only sizes are applied.
bool window_system_places_windows();

// Frame height of a window: its client height plus its title bar and borders.
int32_t frame_height(const QWidget* w);
// The least frame height the window accepts.
int32_t minimum_frame_height(const QWidget* w);

// Gives the window the target's frame (fitted into the available area) and, when the target
// says so, its position. A self-storing form is placed by its frame once more when the window
// manager's real frame becomes known.
// keep_client_height > 0: the window keeps that client height whatever frame the window
// manager turns out to draw (a frame height read before the frame was known would otherwise
// lose the title bar's height once it is).
void apply_window_target(QWidget* w, const WindowTarget& target, int32_t keep_client_height = 0);

}  // namespace orv
