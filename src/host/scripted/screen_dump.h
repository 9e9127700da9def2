// The 80 x 25 text screen as UTF-8 text, for the headless `screen` verb.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// `text` is display memory at B800:0000 (character, attribute per cell).
// Returns 25 lines of exactly 80 characters, each ended by '\n', with code
// page 437 mapped to Unicode; attributes are dropped and code 0 is a blank.
std::string text_screen_utf8(const uint8_t* text);

}  // namespace host
