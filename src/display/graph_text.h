#pragma once

#include <cstdint>

namespace korvantise {

// Writes text from the 0-based cell (row, column) of a graphics page.
void graph_text(const char* text, int16_t row, int16_t column, int16_t page);

}  // namespace korvantise
