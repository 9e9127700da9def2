// The host's command line: words that begin with "--" before the model name
// are the host's, "--" ends them, and the rest is the program's own command
// line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace host {

// How the window scales the picture: whole multiples of the mode's rows with
// borders, or the whole 4:3 box the window offers; automatic takes integer
// whenever the rows fit at least twice.
enum class Scaling { automatic, integer, fit };

struct WindowSize {
  int width = 0;
  int height = 0;
};

struct HostOptions {
  bool headless = false;
  std::string script;  // --script FILE (headless)
  platform::MachineConfig machine;  // --drive, --memory, --card, --no-mouse, --no-mouse-driver, --mono
  double sensitivity = 1.0;         // --sensitivity (window)
  Scaling scaling = Scaling::automatic;    // --scale (window)
  std::optional<WindowSize> window_size;   // --window=WxH (window)
  bool fullscreen = false;                 // --fullscreen (window)
  std::string shot_dir;                    // --shot-dir (window; empty: the pictures folder)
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
