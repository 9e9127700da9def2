// The keyboard buffer.  Reading from an empty buffer asks the host for input
// until a key arrives.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/machine/signals.h"

namespace platform {

class Keyboard {
 public:
  // An empty buffer asks `signals` for input, and halts when no host is there.
  explicit Keyboard(MachineSignals& signals);

  void host_press(uint16_t key);  // scan code in the high byte, character in the low
  bool has_key() const { return !buffer_.empty(); }
  uint16_t read();  // waits

 private:
  MachineSignals& signals_;
  std::deque<uint16_t> buffer_;
};

}  // namespace platform
