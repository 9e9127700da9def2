// korvantise-convert: a mesh file in any format Assimp reads, as a model file
// for the viewer.
#include <iostream>
#include <string>
#include <vector>

#include "convert/cli.h"

int main(int argc, char** argv) {
  return convert::run_convert_command(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
