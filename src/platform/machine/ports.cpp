/*
 * Routes port I/O through a table with one device pointer per ten-bit port, filled by map.
 * Unclaimed ports read FFh and ignore writes. While recording, each OUT is logged before it
 * reaches its device.
 */
#include "platform/machine/ports.h"

namespace platform {

void PortBus::map(uint16_t first, uint16_t last, PortDevice* device) {
  for (uint32_t p = first; p <= last; ++p) devices_[p & kPortMask] = device;
}

uint8_t PortBus::in8(uint16_t port) {
  PortDevice* device = devices_[port & kPortMask];
  return device ? device->in(port & kPortMask) : 0xFF;
}

void PortBus::dispatch_out(uint16_t port, uint8_t value) {
  if (PortDevice* device = devices_[port & kPortMask]) device->out(port & kPortMask, value);
}

void PortBus::out8(uint16_t port, uint8_t value) {
  if (recording_) log_.push_back({port, value, 8});
  dispatch_out(port, value);
}

}  // namespace platform
