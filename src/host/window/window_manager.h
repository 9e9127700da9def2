// Whether a window manager looks after the window: without one (a bare X
// server) a fullscreen request changes only SDL's idea of the window's size,
// and the window must be moved and sized by hand instead.
#pragma once

#include <SDL.h>

namespace host::window {

// False only where the display is known to have no window manager.
bool has_window_manager(SDL_Window* window);

// An X protocol error no longer ends the process.  Xlib's own handler exits
// at once, and SDL can send one late message to a window already gone (a
// wake-up from its second connection) while the window closes.  Called
// before SDL starts: SDL keeps the handler it finds and puts it back when it
// quits, just before it closes that second connection.
void outlive_x_errors();

}  // namespace host::window
