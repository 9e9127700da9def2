// DOS file names over a Linux directory: DOS matches names without regard to
// case, and Linux names that are no valid 8.3 name are known to DOS programs
// by an alias of the usual form (TEAPOT~1.3D).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The file in the current directory that a DOS program means by `dos_name`,
// or nothing when there is none.
std::optional<std::filesystem::path> resolve_dos_name(std::string_view dos_name);

}  // namespace platform
