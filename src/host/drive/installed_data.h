// Where an installed korvantise finds what it ships: the sample models sit
// in share/korvantise/models beside the bin/ that holds the program, found
// from the program's own path, so that any prefix (/usr, /usr/local, a
// DESTDIR copy moved elsewhere) works without a path built in.
#pragma once

#include <optional>
#include <string>

namespace host {

// The installed samples directory, when the running program is an
// installed one and the directory is there.
std::optional<std::string> installed_models_dir();

// True when `dir` holds a file the FILE box would list as a model (a .3d
// file or a mesh file the converter reads).
bool holds_a_model(const std::string& dir);

}  // namespace host
