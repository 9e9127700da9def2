#pragma once

#include <string>
#include <vector>

namespace korvantise {

// The program's entry: `args` is its own command line, without the program
// name; the first argument names the model file.  Starts from zeroed state,
// as a program DOS has just loaded does.  Takes the arena and the
// off-screen bitmap, then repeats the options screen and viewing runs; ends
// only through EXIT (status 0) or fatal (status 1), via platform::dos_exit.
[[noreturn]] void program_main(const std::vector<std::string>& args);

}  // namespace korvantise
