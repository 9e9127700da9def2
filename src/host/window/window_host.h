// The desktop window (SDL2).
#pragma once

#include <functional>
#include <string>

#include "host/host_options.h"

namespace host {

// Runs the program (its entry point, called on a machine made current) in a
// window and returns the process exit status.  When no display can be opened
// it says so on standard error and returns 2.
int run_window_host(const HostOptions& options, const std::function<void()>& program);

// A message box holding `text`, for a start that ends before a window
// opens; needs no window (nor SDL started), and does nothing where no
// display can show it.
void show_error_box(const std::string& text);

}  // namespace host
