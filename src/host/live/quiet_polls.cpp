/*
 * Tracks runs of input requests that took no input and found no new picture generation.
 */
#include "host/live/quiet_polls.h"

namespace host::live {

bool QuietPolls::note(bool took_input, uint64_t picture_generation, FramePacer& pacer) {
  const bool picture_changed = picture_generation != seen_generation_;
  if (took_input || picture_changed) {
    quiet_requests_ = 0;
  } else if (quiet_requests_ < kQuietRequestsBeforeWait) {
    ++quiet_requests_;
  }
  if (picture_changed) pacer.mark_dirty();
  seen_generation_ = picture_generation;
  return quiet_requests_ >= kQuietRequestsBeforeWait;
}

}  // namespace host::live
