/*
 * Collects the time each step of a present takes and appends it as one line to the file named by
 * KORV_FRAME_TIMES. start resets the line and the clock, each step or interval adds a
 * "name=microseconds" pair, and finish writes the line out.
 */
#include "host/window/frame_times.h"

#include <cstdlib>

namespace host::window {

FrameTimes::FrameTimes() {
  const char* path = std::getenv("KORV_FRAME_TIMES");
  // An empty value counts as unset. A file that cannot be opened leaves file_ null, so every call
  // then returns at once.
  if (path && *path) file_.reset(std::fopen(path, "a"));
}

void FrameTimes::start() {
  if (!on()) return;
  line_.clear();
  last_ = Clock::now();
}

void FrameTimes::step(const char* name) {
  if (!on()) return;
  Clock::time_point now = Clock::now();
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - last_).count();
  line_ += (line_.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(micros);
  last_ = now;
}

void FrameTimes::interval(const char* name, Clock::time_point since) {
  if (!on()) return;
  // Measured up to the last step's mark, not to now, so the span ends where the previous step
  // ended.
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(last_ - since).count();
  line_ += (line_.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(micros);
}

void FrameTimes::finish() {
  if (!on() || line_.empty()) return;
  std::fprintf(file_.get(), "%s\n", line_.c_str());
  std::fflush(file_.get());
}

}  // namespace host::window
