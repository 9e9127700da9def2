#include "platform/machine/ega_planes.h"

namespace platform {

namespace {

// A plane nibble (map mask, set/reset) as a mask of whole plane bytes,
// looked up: the program changes the map mask before every line it draws.
constexpr std::array<uint32_t, 16> kPlaneBytes = [] {
  std::array<uint32_t, 16> table{};
  for (uint8_t nibble = 0; nibble < 16; ++nibble)
    for (int plane = 0; plane < 4; ++plane)
      if (nibble & (1 << plane)) table[nibble] |= 0xFFu << (8 * plane);
  return table;
}();
constexpr uint32_t plane_bytes(uint8_t nibble) { return kPlaneBytes[nibble & 0x0F]; }

}  // namespace

EgaPlanes::EgaPlanes(const GraphicsController& graphics, const Sequencer& sequencer, bool fast_writes)
    : graphics_(graphics), sequencer_(sequencer), fast_writes_(fast_writes) {}

void EgaPlanes::clear() {
  planes_.fill(0);
  latches_ = 0;
}

// The first store after a register change decodes the new state; with the
// fast path off every store stays here and reads the registers afresh.
void EgaPlanes::store_other(uint16_t offset, uint8_t value) {
  if (!fast_writes_) return write_exact(offset, value);
  if (write_.kind == StoreKind::stale) decode_write_state();
  if (write_.kind == StoreKind::latched) return write(offset, value);
  uint32_t& planes = planes_[offset];
  planes = (planes & write_.disabled) | (combine(value) & ~write_.disabled);
}

// The byte is rotated, planes with set/reset enabled take the set/reset bit
// instead, the function combines it with the latches, and the bit mask keeps
// the latched bits where it is 0.  This is the register-by-register reading
// of that; store() gives the same result from the decoded state.
void EgaPlanes::write_exact(uint16_t offset, uint8_t value) {
  uint32_t data = spread(rotate_right(value, graphics_.data_rotate & 7));
  uint32_t forced = plane_bytes(graphics_.enable_set_reset);
  data = (data & ~forced) | (plane_bytes(graphics_.set_reset) & forced);
  switch (static_cast<LatchFunction>((graphics_.data_rotate >> 3) & 3)) {
    case LatchFunction::replace: break;
    case LatchFunction::and_latch: data &= latches_; break;
    case LatchFunction::or_latch: data |= latches_; break;
    case LatchFunction::xor_latch: data ^= latches_; break;
  }
  uint32_t kept = ~spread(graphics_.bit_mask);
  data = (data & ~kept) | (latches_ & kept);
  uint32_t enabled = plane_bytes(sequencer_.map_mask);
  planes_[offset] = (planes_[offset] & ~enabled) | (data & enabled);
}

void EgaPlanes::decode_write_state() {
  WriteState& w = write_;
  w.rotate = graphics_.data_rotate & 7;
  w.forced = plane_bytes(graphics_.enable_set_reset);
  w.set_reset = plane_bytes(graphics_.set_reset) & w.forced;
  w.function = static_cast<LatchFunction>((graphics_.data_rotate >> 3) & 3);
  w.kept = ~spread(graphics_.bit_mask);
  w.disabled = ~plane_bytes(sequencer_.map_mask);
  w.or_latches = w.function == LatchFunction::or_latch ? ~0u : 0u;
  const bool plain = w.rotate == 0 && w.forced == 0 && w.kept == 0;
  w.kind = plain && (w.function == LatchFunction::replace || w.function == LatchFunction::or_latch)
               ? StoreKind::latched
               : StoreKind::general;
}

}  // namespace platform
