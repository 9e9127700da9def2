// When to present: a changed picture goes on screen at most once per display
// refresh, and never later than one refresh after the change.
#pragma once

#include <chrono>

namespace host::live {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(double refresh_hz);

  void mark_dirty() { dirty_ = true; }
  bool dirty() const { return dirty_; }
  // Dirty, and a refresh period has passed since the last present.
  bool due(Clock::time_point now) const;
  void presented(Clock::time_point now);
  // The longest wait that keeps a dirty picture on time, at most `longest`.
  std::chrono::milliseconds wait_limit(Clock::time_point now, std::chrono::milliseconds longest) const;

  Clock::duration period() const { return period_; }

 private:
  Clock::duration period_{};
  Clock::time_point last_present_{};
  bool dirty_ = false;
};

}  // namespace host::live
