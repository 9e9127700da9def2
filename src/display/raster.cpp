#include "display/raster.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace korvantise {

namespace {

constexpr int16_t kEgaWidth = 640;
constexpr int16_t kEgaHeight = 350;
constexpr uint16_t kEgaRowBytes = 80;
constexpr int16_t kBitmapRows = 200;
constexpr int16_t kHercWidth = 720;
constexpr int16_t kHercHeight = 348;
constexpr uint16_t kHercRowBytes = 90;
constexpr uint16_t kHercBank = 0x2000;

// Graphics controller and sequencer, written with one word OUT each: index
// in the low byte, value in the high byte.
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kOrWithLatches = 0x1003;  // register 3 := 10h
constexpr uint16_t kReplace = 0x0003;        // register 3 := 00h
constexpr uint16_t kAllBits = 0xFF08;        // register 8 := FFh
constexpr uint16_t kAllPlanes = 0x0F02;      // map mask := 0Fh
constexpr uint16_t kMapMask = 0x02;

// One line as the walk sees it: the first pixel to set, the pixels after
// it, and the error term there.  `major` is D and `minor` d.
struct LineWalk {
  int32_t x = 0;
  int32_t y = 0;
  int32_t steps = 0;
  int32_t major = 0;
  int32_t minor = 0;
  int32_t error = 0;
  bool x_major = true;
  bool upward = false;
};

// The walk's set-up: from the left end, along the longer axis, e := -D.
// Differences are taken in 32 bits, so far-apart end points cannot overflow.
LineWalk plan_walk(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  LineWalk walk;
  int32_t dx = x2 - x1;
  int32_t dy = y2 - y1;
  walk.upward = dy < 0;
  if (walk.upward) dy = -dy;
  walk.x_major = dy <= dx;
  walk.major = walk.x_major ? dx : dy;
  walk.minor = walk.x_major ? dy : dx;
  walk.x = x1;
  walk.y = y1;
  walk.steps = walk.major;
  walk.error = -walk.major;
  return walk;
}

// Where pixel i of the unclipped walk lies: major offset i, minor offset
// the exact d i / D rounded, a half away from the start.
struct WalkGeometry {
  const LineWalk& walk;
  int64_t minor_offset(int64_t i) const {
    if (walk.major == 0) return 0;
    return (2 * walk.minor * i + walk.major) / (2 * static_cast<int64_t>(walk.major));
  }
  int64_t x(int64_t i) const { return walk.x + (walk.x_major ? i : minor_offset(i)); }
  int64_t y(int64_t i) const {
    int64_t along = walk.x_major ? minor_offset(i) : i;
    return walk.upward ? walk.y - along : walk.y + along;
  }
};

// The first i in [0, last + 1] at which a non-decreasing g(i) reaches a.
template <class G>
int64_t first_reaching(G g, int64_t a, int64_t last) {
  int64_t low = 0;
  int64_t high = last + 1;
  while (low < high) {
    int64_t middle = low + (high - low) / 2;
    if (g(middle) >= a) high = middle;
    else low = middle + 1;
  }
  return low;
}

// The part of the walk on a width x height surface.  When both end points
// lie on it the walk is returned as it is; otherwise it starts at the first
// pixel on the surface with the error term the full walk has there, and ends
// at the last.  x and y both move monotonically along the walk, so the
// pixels on the surface are one run.
std::optional<LineWalk> clip_walk(LineWalk walk, int32_t width, int32_t height) {
  WalkGeometry at{walk};
  auto on_surface = [&](int64_t i) { return at.x(i) >= 0 && at.x(i) < width && at.y(i) >= 0 && at.y(i) < height; };
  int64_t last = walk.steps;
  if (on_surface(0) && on_surface(last)) return walk;
  if (width <= 0 || height <= 0) return std::nullopt;
  auto x = [&](int64_t i) { return at.x(i); };
  auto rows = [&](int64_t i) { return walk.upward ? -at.y(i) : at.y(i); };
  int64_t rows_first = walk.upward ? -(height - 1) : 0;
  int64_t rows_last = walk.upward ? 0 : height - 1;
  int64_t first = std::max(first_reaching(x, 0, last), first_reaching(rows, rows_first, last));
  int64_t end = std::min(first_reaching(x, width, last), first_reaching(rows, rows_last + 1, last)) - 1;
  if (first > end) return std::nullopt;
  LineWalk part = walk;
  part.x = static_cast<int32_t>(at.x(first));
  part.y = static_cast<int32_t>(at.y(first));
  part.steps = static_cast<int32_t>(end - first);
  part.error = static_cast<int32_t>(-walk.major + 2 * walk.minor * first - 2 * walk.major * at.minor_offset(first));
  return part;
}

// The stepped walk: the start address once, then only additions, a sign
// test and mask rotations per pixel.
template <class Surface>
void run_walk(Surface& surface, const LineWalk& walk) {
  surface.start(static_cast<int16_t>(walk.x), static_cast<int16_t>(walk.y));
  int32_t error = walk.error;
  for (int32_t i = 0; i < walk.steps; ++i) {
    surface.plot();
    if (walk.x_major) surface.right();
    else surface.row(walk.upward);
    error += 2 * walk.minor;
    if (error >= 0) {
      if (walk.x_major) surface.row(walk.upward);
      else surface.right();
      error -= 2 * walk.major;
    }
  }
  surface.plot();
}

template <class Surface>
void draw(Surface& surface, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (auto walk = clip_walk(plan_walk(x1, y1, x2, y2), surface.width(), surface.height())) run_walk(surface, *walk);
}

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
    address = static_cast<uint16_t>(kEgaRowBytes * y + x / 8);
    bit.start(x);
  }
  void right() { address = static_cast<uint16_t>(address + bit.right()); }
  void row(bool up) { address = static_cast<uint16_t>(up ? address - kEgaRowBytes : address + kEgaRowBytes); }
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
  int32_t height() const { return kBitmapRows; }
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
  int32_t height() const { return kBitmapRows; }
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

