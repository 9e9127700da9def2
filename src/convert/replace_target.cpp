#include "convert/replace_target.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace convert {

std::optional<std::string> refuse_to_replace(const std::string& path, ReplaceTarget& target) {
  target = {};
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    // A name that cannot be looked up is left to the write to report, but a
    // link loop would be reported there as some other fault.
    if (errno == ELOOP) return std::string(std::strerror(errno));
    return std::nullopt;
  }
  if (S_ISDIR(status.st_mode)) return std::string("is a directory");
  if (!S_ISREG(status.st_mode)) return std::string("is not a regular file");
  target.exists = true;
  target.permissions = status.st_mode & 07777;
  return std::nullopt;
}

}  // namespace convert
