// The colour text screen as the program and the machine both count it:
// 80 x 25 cells, 1-based in the console calls, and the mouse driver's
// virtual screen over it, 8 x 8 virtual pixels a cell.
#pragma once

namespace platform {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

inline constexpr int kMouseCellPixels = 8;

// The virtual pixel of a cell's top left corner (column or row, 1-based).
constexpr int mouse_pixel_of_cell(int cell) { return (cell - 1) * kMouseCellPixels; }
// The cell (1-based) that holds a virtual pixel, by a shift as the program
// divides.
constexpr int cell_of_mouse_pixel(int pixel) {
  static_assert(kMouseCellPixels == 1 << 3);
  return (pixel >> 3) + 1;
}

}  // namespace platform
