#pragma once

#include <cstdint>

namespace korvantise {

// The interactive viewing loop; returns when a mouse button is down.
void run_view(int16_t perspective);

// view_matrix (and the sines and cosines) for the current longitude and
// latitude: the rotation scaled by 128, each element truncated toward zero.
void build_view_matrix();

}  // namespace korvantise
