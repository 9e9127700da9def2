// What an output file may be written over.  Outputs are written beside their
// target and renamed over it, and a rename would turn a device or a FIFO into
// a plain file (as root, /dev/null itself): only a regular file is replaced,
// and the new file keeps its permissions.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace convert {

struct ReplaceTarget {
  bool exists = false;
  mode_t permissions = 0;  // of the file being replaced
};

// Why `path` may not be written over ("is a directory", "is not a regular
// file"), or nothing, with what stands there now in `target`.
std::optional<std::string> refuse_to_replace(const std::string& path, ReplaceTarget& target);

}  // namespace convert