// Scan line y lies in bank y mod 4; a row step moves to the same place in
// the next or previous bank, and across the group of four lines at the ends.
struct HercSurface {
  uint16_t segment = 0;
  uint16_t address = 0;
  BitMask bit{};
  int32_t width() const { return kHercWidth; }
  int32_t height() const { return kHercHeight; }
  void start(int16_t x, int16_t y) {
    address = static_cast<uint16_t>(kHercBank * (y % 4) + kHercRowBytes * (y / 4) + x / 8);
    bit.start(x);
  }
  void right() { address = static_cast<uint16_t>(address + bit.right()); }
  void row(bool up) {
    if (up) {
      bool in_bank_0 = address < kHercBank;
      address = static_cast<uint16_t>(address - kHercBank);
      if (in_bank_0) address = static_cast<uint16_t>(address + 0x7FA6);
    } else {
      address = static_cast<uint16_t>(address + kHercBank);
      if (address & 0x8000) address = static_cast<uint16_t>(address + 0x805A);
    }
  }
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
  draw(surface, x1, y1, x2, y2);
  platform::outpw(kGraphicsIndex, kReplace);
  platform::outpw(kSequencerIndex, kAllPlanes);
}

void cga4_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, platform::FarPtr bitmap,
               int16_t stride) {
  Bitmap2Surface surface{bitmap, stride, static_cast<uint8_t>(color & 3)};
  draw(surface, x1, y1, x2, y2);
}

void cga2_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, platform::FarPtr bitmap, int16_t stride) {
  Bitmap1Surface surface{bitmap, stride};
  draw(surface, x1, y1, x2, y2);
}

void herc_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t segment) {
  HercSurface surface{segment};
  draw(surface, x1, y1, x2, y2);
}

}  // namespace korvantise
