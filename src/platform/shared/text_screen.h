// The colour text screen as the program and the machine both count it:
// 80 x 25 cells, 1-based in the console calls, laid out a row after
// another, and the mouse driver's
// virtual screen over it, 8 x 8 virtual pixels a cell.
#pragma once

namespace platform {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
// A cell is two bytes of the text page: its character, then its attribute.
inline constexpr int kTextCellBytes = 2;
inline constexpr int kTextScreenBytes = kTextColumns * kTextRows * kTextCellBytes;

// Offset in a text page of the character of the cell at `column`, `row`
// (1-based); its attribute is the byte after.
constexpr int text_cell_offset(int column, int row) {
  return ((row - 1) * kTextColumns + (column - 1)) * kTextCellBytes;
}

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
