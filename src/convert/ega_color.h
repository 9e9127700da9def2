// Material colours as pen colours: the nearest of the EGA colours 1 to 15
// (black would not draw), measured in CIE Lab so that "nearest" is what the
// eye sees as nearest.
#pragma once

#include <cstdint>

namespace convert {

// Red, green and blue from 0 to 1 (sRGB, as materials give them; values
// outside are clamped).
uint8_t nearest_ega_color(double red, double green, double blue);

}  // namespace convert
