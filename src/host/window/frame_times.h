// Where the time of each present goes, for scripts/bench-window.sh: when the
// KORV_FRAME_TIMES variable names a file, every present appends one line of
// "step=microseconds" pairs to it.  Without it nothing is measured.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace host::window {

class FrameTimes {
 public:
  FrameTimes();
  bool on() const { return file_ != nullptr; }
  // A present begins.
  void start();
  // The step just done, named, ends now.
  void step(const char* name);
  // A named span that began before this present, at `since`.
  void interval(const char* name, std::chrono::steady_clock::time_point since);
  // The line is complete: written and flushed.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  Clock::time_point last_{};
  std::string line_;
};

}  // namespace host::window
