#include "platform/machine/keyboard.h"

namespace platform {

Keyboard::Keyboard(MachineSignals& signals) : signals_(signals) {}

void Keyboard::host_press(uint16_t key) {
  // The BIOS buffer holds 15 keys; further presses are dropped (and beep).
  if (buffer_.size() < 15) buffer_.push_back(key);
}

uint16_t Keyboard::read() {
  while (buffer_.empty()) {
    // Without a host no key can ever come: end the run rather than hang.
    if (!signals_.has_host()) signals_.halt(3);
    signals_.request_input(InputRequest::key);
  }
  uint16_t key = buffer_.front();
  buffer_.pop_front();
  return key;
}

}  // namespace platform
