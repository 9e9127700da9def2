// Text on the graphics screen: the labels and angle values at the left edge.
#pragma once

#include <cstdint>

namespace korvantise {

// Writes text from the 0-based cell (row, column) of a graphics page.
void graph_text(const char* text, int16_t row, int16_t column, int16_t page);

// Teletypes text at the BIOS cursor of the page, in colour 2.
void bios_text_out(const char* text, int16_t page);

// Draws text into Hercules page memory from the 8 x 8 cell (row, column),
// glyphs from the ROM font; each character replaces its whole cell.
void herc_text_out(const char* text, int16_t row, int16_t column, int16_t page);

}  // namespace korvantise
