// The korvantise-convert command: options, the conversion, the summary line,
// and the output written whole or not at all.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "convert/option_table.h"

namespace convert {

// Runs the command with its arguments (without the program name) and
// returns the exit status: 0 done, 1 the conversion failed, 2 a usage error.
// The command's options, as --help lists them (the man page and the shell
// completions are made from the same rows).
std::span<const cli::OptionRow> option_rows();

int run_convert_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace convert
