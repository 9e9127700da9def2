// Glyph tables in code page 437 order, converted at build time from a free
// console font: 8 x 8 (the ROM font at F000:FA6Eh and the BIOS text of the
// CGA modes) and 8 x 14 (the text screen and the BIOS text of mode 10h).
// Byte j is pixel row j; bit 7 is the leftmost pixel.
#pragma once

#include <cstdint>

namespace platform {

extern const uint8_t kFont8x8[256][8];
extern const uint8_t kFont8x14[256][14];

}  // namespace platform
