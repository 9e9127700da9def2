#pragma once

#include <cstdint>

namespace korvantise {

// The interactive viewing loop; returns when a mouse button is down.
void run_view(int16_t perspective);

}  // namespace korvantise
