/*
 * Tells whether a window manager runs on the X display behind an SDL window, and stops X protocol
 * errors from ending the process; without X11 support the first answer is always yes and the
 * second does nothing.
 */
#include "host/window/window_manager.h"

#ifdef KORV_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace host::window {

#ifdef KORV_HAVE_X11

// A window manager of the freedesktop.org conventions names its check window
// in a property of the root window.
bool has_window_manager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Missing X11 information, from another video driver or a failed query, counts as managed.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // Passing True asks only for an atom that already exists: None means no client ever named it, so
  // no manager announced itself.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                  &count, &left, &data);
  // A manager is found only when the root property holds exactly one window.
  bool found = status == Success && type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}

extern "C" int ignore_x_error(Display*, XErrorEvent*) { return 0; }

void outlive_x_errors() { XSetErrorHandler(ignore_x_error); }

#else

bool has_window_manager(SDL_Window*) { return true; }
void outlive_x_errors() {}

#endif

}  // namespace host::window
