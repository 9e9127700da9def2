#pragma once

#include <cstdint>

namespace korvantise {

void enter_graphics(int16_t profile_id);
void leave_graphics(int16_t profile_id);

}  // namespace korvantise
