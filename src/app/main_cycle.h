#pragma once

#include <string>
#include <vector>

namespace korvantise {

// The program's entry: `args` is its own command line, without the program
// name.  Ends through EXIT or fatal (platform::dos_exit).
void program_main(const std::vector<std::string>& args);

}  // namespace korvantise
