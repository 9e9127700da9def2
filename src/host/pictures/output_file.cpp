/*
 * Writes each output to a convert::OutputFile temporary beside its target and gives it the
 * target's name only in commit, while a signal handler unlinks the named temporaries of an
 * interrupted run. Each PendingFile registers its temporary in g_temporaries under
 * EndingSignalsHeld and removes it on commit or discard. refused_target adds to convert's checks a
 * refusal of any file whose device and inode were passed to keep_from_outputs. The order is open,
 * write through stream(), then commit, or set_aside and a later commit; the destructor discards
 * whatever was not committed.
 */
#include "host/pictures/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace host {

namespace {

// The temporary files of this process, for the signal handler to remove.
// Changed only with the signals held, so the handler never sees it change.
std::vector<std::string> g_temporaries;

void forget_temporary(const std::string& name) {
  // Erases every copy of the name; only non-empty names are ever pushed, so an empty one matches
  // nothing.
  g_temporaries.erase(std::remove(g_temporaries.begin(), g_temporaries.end(), name), g_temporaries.end());
}

// Only what is safe in a handler: unlink, then the signal's own ending.
extern "C" void remove_temporaries_and_end(int number) {
  // The mask set in remove_temporaries_on_signals blocks the other ending signals while this loop
  // runs; restoring the default action and raising again ends the process with the signal's own
  // status.
  for (const std::string& name : g_temporaries) ::unlink(name.c_str());
  ::signal(number, SIG_DFL);
  ::raise(number);
}

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
};

std::vector<FileId>& kept_files() {
  static std::vector<FileId> files;
  return files;
}

// Why `path` may not be written over, or nothing.
std::optional<std::string> refused_target(const std::string& path, convert::ReplaceTarget& target) {
  if (auto refused = convert::refuse_to_replace(path, target)) return refused;
  struct stat status {};
  // Only a target that exists and can be stat'ed is compared with the kept files, so a missing
  // target is never refused here.
  if (!target.exists || ::stat(path.c_str(), &status) != 0) return std::nullopt;
  for (const FileId& kept : kept_files()) {
    if (kept.device == status.st_dev && kept.inode == status.st_ino) return std::string("is the model file");
  }
  return std::nullopt;
}

}  // namespace

void remove_temporaries_on_signals() {
  for (int number : convert::kEndingSignals) {
    struct sigaction before {};
    ::sigaction(number, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;  // a background job keeps ignoring Ctrl+C
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_end;
    sigemptyset(&action.sa_mask);
    // Blocking all ending signals inside the handler keeps a second one from entering it part way
    // through the list.
    for (int other : convert::kEndingSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(number, &action, nullptr);
  }
}

void keep_from_outputs(const std::string& path) {
  struct stat status {};
  // A path that stat cannot reach is not kept, without an error.
  if (::stat(path.c_str(), &status) == 0) kept_files().push_back({status.st_dev, status.st_ino});
}

PendingFile::~PendingFile() { discard(); }

// The moved-from object is left with a null stream, so its destructor does not close the stream
// handed over.
PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      file_(std::move(other.file_)),
      stream_(std::exchange(other.stream_, nullptr)),
      finished_(other.finished_) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    // The current file is discarded first, so assigning over an open PendingFile removes its
    // temporary.
    discard();
    path_ = std::move(other.path_);
    file_ = std::move(other.file_);
    stream_ = std::exchange(other.stream_, nullptr);
    finished_ = other.finished_;
  }
  return *this;
}

bool PendingFile::open(const std::string& path, std::string& error) {
  discard();
  path_ = path;
  convert::ReplaceTarget target;
  // The target is checked before any file is made, so a refusal leaves nothing behind.
  if (auto refused = refused_target(path, target)) {
    error = path + ": " + *refused;
    return false;
  }
  {
    // Signals stay held from creating the temporary until it is registered, so the handler cannot
    // run between the two and miss a named file.
    const convert::EndingSignalsHeld held;
    if (auto problem = file_.open(path)) {
      error = path + ": " + problem->reason;
      return false;
    }
    if (!file_.temporary().empty()) g_temporaries.push_back(file_.temporary());
  }
  // The stream sits on a close-on-exec duplicate, so fclose closes only the copy and file_ keeps
  // its own descriptor for set_aside or commit.
  const int fd = ::fcntl(file_.fd(), F_DUPFD_CLOEXEC, 0);
  stream_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!stream_) {
    error = path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    discard();
    return false;
  }
  return true;
}

bool PendingFile::finish(std::string& error) {
  // With no stream, the result reports an earlier finish: true after one that succeeded, false
  // before open or after one that failed.
  if (!stream_) return finished_;
  const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
  // errno is saved before fclose can change it, so the message gives the flush's reason whenever
  // the flush failed.
  const int flush_errno = errno;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!flushed || !closed) {
    error = path_ + ": " + std::strerror(flushed ? errno : flush_errno);
    return false;
  }
  finished_ = true;
  return true;
}

bool PendingFile::target_writable(std::string& error) const {
  convert::ReplaceTarget target;
  auto refused = refused_target(path_, target);
  if (refused) error = path_ + ": " + *refused;
  return !refused;
}

bool PendingFile::set_aside(std::string& error) {
  if (!finish(error)) return false;
  const convert::EndingSignalsHeld held;
  if (auto problem = file_.set_aside()) {
    error = path_ + ": " + problem->reason;
    return false;
  }
  if (!file_.temporary().empty()) g_temporaries.push_back(file_.temporary());
  return true;
}

bool PendingFile::commit(std::string& error) {
  // The target is checked again just before replacing, since it may have changed since open.
  if (!finish(error) || !target_writable(error)) return false;
  const convert::EndingSignalsHeld held;
  // The name is copied first so it can still be unregistered once commit has run.
  const std::string temporary = file_.temporary();
  if (auto problem = file_.commit(convert::Existing::replace)) {
    error = path_ + ": " + problem->reason;
    return false;
  }
  forget_temporary(temporary);
  return true;
}

void PendingFile::discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  {
    const convert::EndingSignalsHeld held;
    forget_temporary(file_.temporary());
    file_.discard();
  }
  // Cleared so that finish on a discarded file reports false.
  finished_ = false;
}

}  // namespace host
