// Output names with a frame number in them, as image sequence tools write
// them: one "%d", or "%Nd" / "%0Nd" with a width of 1 to 2 digits (zero-
// padded with the 0), and "%%" for a percent sign.  Built here rather than
// by printf, so that a name can never carry another conversion.
#pragma once

#include <string>
#include <string_view>

namespace host {

enum class NamePattern { plain, numbered, malformed };

// plain: no conversion at all; numbered: exactly one frame number;
// malformed: any other use of '%'.
NamePattern name_pattern(std::string_view name);

// A numbered name with `number` in place; a plain one with "%%" undone.
std::string numbered_name(std::string_view name, int number);

}  // namespace host
