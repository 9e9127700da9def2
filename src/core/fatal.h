#pragma once

namespace korvantise {

// Writes the message as a line on standard output and ends the program with
// exit status 1.  Restores nothing.
[[noreturn]] void fatal(const char* message);

}  // namespace korvantise
