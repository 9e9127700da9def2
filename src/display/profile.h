#pragma once

#include <cstdint>

namespace korvantise {

// Fills program.profile for profile 1 EGA/VGA, 2 CGA high resolution,
// 3 CGA low resolution or 4 Hercules.
void set_profile(int16_t profile_id);

}  // namespace korvantise
