// Page presentation: show the page just drawn and clear the picture area of
// the next drawing surface.  The strip at the left edge of every row (bytes
// 0 to 19 of 80-byte rows, 0 to 21 of the 90-byte Hercules rows), where the
// labels stand, is never touched.
#pragma once

#include <cstdint>

#include "platform/dos/pc.h"

namespace korvantise {

void ega_present(int16_t page);
void cga_present(int16_t page);  // the page is ignored: CGA has one
void herc_present(int16_t page);

// Zero rectangles of `rows` rows from byte `first` of row 0, `bytes` (even)
// a row: EGA/VGA rows are 80 bytes apart, Hercules rows 90 over four banks.
void ega_clear(int16_t first, int16_t bytes, int16_t rows, uint16_t segment);
void herc_clear(int16_t first, int16_t bytes, int16_t rows, uint16_t segment);
// Copies the bitmap's rows (`bytes` each, `rows` even) into the two CGA
// banks, row y to bank y mod 2 at byte first + 80 x (y div 2).
void cga_copy(int16_t first, platform::FarPtr bitmap, int16_t bytes, int16_t rows);
// Stores `value` into `count` words upward from `address`.
void fill_words(platform::FarPtr address, uint16_t count, uint16_t value);

}  // namespace korvantise
