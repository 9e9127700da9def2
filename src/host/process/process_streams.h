// The program's standard output and error on the process's own: every front
// end that runs the program for a user sets its machine up this way.
#pragma once

#include "platform/machine/machine.h"

namespace host {

// `config` with what the program writes to standard output and error copied
// to the process's std::cout and std::cerr.
platform::MachineConfig with_process_streams(platform::MachineConfig config);

}  // namespace host
