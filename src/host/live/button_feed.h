// The buttons as the program sees them.  A DOS program only polls the button
// word (int 33h function 3), so a click whose press and release arrive
// together would be lost if both were applied at once: every change waits
// until a state poll has read the one before it.  A button held through a
// change of screen (options screen to viewing run and back) is left out until
// it is let go, so the click that started a run does not also end it.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"

namespace host::live {

class ButtonFeed {
 public:
  // Whether a button event may be applied at a request of this kind.  A wait
  // for a key does not read the mouse, and must never hold the events up.
  bool can_take(platform::InputRequest what) const {
    return what == platform::InputRequest::key || seen_;
  }

  // The buttons now held (bit 0 left, bit 1 right, bit 2 middle); true when
  // the word the program sees changes.
  bool set_held(uint16_t held);

  // The buttons now held, where a new press must not reach the program (it
  // only took the mouse back, or answered a wait for a key): it is left out
  // until released.
  void set_held_unseen(uint16_t held) {
    masked_ = static_cast<uint16_t>((masked_ | (held & ~held_)) & held);
    held_ = held;
  }

  // The screen changed: what is held now no longer counts.
  void mask_held() { masked_ = held_; }

  // A request ends; a state poll reads the word right after it.
  void request_done(platform::InputRequest what) {
    if (what == platform::InputRequest::mouse_state) seen_ = true;
  }

  uint16_t held() const { return held_; }
  uint16_t word() const { return static_cast<uint16_t>(held_ & ~masked_); }

 private:
  uint16_t held_ = 0;
  uint16_t masked_ = 0;
  bool seen_ = true;
};

}  // namespace host::live
