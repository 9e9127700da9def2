// The host's command line: words that begin with "--" before the model name
// are the host's, "--" ends them, and the rest is the program's own command
// line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace host {

struct HostOptions {
  bool headless = false;
  std::string script;  // --script FILE (headless)
  platform::MachineConfig machine;  // --drive, --memory, --card, --no-mouse, --no-mouse-driver, --mono
  double sensitivity = 1.0;         // --sensitivity (window)
  std::vector<std::string> program_args;
};

struct ParseResult {
  std::optional<HostOptions> options;  // set when the program should run
  int exit_status = 0;                 // otherwise: exit with this status
  std::string out;                     // text for standard output (--help, --version)
  std::string err;                     // text for standard error
};

ParseResult parse_command_line(const std::vector<std::string>& words);

}  // namespace host
