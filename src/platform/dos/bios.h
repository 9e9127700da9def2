// The program's calls into the video BIOS and adapter detection.
#pragma once

#include <cstdint>

namespace platform {

void bios_set_mode(uint8_t mode);                                  // int 10h, 00h
void bios_set_cursor(uint8_t page, uint8_t row, uint8_t column);   // int 10h, 02h
void bios_select_page(uint8_t page);                               // int 10h, 05h
// int 10h, 06h: a line count of 0 blanks the window.  Corners are 0-based.
void bios_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
void bios_teletype(uint8_t character, uint8_t page, uint8_t color);  // int 10h, 0Eh

// The adapter detection service's driver codes (the usual graphics-library
// convention); a negative code means no adapter was found.
inline constexpr int16_t kDriverCga = 1;
inline constexpr int16_t kDriverEga = 3;
inline constexpr int16_t kDriverHercules = 7;
inline constexpr int16_t kDriverVga = 9;
inline constexpr int16_t kDriverNotFound = -2;

struct DetectedAdapter {
  int16_t driver = 0;
  int16_t mode = 0;
};
DetectedAdapter detect_adapter();

}  // namespace platform
