// How outputs are written, for korvantise-convert and the viewer's pictures
// alike.  An output is written into a file of its own beside its target and
// takes the target's name only once it is whole, so that a failed run never
// leaves a half-written file nor spoils one that was there.  Where the file
// system allows it, that file has no name at all until then, so that not
// even a kill -9 leaves it behind.
//
// Only a regular file is written over: a rename would turn a device or a
// FIFO into a plain file (as root, /dev/null itself), and a symbolic link
// would be replaced by a file rather than written through, which as root
// could replace /dev/stdout.  The new file keeps the old one's permissions.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace convert {

struct ReplaceTarget {
  bool exists = false;
  mode_t permissions = 0;  // of the file being replaced
};

// Why `path` may not be written over ("is a directory", "is a symbolic
// link", "is not a regular file"), or nothing, with what stands there now
// in `target`.
std::optional<std::string> refuse_to_replace(const std::string& path, ReplaceTarget& target);

// Whether an existing file of the target's name is written over.
enum class Existing { replace, keep };

struct OutputError {
  std::string reason;         // why the target is refused, or the system's message
  bool from_system = false;   // the system failed (no such directory, a full disk)
  bool target_exists = false; // Existing::keep met a file of the target's name
};

// The signals that end a run.
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds the ending signals while it lives, so that a run is not ended
// halfway through naming its output: they arrive once it is gone.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

// The file an output is written into before it takes the output's name.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // closes the file; it vanishes unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;

  // Makes the file in `path`'s directory, with the permissions of the file
  // it will replace, or of any new file; what went wrong when it cannot, or
  // `path` may not be replaced.
  std::optional<OutputError> open(const std::string& path);
  int fd() const { return fd_; }  // -1 once set aside
  // The file's name where the file system gave it one (empty where it has
  // none), for a signal handler to remove.
  const std::string& temporary() const { return temporary_; }
  // Gives the written file the target's name, looking at the target once
  // more first.  With Existing::keep a file of that name is left as it is.
  // Signals should be held around it, as it may make a short-lived name of
  // its own.
  std::optional<OutputError> commit(Existing existing);
  // Closes the file, which vanishes; its name, where it had one, goes.
  void discard();
  // Gives a finished unnamed file a hidden name beside the target and
  // closes it, for a caller that would otherwise hold too many open until
  // it commits them all (a kill can then leave that name behind).
  std::optional<OutputError> set_aside();

 private:
  std::optional<OutputError> link_hidden(std::string& name) const;
  std::optional<OutputError> link_into_place(Existing existing);
  std::optional<OutputError> rename_into_place(const std::string& from, Existing existing);

  std::string path_;
  std::string temporary_;  // empty: the file has no name
  int fd_ = -1;
};

}  // namespace convert
