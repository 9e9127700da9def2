// The korvantise-convert command: options, the conversion, the summary line,
// and the output written whole or not at all.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace convert {

// Runs the command with its arguments (without the program name) and
// returns the exit status: 0 done, 1 the conversion failed, 2 a usage error.
int run_convert_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace convert
