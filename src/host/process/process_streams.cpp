/*
 * Points a machine configuration's output copies at the process's std::cout and std::cerr.
 */
#include "host/process/process_streams.h"

#include <iostream>

namespace host {

platform::MachineConfig with_process_streams(platform::MachineConfig config) {
  config.stdout_copy = &std::cout;
  config.stderr_copy = &std::cerr;
  return config;
}

}  // namespace host
