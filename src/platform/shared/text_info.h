// The text window's state as gettextinfo reports it, shared by the console
// calls and the console device that answers them.
#pragma once

#include <cstdint>

namespace platform {

struct TextInfo {
  uint8_t attribute = 0x07;
  uint8_t column = 1;  // 1-based
  uint8_t row = 1;
};

}  // namespace platform
