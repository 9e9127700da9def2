// Where the picture stands in the window, and how window points map onto the
// mouse driver's 640 x 200 virtual screen.  Every mode is shown at 4:3, as on
// the monitors these adapters drove, whatever its own resolution.
#pragma once

namespace host::live {

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Point {
  int x = 0;
  int y = 0;
};

// The largest 4:3 box centred in an area of the given size (black bars fill
// the rest).
Box fit_four_by_three(int area_width, int area_height);

// The virtual-screen pixel under a window point; points outside the picture
// go to its nearest edge.
Point window_to_virtual(const Box& picture, Point window);

// A window point over a virtual-screen pixel: one that maps back onto it
// whenever the picture is at least as large as the virtual screen.
Point virtual_to_window(const Box& picture, Point virtual_pixel);

}  // namespace host::live
