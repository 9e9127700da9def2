// The EGA's four bit planes behind A000h, their latches, and what the
// graphics controller and sequencer registers make of a store.  It is the
// part of the colour card that every pixel drawn and every byte cleared
// goes through, so it stands apart from the card with its store and load
// written inline: the memory bus reaches it without a virtual call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// Graphics controller registers 0 to 8, by their names.
struct GraphicsController {
  uint8_t index = 0;
  uint8_t set_reset = 0;         // 0
  uint8_t enable_set_reset = 0;  // 1
  uint8_t color_compare = 0;     // 2
  uint8_t data_rotate = 0;       // 3: bits 0-2 rotate count, bits 3-4 function
  uint8_t read_map_select = 0;   // 4
  uint8_t mode = 0;              // 5: bits 0-1 write mode, bit 3 read mode
  uint8_t miscellaneous = 0;     // 6
  uint8_t color_dont_care = 0x0F;  // 7
  uint8_t bit_mask = 0xFF;       // 8
};

// Data rotate register bits 3-4: how written data meets the latches.
enum class LatchFunction : uint8_t { replace = 0, and_latch = 1, or_latch = 2, xor_latch = 3 };

struct Sequencer {
  uint8_t index = 0;
  uint8_t map_mask = 0x0F;  // register 2: the planes a write reaches
};

// Register numbers, as written to the index ports (3CEh, 3C4h).
inline constexpr uint8_t kSetResetRegister = 0x00;
inline constexpr uint8_t kEnableSetResetRegister = 0x01;
inline constexpr uint8_t kColorCompareRegister = 0x02;
inline constexpr uint8_t kDataRotateRegister = 0x03;
inline constexpr uint8_t kReadMapRegister = 0x04;
inline constexpr uint8_t kGraphicsModeRegister = 0x05;
inline constexpr uint8_t kMiscellaneousRegister = 0x06;
inline constexpr uint8_t kColorDontCareRegister = 0x07;
inline constexpr uint8_t kBitMaskRegister = 0x08;
inline constexpr uint8_t kMapMaskRegister = 0x02;  // the sequencer's

// A register of a block: its index, the field that holds it, and the bits a
// write keeps (the register has no others, so they read back as 0).
template <typename Block>
struct RegisterField {
  uint8_t index = 0;
  uint8_t Block::*field = nullptr;
  uint8_t write_mask = 0xFF;
};

inline constexpr RegisterField<GraphicsController> kGraphicsRegisters[] = {
    {kSetResetRegister, &GraphicsController::set_reset, 0x0F},
    {kEnableSetResetRegister, &GraphicsController::enable_set_reset, 0x0F},
    {kColorCompareRegister, &GraphicsController::color_compare, 0x0F},
    {kDataRotateRegister, &GraphicsController::data_rotate, 0x1F},
    {kReadMapRegister, &GraphicsController::read_map_select, 0x03},
    {kGraphicsModeRegister, &GraphicsController::mode, 0xFF},
    {kMiscellaneousRegister, &GraphicsController::miscellaneous, 0xFF},
    {kColorDontCareRegister, &GraphicsController::color_dont_care, 0x0F},
    {kBitMaskRegister, &GraphicsController::bit_mask, 0xFF},
};

// The sequencer's other registers (reset, clocking, character map, memory
// mode) change nothing the planes draw, so writes to them are dropped.
inline constexpr RegisterField<Sequencer> kSequencerRegisters[] = {
    {kMapMaskRegister, &Sequencer::map_mask, 0x0F},
};

// The field of `block` the block's index selects, with its write mask, or
// null for an index with no register.
template <typename Block, size_t N>
const RegisterField<Block>* selected_register(const RegisterField<Block> (&table)[N], const Block& block) {
  for (const RegisterField<Block>& reg : table)
    if (reg.index == block.index) return &reg;
  return nullptr;
}

// A write to the data port: the selected register keeps the bits its mask
// allows; an index with no register takes nothing.
template <typename Block, size_t N>
void write_selected(const RegisterField<Block> (&table)[N], Block& block, uint8_t value) {
  if (const RegisterField<Block>* reg = selected_register(table, block)) block.*(reg->field) = value & reg->write_mask;
}

