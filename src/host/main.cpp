// The korvantise process: reads the host's options, builds the emulated PC,
// and runs the program on it in a window or headless.
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_cycle.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::Machine machine;
  return platform::run_program(machine, [&] { korvantise::program_main(args); });
}
