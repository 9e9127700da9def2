/*
 * Reads the character byte of each text cell, maps it from code page 437 to Unicode and appends it
 * as UTF-8, ending each row with a newline.
 */
#include "host/scripted/screen_dump.h"

#include "platform/machine/cp437.h"
#include "platform/shared/text_screen.h"

namespace host {

std::string text_screen_utf8(const uint8_t* text) {
  constexpr int kColumns = platform::kTextColumns;
  constexpr int kRows = platform::kTextRows;
  std::string out;
  out.reserve(kRows * (kColumns * 3 + 1));
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // Each cell is two bytes, character then attribute, so the character sits at twice the
      // cell's index.
      const uint8_t code = text[(row * kColumns + column) * 2];
      platform::append_utf8(out, platform::cp437_to_unicode(code));
    }
    out += '\n';
  }
  return out;
}

}  // namespace host
