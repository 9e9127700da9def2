/*
 * Treats every word as the program's own, leaving host options at their defaults.
 */
#include "host/options.h"

namespace host {

ParseResult parse_command_line(const std::vector<std::string>& words) {
  HostOptions options;
  options.program_args = words;
  return {options, 0, "", ""};
}

}  // namespace host
