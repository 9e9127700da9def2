#pragma once

#include <cstdint>

namespace korvantise {

// Lets the user pick a model file of the current directory.  Returns the
// index of the pick on its page (0 to 19) after copying the name with its NUL
// to `destination` (at least 13 bytes), or -1 when the user pressed outside
// the list (destination unchanged).
int16_t get_fname(char* destination, int16_t left_column);

}  // namespace korvantise
