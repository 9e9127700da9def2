// Code page 437, the PC's character set, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Codes 0 to 31 and 127 are the PC's graphic characters (code 9 is the
// circle ○), as the text screen shows them; code 0 shows as a blank.
char32_t cp437_to_unicode(uint8_t code);
std::string cp437_to_utf8(std::string_view text);
void append_utf8(std::string& out, char32_t c);

}  // namespace platform