// A read of the data port: the selected register, or FFh (an open bus) for
// an index with no register.
template <typename Block, size_t N>
uint8_t read_selected(const RegisterField<Block> (&table)[N], const Block& block) {
  const RegisterField<Block>* reg = selected_register(table, block);
  return reg != nullptr ? block.*(reg->field) : 0xFF;
}

class EgaPlanes {
 public:
  static constexpr uint32_t kBytes = 0x10000;  // 64 KB of each plane

  // The registers belong to the card; the planes read them when a store
  // follows a change (see write_state_changed).  fast_writes off: every
  // store takes the register-by-register reading.
  EgaPlanes(const GraphicsController& graphics, const Sequencer& sequencer, bool fast_writes);

  // A read loads the four latches; read mode 0 returns one plane.
  uint8_t read(uint16_t offset) {
    latches_ = planes_[offset];
    return static_cast<uint8_t>(latches_ >> read_shift_);
  }
  // A store in write mode 0, the only one the BIOS and the program select.
  // The program's pixels and clears take the first branch: one test, no
  // call, and a flag rather than a count, so that no store waits on the one
  // before it.
  void write(uint16_t offset, uint8_t value) {
    stored_ = true;
    if (write_.kind == StoreKind::latched) [[likely]] {
      uint32_t& planes = planes_[offset];
      const uint32_t data = spread(value) | (latches_ & write_.or_latches);
      planes = (planes & write_.disabled) | (data & ~write_.disabled);
    } else {
      store_other(offset, value);
    }
  }

  // Called whenever a graphics controller or sequencer register is written
  // (a mode set included).
  void write_state_changed() {
    write_.kind = StoreKind::stale;
    read_shift_ = 8 * (graphics_.read_map_select & 3);
  }
  // All planes and latches zero, as a mode set leaves them.
  void clear();

  uint32_t at(uint16_t offset) const { return planes_[offset]; }  // plane p in byte p
  uint32_t latches() const { return latches_; }
  // Whether a store came since the last call, so the machine can tell the
  // picture may have changed.
  bool take_stored() {
    const bool stored = stored_;
    stored_ = false;
    return stored;
  }

 private:
  // latched: no rotation, set/reset or bit mask, and the byte replaces or
  // is ORed with the latches (a clear and a pixel); general: anything else;
  // stale: a register changed since the state was decoded.
  enum class StoreKind : uint8_t { latched, general, stale };

  // The write state decoded once for every store until a register changes.
  struct WriteState {
    StoreKind kind = StoreKind::stale;
    uint32_t or_latches = 0;  // all ones when the byte is ORed with the latches
    uint32_t disabled = 0;    // plane bytes the map mask leaves as they are
    uint8_t rotate = 0;
    uint32_t forced = 0;     // plane bytes that take set/reset
    uint32_t set_reset = 0;  // set/reset, in the forced plane bytes
    LatchFunction function = LatchFunction::replace;
    uint32_t kept = 0;  // bits the bit mask keeps from the latches
  };

  // A byte copied into all four planes.
  static constexpr uint32_t spread(uint8_t value) { return value * 0x01010101u; }
  static constexpr uint8_t rotate_right(uint8_t value, int count) {
    return static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
  }

  // The four plane bytes a store of `value` offers, before the map mask.
  uint32_t combine(uint8_t value) const {
    uint32_t data = (spread(rotate_right(value, write_.rotate)) & ~write_.forced) | write_.set_reset;
    switch (write_.function) {
      case LatchFunction::replace: break;
      case LatchFunction::and_latch: data &= latches_; break;
      case LatchFunction::or_latch: data |= latches_; break;
      case LatchFunction::xor_latch: data ^= latches_; break;
    }
    return (data & ~write_.kept) | (latches_ & write_.kept);
  }

  void store_other(uint16_t offset, uint8_t value);
  void write_exact(uint16_t offset, uint8_t value);
  void decode_write_state();

  const GraphicsController& graphics_;
  const Sequencer& sequencer_;
  bool fast_writes_ = true;
  // Byte p of each entry is plane p at that offset: the four planes side by
  // side, as the latches hold them.
  std::array<uint32_t, kBytes> planes_{};
  uint32_t latches_ = 0;
  int read_shift_ = 0;  // the plane that read mode 0 returns, as a shift
  WriteState write_{};
  bool stored_ = false;
};

}  // namespace platform
