// F12 pictures: where they go and how they are written.  They go to the
// desktop's pictures folder (korvantise/ inside it), shown at 4:3 as a
// monitor showed the mode, under the first free name korvantise-0001.png,
// -0002, ...; a picture appears whole or not at all.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/machine/image.h"

namespace host::window {

// Looks up an environment variable; nothing when it is unset.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
Environment process_environment();

// $XDG_PICTURES_DIR, else the pictures folder of the user's
// user-dirs.dirs, else ~/Pictures; with korvantise/ added.  Nothing when not
// even HOME is known.
std::optional<std::string> pictures_folder(const Environment& environment);

// The first korvantise-NNNN in `folder` (an absolute path) with no .png,
// .gif or .txt of that name, other than `taken_stem` (a recording's, not yet
// written): a still and a recording share the numbering.
std::optional<std::string> free_stem(const std::string& folder, const std::string& taken_stem = "");

// Creates `folder` when needed and writes the native picture at 4:3 under
// the first free name there.  The full path, or nothing with `error` set.
std::optional<std::string> save_shot(const std::string& folder, const platform::Image& native, std::string& error,
                                     const std::string& taken_stem = "");

}  // namespace host::window
