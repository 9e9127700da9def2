// A rehearsal of the program's viewing runs before the page's own run
// starts, on an emulated PC of its own whose pictures nobody sees.
//
// The browser compiles each WebAssembly routine on its first call and runs
// it in quickly made, slower code until it has been called often.  Without
// a rehearsal the first pictures of the first viewing run on each adapter
// pay for that, and take longer than a display refresh; after it every
// frame of the page's runs is drawn by routines already compiled and tuned.
#pragma once

#include <string>

#include "platform/machine/config.h"

namespace host::web {

// Runs the program on a machine built from `config`, with `model` (a model
// file on its drive) in the FILE box: on each adapter a viewing run with a
// few turns, then back to the options screen.  The program's state is its
// own again at the next start, which sets it afresh.
void rehearse_viewing_runs(const platform::MachineConfig& config, const std::string& model);

}  // namespace host::web
