// The keyboard buffer.  Reading from an empty buffer asks the host for input
// until a key arrives.
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

class Machine;

class Keyboard {
 public:
  explicit Keyboard(Machine& machine);

  void host_press(uint16_t key);  // scan code in the high byte, character in the low
  bool has_key() const { return !buffer_.empty(); }
  uint16_t read();  // waits

 private:
  Machine& machine_;
  std::deque<uint16_t> buffer_;
};

}  // namespace platform
