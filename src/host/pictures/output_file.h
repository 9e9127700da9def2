// Output files that appear whole or not at all: each is written into a file
// of its own beside its target (one with no name, where the file system
// allows) and takes the target's name only once complete, so a failed,
// interrupted or killed run never leaves a half-written picture and never
// spoils one that was there before.
#pragma once

#include <cstdio>
#include <string>

#include "convert/convert.h"

namespace host {

// A run ended by SIGINT, SIGTERM or SIGHUP removes its named temporary
// files (made only where the file system has no unnamed ones) first (its outputs stay as they were), then ends as the signal would have
// ended it.  For runs without a window, whose host does not handle them.
void remove_temporaries_on_signals();

// The model being viewed: no output may replace it (a picture named like the
// model would otherwise destroy it).  Outputs of the same file, by device and
// inode, are refused from then on; a path that does not exist is ignored.
void keep_from_outputs(const std::string& path);

class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();  // removes the temporary file unless it was committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;

  // Creates the file in the target's directory.  False, with "PATH:
  // reason" in `error`, when that directory cannot take it or the target is
  // a file no output may replace (a symbolic link among them).
  bool open(const std::string& path, std::string& error);
  std::FILE* stream() const { return stream_; }
  // Flushes and closes the stream; false when the file could not be
  // written whole (a full disk, say).
  bool finish(std::string& error);
  // Whether the target may still be written over (it may have changed since
  // open): false, with "PATH: reason" in `error`, when not.
  bool target_writable(std::string& error) const;
  // Closes a finished file under a hidden name beside the target until its
  // commit, for a run that holds more files than it may keep open (a kill
  // -9 can then leave that name behind; other ending signals remove it).
  bool set_aside(std::string& error);
  // Gives the finished file the target's name, over any file there.
  bool commit(std::string& error);

 private:
  void discard();

  std::string path_;
  convert::OutputFile file_;
  std::FILE* stream_ = nullptr;  // on a duplicate of file_'s descriptor, which outlives it
  bool finished_ = false;
};

}  // namespace host
