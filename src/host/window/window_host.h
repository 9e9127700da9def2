// The desktop window (SDL2).
#pragma once

#include <functional>

#include "host/command_line.h"

namespace host {

// Runs the program (its entry point, called on a machine made current) in a
// window and returns the process exit status.  When no display can be opened
// it says so on standard error and returns 2.
int run_window_host(const HostOptions& options, const std::function<void()>& program);

}  // namespace host
