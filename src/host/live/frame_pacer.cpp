#include "host/live/frame_pacer.h"

#include <algorithm>

namespace host::live {

namespace {

// What a display reports when it does not know its rate.
constexpr double kFallbackRefreshHz = 60.0;

}  // namespace

FramePacer::FramePacer(double refresh_hz) {
  if (!(refresh_hz >= 1.0 && refresh_hz <= 1000.0)) refresh_hz = kFallbackRefreshHz;
  period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refresh_hz));
}

bool FramePacer::due(Clock::time_point now) const { return dirty_ && now - last_present_ >= period_; }

void FramePacer::presented(Clock::time_point now) {
  last_present_ = now;
  dirty_ = false;
}

std::chrono::milliseconds FramePacer::wait_limit(Clock::time_point now, std::chrono::milliseconds longest) const {
  if (!dirty_) return longest;
  auto left = last_present_ + period_ - now;
  if (left <= Clock::duration::zero()) return std::chrono::milliseconds(0);
  // Round up: waking a little early would only lead to a second, tiny wait.
  auto left_ms = std::chrono::ceil<std::chrono::milliseconds>(left);
  return std::min(left_ms, longest);
}

}  // namespace host::live
