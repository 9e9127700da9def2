#include "display/raster.h"

#include "core/state.h"
#include "display/line_walk.h"
#include "platform/shared/video_memory.h"

namespace korvantise {

namespace {

using platform::kEgaHeight;
using platform::kEgaLineBytes;
using platform::kEgaWidth;
using platform::kHercHeight;
using platform::kHercWidth;

// Graphics controller and sequencer, written with one word OUT each: index
// in the low byte, value in the high byte.
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kOrWithLatches = 0x1003;  // register 3 := 10h
constexpr uint16_t kReplace = 0x0003;        // register 3 := 00h
constexpr uint16_t kAllBits = 0xFF08;        // register 8 := FFh
constexpr uint16_t kAllPlanes = 0x0F02;      // map mask := 0Fh
constexpr uint16_t kMapMask = 0x02;

constexpr uint8_t rotate_right(uint8_t mask, int count) {
  return static_cast<uint8_t>((mask >> count) | (mask << (8 - count)));
}

// One bit a pixel, leftmost pixel in bit 7: EGA/VGA planes, the 1-bit
// bitmap and Hercules share the mask stepping.
struct BitMask {
  uint8_t mask = 0x80;
  void start(int16_t x) { mask = static_cast<uint8_t>(0x80 >> (x & 7)); }
  // True when the mask wrapped into the next byte.
  bool right() {
    mask = rotate_right(mask, 1);
    return mask == 0x80;
  }
};

// Each pixel: a read loads the latches, then the one-bit mask is written;
// the controller ORs it into the latched byte in the planes of the colour.
struct EgaSurface {
  uint16_t segment = 0;
  uint16_t address = 0;
  BitMask bit{};
  int32_t width() const { return kEgaWidth; }
  int32_t height() const { return kEgaHeight; }
  void start(int16_t x, int16_t y) {
    address = static_cast<uint16_t>(kEgaLineBytes * y + x / 8);
    bit.start(x);
  }
  void right() { address = static_cast<uint16_t>(address + bit.right()); }
  void row(bool up) { address = static_cast<uint16_t>(up ? address - kEgaLineBytes : address + kEgaLineBytes); }
  void plot() const {
    platform::peekb(segment, address);
    platform::pokeb(segment, address, bit.mask);
  }
};

struct Bitmap1Surface {
  platform::FarPtr base{};
  int16_t stride = 0;
  uint16_t address = 0;
  BitMask bit{};
  int32_t width() const { return 8 * static_cast<int32_t>(stride); }
  int32_t height() const { return kOffscreenRows; }
  void start(int16_t x, int16_t y) {
    address = static_cast<uint16_t>(base.offset + stride * y + x / 8);
    bit.start(x);
  }
  void right() { address = static_cast<uint16_t>(address + bit.right()); }
  void row(bool up) { address = static_cast<uint16_t>(up ? address - stride : address + stride); }
  void plot() const {
    platform::pokeb(base.segment, address, static_cast<uint8_t>(platform::peekb(base.segment, address) | bit.mask));
  }
};

// Two bits a pixel: the colour bits travel with the position mask.
struct Bitmap2Surface {
  platform::FarPtr base{};
  int16_t stride = 0;
  uint8_t color = 0;
  uint16_t address = 0;
  uint8_t position = 0xC0;
  uint8_t color_bits = 0;
  int32_t width() const { return 4 * static_cast<int32_t>(stride); }
  int32_t height() const { return kOffscreenRows; }
  void start(int16_t x, int16_t y) {
    address = static_cast<uint16_t>(base.offset + stride * y + x / 4);
    position = static_cast<uint8_t>(0xC0 >> (2 * (x & 3)));
    color_bits = static_cast<uint8_t>(color << (2 * (3 - (x & 3))));
  }
  void right() {
    position = rotate_right(position, 2);
    color_bits = rotate_right(color_bits, 2);
    if (position == 0xC0) address = static_cast<uint16_t>(address + 1);
  }
  void row(bool up) { address = static_cast<uint16_t>(up ? address - stride : address + stride); }
  void plot() const {
    platform::pokeb(base.segment, address, static_cast<uint8_t>(platform::peekb(base.segment, address) | color_bits));
  }
};

// Scan lines interleave over the card's four banks.
struct HercSurface {
  uint16_t segment = 0;
  uint16_t address = 0;
  BitMask bit{};
  int32_t width() const { return kHercWidth; }
  int32_t height() const { return kHercHeight; }
  void start(int16_t x, int16_t y) {
    address = static_cast<uint16_t>(platform::herc_line_start(y) + x / 8);
    bit.start(x);
  }
  void right() { address = static_cast<uint16_t>(address + bit.right()); }
  void row(bool up) { address = up ? platform::herc_line_up(address) : platform::herc_line_down(address); }
  void plot() const {
    platform::pokeb(segment, address, static_cast<uint8_t>(platform::peekb(segment, address) | bit.mask));
  }
};

}  // namespace

void ega_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, uint16_t segment) {
  platform::outpw(kGraphicsIndex, kOrWithLatches);
  platform::outpw(kGraphicsIndex, kAllBits);
  platform::outpw(kSequencerIndex, static_cast<uint16_t>(((color & 0x0F) << 8) | kMapMask));
  EgaSurface surface{segment};
  walk_line(surface, x1, y1, x2, y2);
  platform::outpw(kGraphicsIndex, kReplace);
  platform::outpw(kSequencerIndex, kAllPlanes);
}

void cga4_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, platform::FarPtr bitmap,
               int16_t stride) {
  Bitmap2Surface surface{bitmap, stride, static_cast<uint8_t>(color & 3)};
  walk_line(surface, x1, y1, x2, y2);
}

void cga2_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, platform::FarPtr bitmap, int16_t stride) {
  Bitmap1Surface surface{bitmap, stride};
  walk_line(surface, x1, y1, x2, y2);
}

void herc_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t segment) {
  HercSurface surface{segment};
  walk_line(surface, x1, y1, x2, y2);
}

}  // namespace korvantise
