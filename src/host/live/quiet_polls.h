// When a host may stop spinning.  The program polls without end; a poll that
// takes no input and finds no new picture is quiet, and after a couple of
// quiet polls in a row the program has acted on what it was last given, so
// the host may wait for the next event (the window sleeps, the web page hands
// the browser control).
#pragma once

#include <cstdint>

#include "host/live/frame_pacer.h"

namespace host::live {

class QuietPolls {
 public:
  // One input request: whether it took input, and the machine's picture
  // generation.  A changed picture marks the pacer dirty.  True when this
  // request found nothing new for a few polls in a row.
  bool note(bool took_input, uint64_t picture_generation, FramePacer& pacer);

 private:
  // The program gets a pass or two to act on what it was last given.
  static constexpr int kQuietRequestsBeforeWait = 2;

  uint64_t seen_generation_ = 0;
  int quiet_requests_ = 0;
};

}  // namespace host::live
