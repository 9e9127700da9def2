#include "convert/files/replace_target.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace convert {

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int number : kEndingSignals) sigaddset(&ending, number);
  ::sigprocmask(SIG_BLOCK, &ending, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

namespace {

OutputError system_error(int number) { return {std::strerror(number), true, false}; }

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// New files get the permissions any other file the user creates would get.
mode_t creation_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// A file system without unnamed files answers one of these; any other
// answer (no such directory, no permission) is the directory's own.
bool lacks_unnamed_files(int number) { return number == EOPNOTSUPP || number == EISDIR || number == EINVAL; }

// An unnamed file in `dir`, or -1 with errno set.  Naming it later goes
// through /proc/self/fd, so without /proc it is not made at all.
int open_unnamed(const std::string& dir) {
  if (::access("/proc/self/fd", X_OK) != 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// A short name of its own, so that an output name near the system's limit
// still has room for it.
std::string random_name(const std::string& dir) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device source;
  std::string name = dir + ".korv-";
  for (int k = 0; k < 6; ++k) name += kLetters[source() % (sizeof kLetters - 1)];
  return name;
}

std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

std::optional<std::string> refuse_to_replace(const std::string& path, ReplaceTarget& target) {
  target = {};
  struct stat status {};
  // The name itself, not what it may point at: a link is refused as it is.
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;  // left to the write to report
  if (S_ISLNK(status.st_mode)) return std::string("is a symbolic link");
  if (S_ISDIR(status.st_mode)) return std::string("is a directory");
  if (!S_ISREG(status.st_mode)) return std::string("is not a regular file");
  target.exists = true;
  target.permissions = status.st_mode & 07777;
  return std::nullopt;
}

OutputFile::~OutputFile() { discard(); }

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::exchange(other.temporary_, {})), fd_(std::exchange(other.fd_, -1)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    discard();
    path_ = std::move(other.path_);
    temporary_ = std::exchange(other.temporary_, {});
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::optional<OutputError> OutputFile::open(const std::string& path) {
  discard();
  path_ = path;
  ReplaceTarget target;
  if (auto refused = refuse_to_replace(path, target)) return OutputError{*refused};
  const std::string dir = directory_of(path);
  fd_ = open_unnamed(dir);
  if (fd_ < 0 && lacks_unnamed_files(errno)) {
    std::string name = dir + ".korv-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) temporary_ = name;
  }
  if (fd_ < 0) return system_error(errno);
  ::fchmod(fd_, target.exists ? target.permissions : creation_mode());
  return std::nullopt;
}

std::optional<OutputError> OutputFile::commit(Existing existing) {
  if (fd_ < 0 && temporary_.empty()) return system_error(EBADF);
  ReplaceTarget target;
  if (auto refused = refuse_to_replace(path_, target)) return OutputError{*refused};
  auto problem = temporary_.empty() ? link_into_place(existing) : rename_into_place(temporary_, existing);
  if (problem) return problem;
  temporary_.clear();
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  return std::nullopt;
}

// A hidden name of its own beside the target for the unnamed file, or the
// system's reason.
std::optional<OutputError> OutputFile::link_hidden(std::string& name) const {
  const std::string from = fd_link(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = random_name(directory_of(path_));
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return std::nullopt;
    if (errno != EEXIST) return system_error(errno);
  }
  return system_error(EEXIST);
}

// The unnamed file takes the target's name at once where there is none;
// over an existing file it takes a name of its own first, since a link
// never replaces, and is renamed over the target from there.
std::optional<OutputError> OutputFile::link_into_place(Existing existing) {
  const std::string from = fd_link(fd_);
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) return std::nullopt;
  if (errno != EEXIST) return system_error(errno);
  if (existing == Existing::keep) return OutputError{"exists", false, true};
  std::string name;
  if (auto problem = link_hidden(name)) return problem;
  auto problem = rename_into_place(name, existing);
  if (problem) ::unlink(name.c_str());
  return problem;
}

std::optional<OutputError> OutputFile::set_aside() {
  if (!temporary_.empty() || fd_ < 0) return std::nullopt;
  std::string name;
  if (auto problem = link_hidden(name)) return problem;
  temporary_ = name;
  ::close(std::exchange(fd_, -1));
  return std::nullopt;
}

std::optional<OutputError> OutputFile::rename_into_place(const std::string& from, Existing existing) {
  if (existing == Existing::replace) {
    if (::rename(from.c_str(), path_.c_str()) != 0) return system_error(errno);
    return std::nullopt;
  }
  int renamed = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && errno == EINVAL) {
    // A file system without the no-replace rename: a link fails on an
    // existing name too.
    renamed = ::link(from.c_str(), path_.c_str());
    if (renamed == 0) ::unlink(from.c_str());
  }
  if (renamed == 0) return std::nullopt;
  if (errno == EEXIST) return OutputError{"exists", false, true};
  return system_error(errno);
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace convert
