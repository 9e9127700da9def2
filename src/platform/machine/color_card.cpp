#include "platform/machine/color_card.h"

#include <algorithm>

#include "platform/shared/video_memory.h"
#include "platform/machine/machine.h"
#include "platform/machine/palette.h"
#include "platform/machine/text_scanout.h"

namespace platform {

namespace {

constexpr int kTextScreenBytes = 80 * 25 * 2;
constexpr int kEgaWidth = 640;
constexpr int kEgaHeight = 350;
constexpr int kRowBytes = 80;
constexpr int kCgaHeight = 200;
constexpr uint16_t kTextBlank = 0x0720;

// A byte copied into all four planes.
constexpr uint32_t spread(uint8_t value) { return value * 0x01010101u; }

// A plane nibble (map mask, set/reset) as a mask of whole plane bytes.
constexpr uint32_t plane_bytes(uint8_t nibble) {
  uint32_t mask = 0;
  for (int plane = 0; plane < 4; ++plane)
    if (nibble & (1 << plane)) mask |= 0xFFu << (8 * plane);
  return mask;
}

constexpr uint8_t rotate_right(uint8_t value, int count) {
  return static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
}

// The colour number of pixel `bit` (7 leftmost) from the four plane bytes.
inline int plane_color(uint32_t planes, int bit) {
  uint32_t column = planes >> bit;
  return static_cast<int>((column & 1) | ((column >> 7) & 2) | ((column >> 14) & 4) | ((column >> 21) & 8));
}

inline const uint8_t* cga_line(const uint8_t* memory, int y) { return memory + cga_line_start(y); }

}  // namespace

ColorCard::ColorCard(Machine& machine)
    : machine_(machine),
      fast_writes_(machine.config().fast_video_writes),
      text_memory_(kTextBytes, 0),
      planes_(kPlaneBytes, 0) {
  PortBus& ports = machine_.ports();
  ports.map(kSequencerIndex, kSequencerData, this);
  ports.map(kGraphicsIndex, kGraphicsData, this);
  ports.map(kCrtcIndex, kCrtcData, this);
  ports.map(kColorSelect, kColorSelect, this);
}

bool ColorCard::supports_mode(uint8_t mode) { return mode == 0x03 || mode == 0x04 || mode == 0x06 || mode == 0x10; }

void ColorCard::set_mode(uint8_t mode) {
  mode_ = mode;
  uint16_t fill = text_mode() ? kTextBlank : 0;
  for (uint32_t i = 0; i < kTextBytes; i += 2) {
    text_memory_[i] = static_cast<uint8_t>(fill);
    text_memory_[i + 1] = static_cast<uint8_t>(fill >> 8);
  }
  std::fill(planes_.begin(), planes_.end(), 0u);
  latches_ = 0;
  graphics_ = GraphicsController{};
  sequencer_ = Sequencer{};
  crtc_index_ = 0;
  crtc_.fill(0);
  // The BIOS's colour select values: palette 1 at high intensity in 320 x 200,
  // a white foreground in 640 x 200.
  color_select_ = mode == 0x06 ? 0x3F : 0x30;
  plane_write_.current = false;
  machine_.touch_picture();
}

uint8_t ColorCard::plane_byte(int plane, uint16_t offset) const {
  return static_cast<uint8_t>(planes_[offset] >> (8 * (plane & 3)));
}

uint16_t ColorCard::start_address() const {
  return static_cast<uint16_t>((crtc_[kStartAddressHigh] << 8) | crtc_[kStartAddressLow]);
}

uint8_t ColorCard::read_plane_window(uint16_t offset) {
  // Every read loads the four latches; read mode 0 returns one plane.
  latches_ = planes_[offset];
  return static_cast<uint8_t>(latches_ >> (8 * (graphics_.read_map_select & 3)));
}

// Write mode 0, the only one the BIOS and the program select: the byte is
// rotated, planes with set/reset enabled take the set/reset bit instead,
// the function combines it with the latches, and the bit mask keeps the
// latched bits where it is 0.  This is the register-by-register reading of
// that; write_plane_window gives the same result from the decoded state.
void ColorCard::write_plane_window_exact(uint16_t offset, uint8_t value) {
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

const ColorCard::PlaneWrite& ColorCard::plane_write() {
  PlaneWrite& w = plane_write_;
  if (w.current) return w;
  w.rotate = graphics_.data_rotate & 7;
  w.forced = plane_bytes(graphics_.enable_set_reset);
  w.set_reset = plane_bytes(graphics_.set_reset) & w.forced;
  w.function = static_cast<LatchFunction>((graphics_.data_rotate >> 3) & 3);
  w.kept = ~spread(graphics_.bit_mask);
  w.enabled = plane_bytes(sequencer_.map_mask);
  w.plain = w.rotate == 0 && w.forced == 0 && w.function == LatchFunction::replace && w.kept == 0;
  w.current = true;
  return w;
}

// A run of stores in one write state (a page clear: replace, all bits, all
// planes) is a masked store of the byte in every enabled plane.
void ColorCard::write_plane_window(uint16_t offset, uint8_t value) {
  if (!fast_writes_) return write_plane_window_exact(offset, value);
  const PlaneWrite& w = plane_write();
  uint32_t& planes = planes_[offset];
  if (w.plain) {
    planes = (planes & ~w.enabled) | (spread(value) & w.enabled);
    return;
  }
  uint32_t data = (spread(rotate_right(value, w.rotate)) & ~w.forced) | w.set_reset;
  switch (w.function) {
    case LatchFunction::replace: break;
    case LatchFunction::and_latch: data &= latches_; break;
    case LatchFunction::or_latch: data |= latches_; break;
    case LatchFunction::xor_latch: data ^= latches_; break;
  }
  data = (data & ~w.kept) | (latches_ & w.kept);
  planes = (planes & ~w.enabled) | (data & w.enabled);
}

void ColorCard::write16(uint32_t address, uint16_t value) {
  const auto low = static_cast<uint8_t>(value);
  const auto high = static_cast<uint8_t>(value >> 8);
  if (!fast_writes_) return MemoryWindow::write16(address, value);
  if (address >= kTextBase && address + 1 < kTextBase + kTextBytes) {
    text_memory_[address - kTextBase] = low;
    text_memory_[address + 1 - kTextBase] = high;
  } else if (address >= kPlaneBase && address + 1 < kPlaneBase + kPlaneBytes) {
    write_plane_window(static_cast<uint16_t>(address - kPlaneBase), low);
    write_plane_window(static_cast<uint16_t>(address + 1 - kPlaneBase), high);
  } else {
    return MemoryWindow::write16(address, value);
  }
  machine_.touch_picture();
}

uint8_t ColorCard::read(uint32_t address) {
  if (address >= kTextBase && address < kTextBase + kTextBytes) return text_memory_[address - kTextBase];
  if (address >= kPlaneBase && address < kPlaneBase + kPlaneBytes)
    return read_plane_window(static_cast<uint16_t>(address - kPlaneBase));
  return 0xFF;
}

void ColorCard::write(uint32_t address, uint8_t value) {
  if (address >= kTextBase && address < kTextBase + kTextBytes) {
    text_memory_[address - kTextBase] = value;
  } else if (address >= kPlaneBase && address < kPlaneBase + kPlaneBytes) {
    write_plane_window(static_cast<uint16_t>(address - kPlaneBase), value);
  } else {
    return;
  }
  machine_.touch_picture();
}

uint8_t ColorCard::graphics_register() const {
  switch (graphics_.index) {
    case 0: return graphics_.set_reset;
    case 1: return graphics_.enable_set_reset;
    case 2: return graphics_.color_compare;
    case 3: return graphics_.data_rotate;
    case 4: return graphics_.read_map_select;
    case 5: return graphics_.mode;
    case 6: return graphics_.miscellaneous;
    case 7: return graphics_.color_dont_care;
    case 8: return graphics_.bit_mask;
    default: return 0xFF;
  }
}

void ColorCard::write_graphics_register(uint8_t value) {
  switch (graphics_.index) {
    case 0: graphics_.set_reset = value & 0x0F; break;
    case 1: graphics_.enable_set_reset = value & 0x0F; break;
    case 2: graphics_.color_compare = value & 0x0F; break;
    case 3: graphics_.data_rotate = value & 0x1F; break;
    case 4: graphics_.read_map_select = value & 0x03; break;
    case 5: graphics_.mode = value; break;
    case 6: graphics_.miscellaneous = value; break;
    case 7: graphics_.color_dont_care = value & 0x0F; break;
    case 8: graphics_.bit_mask = value; break;
    default: break;
  }
}

uint8_t ColorCard::in(uint16_t port) {
  switch (port) {
    case kSequencerIndex: return sequencer_.index;
    case kSequencerData: return sequencer_.index == kMapMaskRegister ? sequencer_.map_mask : 0xFF;
    case kGraphicsIndex: return graphics_.index;
    case kGraphicsData: return graphics_register();
    case kCrtcIndex: return crtc_index_;
    case kCrtcData: return crtc_index_ < kCrtcRegisters ? crtc_[crtc_index_] : 0xFF;
    default: return 0xFF;
  }
}

void ColorCard::out(uint16_t port, uint8_t value) {
  switch (port) {
    case kSequencerIndex: sequencer_.index = value; break;
    case kSequencerData:
      if (sequencer_.index == kMapMaskRegister) sequencer_.map_mask = value & 0x0F;
      plane_write_.current = false;
      break;
    case kGraphicsIndex: graphics_.index = value; break;
    case kGraphicsData:
      write_graphics_register(value);
      plane_write_.current = false;
      break;
    case kCrtcIndex: crtc_index_ = value; break;
    case kCrtcData:
      if (crtc_index_ < kCrtcRegisters) crtc_[crtc_index_] = value;
      break;
    case kColorSelect: color_select_ = value; break;
    default: return;
  }
  machine_.touch_picture();
}

Image ColorCard::scanout(std::optional<TextCell> pointer) const {
  switch (mode_) {
    case 0x04: return scan_cga_low();
    case 0x06: return scan_cga_high();
    case 0x10: return scan_planes();
    default: break;
  }
  // The start address counts character cells (words); a page that would run
  // past the card's 32 KB shows the last whole screen instead.
  uint32_t first = std::min<uint32_t>(start_address() * 2u, kTextBytes - kTextScreenBytes);
  return render_text_screen(text_memory_.data() + first, pointer);
}

std::vector<Rgb> ColorCard::scanout_colors() const {
  switch (mode_) {
    case 0x04: {
      const std::array<Rgb, 4> colors = cga_low_colors();
      return {colors.begin(), colors.end()};
    }
    case 0x06: return {Rgb{}, kStandardColors[color_select_ & 0x0F]};
    default: return {kStandardColors.begin(), kStandardColors.end()};
  }
}

Image ColorCard::scan_planes() const {
  Image image(kEgaWidth, kEgaHeight);
  uint16_t row_start = start_address();
  for (int y = 0; y < kEgaHeight; ++y, row_start = static_cast<uint16_t>(row_start + kRowBytes)) {
    for (int column = 0; column < kRowBytes; ++column) {
      uint32_t planes = planes_[static_cast<uint16_t>(row_start + column)];
      for (int bit = 7; bit >= 0; --bit) image.set(column * 8 + 7 - bit, y, kStandardColors[plane_color(planes, bit)]);
    }
  }
  return image;
}

// 640 x 200: one bit a pixel, lit in the colour select's foreground.
Image ColorCard::scan_cga_high() const {
  Image image(640, kCgaHeight);
  Rgb lit = kStandardColors[color_select_ & 0x0F];
  for (int y = 0; y < kCgaHeight; ++y) {
    const uint8_t* line = cga_line(text_memory_.data(), y);
    for (int x = 0; x < 640; ++x)
      if (line[x >> 3] & (0x80 >> (x & 7))) image.set(x, y, lit);
  }
  return image;
}

// 320 x 200: two bits a pixel; 0 is the colour select's background, 1 to 3
// come from palette 0 (green, red, brown) or 1 (cyan, magenta, white), bright
// when the intensity bit is set.
std::array<Rgb, 4> ColorCard::cga_low_colors() const {
  int first = (color_select_ & 0x20) ? 3 : 2;
  int bright = (color_select_ & 0x10) ? 8 : 0;
  return {kStandardColors[color_select_ & 0x0F], kStandardColors[first + bright], kStandardColors[first + 2 + bright],
          kStandardColors[first + 4 + bright]};
}

Image ColorCard::scan_cga_low() const {
  Image image(320, kCgaHeight);
  const std::array<Rgb, 4> colors = cga_low_colors();
  for (int y = 0; y < kCgaHeight; ++y) {
    const uint8_t* line = cga_line(text_memory_.data(), y);
    for (int x = 0; x < 320; ++x) image.set(x, y, colors[(line[x >> 2] >> (6 - 2 * (x & 3))) & 3]);
  }
  return image;
}

}  // namespace platform
