// The window's icon: the one the desktop shows for korvantise, drawn by the
// program at build time and installed with it, so the window and the menu
// entry look alike.
#pragma once

#include <SDL.h>

namespace host::window {

// Sets the 64 px icon installed beside the program (share/icons under its
// prefix, or data/icons in a build directory); without one the window
// keeps the desktop's default.
void set_window_icon(SDL_Window* window);

}  // namespace host::window
